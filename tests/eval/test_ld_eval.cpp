// The long-double evaluators ldLogInt, ldLi and ldRPCF: their constants, the
// exact cases, reference values and the ends of the range.
#include "qel.h"
#include "ld_bits.h"
#include "reference_data.h"
#include "ld_constants.h"
#include "mpfr_constants.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using namespace qel::ldc;

// Each constant is stored with the given significand and biased exponent,
// and its decimal literal rounds to the same value.
TEST(LdConstants, BitPatternsAndLiterals) {
    const struct {
        const char* name;
        long double value, literal;
        uint64_t significand;
        uint16_t exponent;
    } rows[] = {
        {"li(2)", kLi2, 1.0451637801174927849L, 0x85c7ed3f48c03c2d, 0x3fff},
        {"1/(3 ln^3 2)", kInv3Ln2Cubed, 1.0009269023856351479L, 0x801e5f6bb768da35, 0x3fff},
        {"1/(2 ln^2 2)", kInv2Ln2Sq, 1.040684490502803899L, 0x8535263e14fcd0fc, 0x3fff},
        {"1/(2 ln 2)", kInv2Ln2, 0.7213475204444817037L, 0xb8aa3b295c17f0bc, 0x3ffe},
        {"ln 2/24", kLn2Over24, 0.028881132523331054559L, 0xec981ff517bf4ce5, 0x3ff9},
        {"27/2 C4", kHL4Factor, 4.151180863237415757L, 0x84d6793fec580f0b, 0x4001},
        {"2/ln^3 2", k2OverLn2Cubed, 6.005561414313810887L, 0xc02d8f21931d474f, 0x4001},
        {"9/2 C3", kHL3Factor, 2.8582485957192204325L, 0xb6ed8b849ced326f, 0x4000},
        {"2/ln^2 2", k2OverLn2Sq, 4.162737962011215596L, 0x8535263e14fcd0fc, 0x4001},
        {"2 C2", kHL2Factor, 1.3203236316937391479L, 0xa9005d612159fd08, 0x3fff},
        {"2/ln 2", k2OverLn2, 2.8853900817779268148L, 0xb8aa3b295c17f0bc, 0x4000},
        {"2^-63", kStop, 0x1p-63L, 0x8000000000000000, 0x3fc0},
        {"R(2)", kR2, 1.5410090161871318833L, 0xc53fc88faeb3ee4e, 0x3fff},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ld_bits(r.value), (LdBits{r.significand, r.exponent})) << r.name;
        EXPECT_EQ(ld_bits(r.value), ld_bits(r.literal)) << r.name;
    }
}

// Each constant is its formula rounded to nearest, or for the three the
// header names, one unit in the last place above that: computed at 256 bits
// from MPFR's ln 2 and the 100-digit texts, then rounded to 64.
TEST(LdConstants, AreTheirFormulasRounded) {
    mpfr_t ln2, t;
    mpfr_init2(ln2, 256);
    mpfr_init2(t, 256);
    mpfr_const_log2(ln2, MPFR_RNDN);
    // (num / den) ln^power 2, and (num / den) times a text's value
    auto of_ln2 = [&](unsigned long num, unsigned long den, long power) {
        mpfr_pow_si(t, ln2, power, MPFR_RNDN);
        mpfr_mul_ui(t, t, num, MPFR_RNDN);
        mpfr_div_ui(t, t, den, MPFR_RNDN);
        return mpfr_get_ld(t, MPFR_RNDN);
    };
    auto of_text = [&](const char* digits, unsigned long num, unsigned long den) {
        mpfr_set_str(t, digits, 10, MPFR_RNDN);
        mpfr_mul_ui(t, t, num, MPFR_RNDN);
        mpfr_div_ui(t, t, den, MPFR_RNDN);
        return mpfr_get_ld(t, MPFR_RNDN);
    };
    const struct {
        const char* name;
        long double stored, nearest;
        bool one_above;
    } rows[] = {
        {"li(2)", kLi2, of_text(qel::kLi2Text, 1, 1), false},
        {"1/(3 ln^3 2)", kInv3Ln2Cubed, of_ln2(1, 3, -3), true},
        {"1/(2 ln^2 2)", kInv2Ln2Sq, of_ln2(1, 2, -2), true},
        {"1/(2 ln 2)", kInv2Ln2, of_ln2(1, 2, -1), false},
        {"ln 2/24", kLn2Over24, of_ln2(1, 24, 1), false},
        {"27/2 C4", kHL4Factor, of_text(qel::kC4Text, 27, 2), false},
        {"2/ln^3 2", k2OverLn2Cubed, of_ln2(2, 1, -3), false},
        {"9/2 C3", kHL3Factor, of_text(qel::kC3Text, 9, 2), false},
        {"2/ln^2 2", k2OverLn2Sq, of_ln2(2, 1, -2), true},
        {"2 C2", kHL2Factor, of_text(qel::kC2Text, 2, 1), false},
        {"2/ln 2", k2OverLn2, of_ln2(2, 1, -1), false},
        {"R(2)", kR2, of_text(qel::kR2Text, 1, 1), false},
    };
    for (const auto& r : rows) {
        const long double want =
            r.one_above ? std::nextafterl(r.nearest, __builtin_infl()) : r.nearest;
        EXPECT_EQ(ld_bits(r.stored), ld_bits(want)) << r.name;
    }
    mpfr_clear(ln2);
    mpfr_clear(t);
}

