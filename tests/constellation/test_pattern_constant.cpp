// The Hardy-Littlewood constants C_P: against the report's C2, C3, C4, a
// table computed with PARI/GP (scripts/gen_constellation_reference.py) and a
// slow direct product for random admissible patterns.
#include "qel.h"
#include "pattern_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const int kPrecisions[] = {32, 53, 64, 100, 128, 200, 256, 320};

// The report's constants (to 100 digits) times the factor that makes them
// the patterns' own: 2 C2 for 0,2, (9/2) C3 for 0,2,6, (27/2) C4 for 0,2,6,8;
// both rounded to p bits and printed with D digits.
TEST(PatternConstant, AgreesWithTheReportsConstantsToEveryPrintedDigit) {
    struct Case {
        const char* pattern;
        const char* constant;
        unsigned long num, den;
    } cases[] = {
        {"0,2",
         "0.6601618158468695739278121100145557784326233602847334133194484233354056423044952771437"
         "600314138398679",
         2, 1},
        {"0,2,6",
         "0.6351663546042712072066965912725224173420656873323724508997344604867846131161391882080"
         "291386764046176",
         9, 2},
        {"0,4,6",
         "0.6351663546042712072066965912725224173420656873323724508997344604867846131161391882080"
         "291386764046176",
         9, 2},
        {"0,2,6,8",
         "0.3074948787583270931233544860710768530221785199506639282983083962608887672966929948138"
         "402646817149384",
         27, 2},
    };
    for (const Case& c : cases) {
        const auto o = pattern_of(c.pattern);
        for (int p : kPrecisions) {
            mpfr_t mine, theirs;
            mpfr_init2(mine, p);
            mpfr_init2(theirs, 400);
            ASSERT_EQ(mpfrPatternConstant(mine, o.data(), static_cast<int>(o.size()), p), 1);
            mpfr_set_str(theirs, c.constant, 10, MPFR_RNDN);
            mpfr_mul_ui(theirs, theirs, c.num, MPFR_RNDN);
            mpfr_div_ui(theirs, theirs, c.den, MPFR_RNDN);
            mpfr_prec_round(theirs, p, MPFR_RNDN); // the value at p bits, as printed
            EXPECT_EQ(report_printed(mine, p), report_printed(theirs, p))
                << c.pattern << " at " << p << " bits";
            mpfr_clears(mine, theirs, static_cast<mpfr_ptr>(nullptr));
        }
    }
}

