// Real prime-gap records: the start and the end of every record whose start
// is written in decimal are prime, and for the records with starts below
// 10^40 (proven ones) every number strictly between them is composite.
#include "qel.h"
#include "test_prime_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Gap {
    unsigned long gap;
    unsigned digits;
    std::string start;
};

// Six-column head: the gap in columns 0-5, the digit count of the start in
// columns 32-37, the start from column 40. A line ending in a backslash
// continues on the next one after 40 blanks.
const std::vector<Gap>& records() {
    static const std::vector<Gap> gaps = [] {
        std::vector<Gap> out;
        std::ifstream in(std::string(VOXA_DATA_DIR) + "/primegaps/gaps_six_decimal.txt");
        std::string line, record;
        while (std::getline(in, line)) {
            const bool continued = !line.empty() && line.back() == '\\';
            if (continued) line.pop_back();
            record += record.empty() ? line : line.substr(40);
            if (continued) continue;
            out.push_back({std::stoul(record.substr(0, 6)),
                           static_cast<unsigned>(std::stoul(record.substr(32, 6))),
                           record.substr(40)});
            record.clear();
        }
        return out;
    }();
    return gaps;
}

TEST(PrimeGapRecords, FileReadsAsDocumented) {
    const auto& gaps = records();
    ASSERT_EQ(gaps.size(), 899u);
    for (const Gap& g : gaps) {
        ASSERT_EQ(g.start.size(), g.digits) << g.start.substr(0, 50);
        ASSERT_EQ(g.start.find_first_not_of("0123456789"), std::string::npos);
    }
}

struct Ends {
    ref::Z p1, p2;
    explicit Ends(const Gap& g) {
        mpz_set_str(p1, g.start.c_str(), 10);
        mpz_add_ui(p2, p1, g.gap);
    }
};

bool fits64(mpz_srcptr z) {
    return mpz_sizeinbase(z, 2) <= 64;
}

// Both ends of the records with starts of lo to hi digits pass iPrP with t
// strong tests after the default trial division and, where they fit 64 bits,
// iIsPrime64. The ranges are narrower where the numbers are larger, so that
// they take comparable times and can run side by side.
struct DigitRange {
    unsigned lo, hi;
    uint32_t t;
};

void PrintTo(const DigitRange& r, std::ostream* os) {
    *os << r.lo << " to " << r.hi << " digits, t = " << r.t;
}

class PrimeGapEnds : public testing::TestWithParam<DigitRange> {};

TEST_P(PrimeGapEnds, ArePrime) {
    const DigitRange range = GetParam();
    int seen = 0;
    for (const Gap& g : records()) {
        if (g.digits < range.lo || g.digits > range.hi) continue;
        ++seen;
        Ends e(g);
        for (mpz_srcptr p : {static_cast<mpz_srcptr>(e.p1), static_cast<mpz_srcptr>(e.p2)}) {
            EXPECT_EQ(iPrP(p, range.t, 0), 1)
                << "gap " << g.gap << " start " << g.start.substr(0, 40);
            if (fits64(p)) {
                const uint64_t v = __mpz_get_ull(p);
                for (uint32_t m : {0u, 2u, 65536u}) EXPECT_EQ(iIsPrime64(v, m), 1) << v;
            }
        }
    }
    EXPECT_GT(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(Digits, PrimeGapEnds,
                         testing::Values(DigitRange{1, 40, 10}, DigitRange{41, 300, 5},
                                         DigitRange{301, 1000, 1}, DigitRange{1001, 1500, 1},
                                         DigitRange{1501, 2000, 1}, DigitRange{2001, 2500, 1},
                                         DigitRange{2501, 2750, 1}, DigitRange{2751, 3000, 1}),
                         [](const testing::TestParamInfo<DigitRange>& info) {
                             return "From" + std::to_string(info.param.lo) + "To" +
                                    std::to_string(info.param.hi);
                         });

TEST(PrimeGapRecords, NoPrimeInsideProvenGaps) {
    ref::Z x;
    for (const Gap& g : records()) {
        if (g.digits > 40) continue; // starts below 10^40
        Ends e(g);
        for (mpz_add_ui(x, e.p1, 1); mpz_cmp(x, e.p2) < 0; mpz_add_ui(x, x, 1)) {
            ASSERT_EQ(iPrP(x, 1, 0), 0) << "gap " << g.gap << " start " << g.start;
            if (fits64(e.p2)) {
                const uint64_t v = __mpz_get_ull(x);
                ASSERT_EQ(iIsPrime64(v, 0), 0) << v;
                ASSERT_EQ(iIsPrime64(v, 2), 0) << v;
            }
        }
    }
}

} // namespace