// Reference rows of tests/data/reference/ld_report.txt: x as the long double
// and as the row's text.
const struct {
    long double x;
    const char* text;
} kReferenceRows[] = {{3, "3"}, {1000, "1000"}, {1e10L, "1e10"}, {1e6L, "1e6"}};

void expect_13_digits(long double actual, double expected, const char* what, long double x) {
    EXPECT_NEAR(static_cast<double>(actual) / expected, 1.0, 6e-13)
        << what << " at x = " << static_cast<double>(x);
}

TEST(LdLogInt, ReferenceValues) {
    for (const auto& r : kReferenceRows) {
        const auto want = ld_reference(r.text);
        long double hl2, hl3, hl4;
        const long double li = ldLogInt(r.x, &hl2, &hl3, &hl4);
        expect_13_digits(li, want[0], "li", r.x);
        expect_13_digits(hl2, want[1], "HL2", r.x);
        expect_13_digits(hl3, want[2], "HL3", r.x);
        expect_13_digits(hl4, want[3], "HL4", r.x);
    }
}

TEST(LdLogInt, BelowAndAtTwo) {
    for (long double x : {1.999L, -5.0L, 0.0L, -__builtin_infl()}) {
        long double hl2 = 9, hl3 = 9, hl4 = 9;
        EXPECT_EQ(ldLogInt(x, &hl2, &hl3, &hl4), 0.0L);
        EXPECT_EQ(hl2, 0.0L);
        EXPECT_EQ(hl3, 0.0L);
        EXPECT_EQ(hl4, 0.0L);
    }
    long double hl2 = 9, hl3 = 9, hl4 = 9;
    EXPECT_EQ(ld_bits(ldLogInt(2, &hl2, &hl3, &hl4)), ld_bits(kLi2));
    EXPECT_EQ(hl2 + hl3 + hl4, 0.0L);
}

// Just above 2 all three integrals are small and positive, li just above li(2).
TEST(LdLogInt, JustAboveTwo) {
    long double hl2, hl3, hl4;
    const long double li = ldLogInt(2.000001L, &hl2, &hl3, &hl4);
    EXPECT_GT(li, kLi2);
    EXPECT_LT(li - kLi2, 2e-6L);
    for (long double v : {hl2, hl3, hl4}) {
        EXPECT_GT(v, 0.0L);
        EXPECT_LT(v, 1e-4L);
    }
    // HL2 ~ 2 C2 (x - 2) / ln^2 2 near 2
    EXPECT_NEAR(static_cast<double>(hl2),
                2 * 0.6601618158468696 * 1e-6 / std::pow(std::log(2.0), 2), 1e-9);
}

TEST(LdLogInt, LiIsTheSameComputation) {
    for (long double x : {1.5L, 2.0L, 2.5L, 1e3L, 1e100L, 1e4000L, LDBL_MAX}) {
        long double hl2, hl3, hl4;
        EXPECT_EQ(ld_bits(ldLi(x)), ld_bits(ldLogInt(x, &hl2, &hl3, &hl4)))
            << static_cast<double>(x);
    }
}