// The stored value begins with the given 40 digits (the known quintuplet and
// sextuplet constants).
bool agrees(const std::string& stored, const char* known) {
    mpfr_t a, b;
    mpfr_inits2(400, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(a, stored.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(b, known, 10, MPFR_RNDN);
    mpfr_sub(a, a, b, MPFR_RNDN);
    const bool close = std::fabs(mpfr_get_d(a, MPFR_RNDN)) < 1e-37;
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    return close;
}

// Every row of the PARI/GP table at every precision, within the promise
// (the table's own 100 digits add 1e-99 relative, below 2^-320 / 200).
TEST(PatternConstant, MatchesTheStoredTable) {
    std::ifstream in(VOXA_DATA_DIR "/reference/pattern_constant.txt");
    std::string line;
    int rows = 0;
    bool quintuplet = false, sextuplet = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string text, value;
        s >> text >> value;
        const auto o = pattern_of(text);
        ASSERT_FALSE(o.empty()) << text;
        for (int p : kPrecisions) {
            mpfr_t C;
            mpfr_init2(C, p);
            ASSERT_EQ(mpfrPatternConstant(C, o.data(), static_cast<int>(o.size()), p), 1);
            EXPECT_LE(printed_error_ratio(C, value, p), 1.0) << text << " at " << p << " bits";
            mpfr_clear(C);
        }
        quintuplet |=
            text == "0,2,6,8,12" && agrees(value, "10.1317949499960798439884271848676689177");
        sextuplet |=
            text == "0,4,6,10,12,16" && agrees(value, "17.2986123115848886061221077157736839657");
        ++rows;
    }
    EXPECT_GE(rows, 20);
    EXPECT_TRUE(quintuplet && sextuplet) << "the table lacks the known k = 5, 6 constants";
}

// An independent slow product: prod over p <= P = 3e6 in long double, the
// tail as exp(-(k^2 - k)/2 * sum_{p > P} p^-2) with that sum taken as
// (1 - 1/ln P) / (P ln P); the neglected part is below 2e-10 k^2 relative.
TEST(PatternConstant, SlowProductForRandomAdmissiblePatterns) {
    constexpr uint32_t P = 3000000;
    std::vector<bool> composite(P + 1, false);
    std::vector<uint32_t> primes;
    for (uint32_t i = 2; i <= P; ++i) {
        if (composite[i]) continue;
        primes.push_back(i);
        for (uint64_t j = uint64_t(i) * i; j <= P; j += i) composite[j] = true;
    }
    std::mt19937 rng(12345);
    int tested = 0;
    while (tested < 12) {
        const int k = 2 + static_cast<int>(rng() % 11);
        const uint32_t d = 2 * (k + static_cast<uint32_t>(rng() % 60));
        std::vector<uint32_t> o{0};
        while (static_cast<int>(o.size()) < k - 1) {
            const uint32_t v = 2 * (1 + static_cast<uint32_t>(rng() % (d / 2 - 1)));
            if (std::find(o.begin(), o.end(), v) == o.end()) o.push_back(v);
        }
        o.push_back(d);
        std::sort(o.begin(), o.end());
        if (iPatternAdmissible(o.data(), k, nullptr) != 1) continue;
        long double product = 1;
        for (uint32_t p : primes) {
            unsigned w = static_cast<unsigned>(k);
            if (p <= d) {
                std::vector<bool> hit(p, false);
                w = 0;
                for (uint32_t v : o) w += hit[v % p] ? 0 : 1, hit[v % p] = true;
            }
            product *= (1.0L - static_cast<long double>(w) / p) / std::pow(1.0L - 1.0L / p, k);
        }
        const long double lnP = std::log(static_cast<long double>(P));
        product *= std::exp(-0.5L * (k * k - k) * (1 - 1 / lnP) / (P * lnP));
        mpfr_t C;
        mpfr_init2(C, 64);
        mpfrPatternConstant(C, o.data(), k, 64);
        const double rel = std::fabs(static_cast<double>(mpfr_get_ld(C, MPFR_RNDN) / product - 1));
        EXPECT_LT(rel, 2e-10 * k * k) << "k = " << k << ", d = " << d;
        mpfr_clear(C);
        ++tested;
    }
}

TEST(PatternConstant, InadmissibleGivesZeroAndMalformedNaN) {
    mpfr_t C;
    mpfr_init2(C, 128);
    const uint32_t inadmissible[] = {0, 2, 4}, wide[] = {0, 6, 12, 18, 24};
    EXPECT_EQ(mpfrPatternConstant(C, inadmissible, 3, 128), 1);
    EXPECT_TRUE(mpfr_zero_p(C));
    EXPECT_EQ(mpfrPatternConstant(C, wide, 5, 128), 1);
    EXPECT_TRUE(mpfr_zero_p(C));
    const uint32_t descending[] = {0, 6, 2}, repeated[] = {0, 2, 2}, shifted[] = {2, 4};
    EXPECT_EQ(mpfrPatternConstant(C, descending, 3, 128), 0);
    EXPECT_TRUE(mpfr_nan_p(C));
    EXPECT_EQ(mpfrPatternConstant(C, repeated, 3, 128), 0);
    EXPECT_EQ(mpfrPatternConstant(C, shifted, 2, 128), 0);
    EXPECT_EQ(mpfrPatternConstant(C, shifted, 0, 128), 0);
    // A single prime: C = 1 exactly.
    const uint32_t one[] = {0};
    EXPECT_EQ(mpfrPatternConstant(C, one, 1, 128), 1);
    EXPECT_EQ(mpfr_cmp_ui(C, 1), 0);
    mpfr_clear(C);
}

TEST(PatternAdmissible, NamesTheCoveredPrime) {
    struct Case {
        const char* pattern;
        int admissible;
        uint32_t q;
    } cases[] = {
        {"0", 1, 0},
        {"0,1", 0, 2},
        {"0,2", 1, 0},
        {"0,2,4", 0, 3},
        {"0,2,6", 1, 0},
        {"0,2,6,8,12", 1, 0},
        {"0,6,12,18,24", 0, 5},
        {"0,2,6,8,12,18,20", 1, 0},
        {"0,2,6,8,12,18,38", 0, 7},
        {"0,30", 1, 0},
        {"0,4,6,10,12,16", 1, 0},
    };
    for (const Case& c : cases) {
        const auto o = pattern_of(c.pattern);
        uint32_t q = 99;
        EXPECT_EQ(iPatternAdmissible(o.data(), static_cast<int>(o.size()), &q), c.admissible)
            << c.pattern;
        EXPECT_EQ(q, c.q) << c.pattern;
    }
    const uint32_t bad[] = {0, 4, 4};
    uint32_t q = 99;
    EXPECT_EQ(iPatternAdmissible(bad, 3, &q), -1);
    EXPECT_EQ(q, 0u);
    EXPECT_EQ(iPatternAdmissible(bad, QEL_PATTERN_MAX_MEMBERS + 1, nullptr), -1);
}

} // namespace