// The largest long double runs without overflow; li(x) ~ x / (L - 1) there.
TEST(LdLogInt, LargestLongDouble) {
    long double hl2, hl3, hl4;
    const long double li = ldLogInt(LDBL_MAX, &hl2, &hl3, &hl4);
    for (long double v : {li, hl2, hl3, hl4}) EXPECT_TRUE(std::isfinite(v));
    const long double L = std::log(LDBL_MAX);
    EXPECT_NEAR(static_cast<double>(li / (LDBL_MAX / L) - 1), 1 / L, 1e-6);
    EXPECT_GT(hl2, hl3);
    EXPECT_GT(hl3, hl4);
}

TEST(LdLogInt, NonFiniteArguments) {
    long double hl2, hl3, hl4;
    EXPECT_EQ(ldLogInt(__builtin_infl(), &hl2, &hl3, &hl4), __builtin_infl());
    EXPECT_EQ(hl2, __builtin_infl());
    EXPECT_EQ(hl3, __builtin_infl());
    EXPECT_EQ(hl4, __builtin_infl());
    EXPECT_TRUE(std::isnan(ldLogInt(__builtin_nanl(""), &hl2, &hl3, &hl4)));
    EXPECT_TRUE(std::isnan(hl2) && std::isnan(hl3) && std::isnan(hl4));
}

TEST(LdRPCF, ReferenceValues) {
    for (const auto& r : kReferenceRows)
        expect_13_digits(ldRPCF(r.x), ld_reference(r.text)[4], "R", r.x);
}

TEST(LdRPCF, BelowAtAndJustAboveTwo) {
    for (long double x : {1.5L, 0.0L, -3.0L, -__builtin_infl()}) EXPECT_EQ(ldRPCF(x), 0.0L);
    EXPECT_EQ(ld_bits(ldRPCF(2)), ld_bits(kR2));
    const long double r = ldRPCF(2.000001L);
    EXPECT_GT(r, kR2);
    EXPECT_LT(r - kR2, 1e-6L);
}

// R(x) - li(x) is about -li(sqrt x)/2, negligible against li(x) for large x,
// so li is a fair check that the series was not cut short: with 1000 terms
// R(1e1000) came out as 3.1e791.
TEST(LdRPCF, LargeArgumentsAreNotTruncated) {
    for (long double x : {1e300L, 1e400L, 1e1000L, 1e4000L, LDBL_MAX}) {
        const long double r = ldRPCF(x);
        ASSERT_TRUE(std::isfinite(r));
        const long double li = ldLi(x);
        EXPECT_NEAR(static_cast<double>(r / li), 1.0, 1e-12) << static_cast<double>(x);
    }
}

// The series as written, with ldZeta and the rounded ratio: ldRPCF's
// shortcuts must give the same bits.
long double rpcf_plain(long double x) {
    if (x < 2) return 0;
    if (x == 2) return kR2;
    const long double L = __LOGL(x);
    long double term = L;
    long double sum = L / ldZeta(2);
    for (unsigned long k = 2; k < 20000; ++k) {
        const long double kk = static_cast<long double>(k);
        term = (((L / kk) / kk) * (kk - 1)) * term;
        const long double t = term / ldZeta(kk + 1);
        sum = sum + t;
        if (t / sum < kStop) break;
    }
    return sum + 1;
}

TEST(LdRPCF, ShortcutsKeepEveryBit) {
    std::vector<long double> xs = {2.0000000001L, 2.5L,   3,       10,      1e3L,
                                   1e10L,         1e100L, 1e1000L, LDBL_MAX};
    // dense where the table's zeta values matter, sparse beyond
    for (long double x = 2.001L; x < 1e30L; x *= 1.37L) xs.push_back(x);
    for (long double x = 1e30L; x < 1e4900L; x *= 1.1e10L) xs.push_back(x);
    for (long double v : xs)
        ASSERT_EQ(ld_bits(ldRPCF(v)), ld_bits(rpcf_plain(v))) << static_cast<double>(v);
}

TEST(LdRPCF, NonFiniteArguments) {
    EXPECT_EQ(ldRPCF(__builtin_infl()), __builtin_infl());
    EXPECT_TRUE(std::isnan(ldRPCF(__builtin_nanl(""))));
}

} // namespace
