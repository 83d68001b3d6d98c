// The zeta table ldZ and ldZeta: stored bits, the integer shortcut against
// the 128-bit MPFR path, trivial zeros and the singularity.
#include "qel.h"
#include "ld_bits.h"
#include "ld_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace {

// zeta(x) the long way: 128-bit MPFR, then long double.
long double zeta_via_mpfr(long double x) {
    return mpfr_ld_reference(mpfr_zeta, x, 128);
}

class ZetaTable : public testing::Test {
  protected:
    void SetUp() override {
        // ldZ is shared by all tests and one of them overwrites an entry, so zeroing entry 0 makes
        // the next call fill the whole table afresh.
        ldZ[0] = 0;
        vDefineZetaArray();
    }
};

TEST_F(ZetaTable, TellingRows) {
    // Exponent 0xbffe is the sign bit plus 0x3ffe, so row 0 is -0.5. The later rows sit where
    // rounding changes: at 40 the term 3^-40, about 0.76 of the last place 2^-63, still rounds up
    // to one unit; at 64 the sum lies just above half a unit and rounds up to 1 + 2^-63; at 65 it
    // is about a quarter unit and gives exactly 1.
    const struct {
        int k;
        uint64_t significand;
        uint16_t exponent;
    } rows[] = {
        {0, 0x8000000000000000, 0xbffe},  {2, 0xd28d3312983e9918, 0x3fff},
        {3, 0x99dd0027803109c2, 0x3fff},  {4, 0x8a8991563ec241b6, 0x3fff},
        {10, 0x80209719d2ddcbf1, 0x3fff}, {40, 0x8000000000800001, 0x3fff},
        {63, 0x8000000000000001, 0x3fff}, {64, 0x8000000000000001, 0x3fff},
        {65, 0x8000000000000000, 0x3fff},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ld_bits(ldZ[r.k]), (LdBits{r.significand, r.exponent})) << r.k;
    EXPECT_EQ(ldZ[1], 0.0L);
    EXPECT_EQ(ldZ[2], 1.6449340668482264364L);
}

TEST_F(ZetaTable, EveryEntryIsTheNearestLongDouble) {
    mpfr_t z;
    // 64 bits is the significand width of long double, so mpfr_get_ld is exact and the value is
    // rounded only once.
    mpfr_init2(z, 64);
    for (int k = 2; k <= 65; ++k) {
        mpfr_zeta_ui(z, k, MPFR_RNDN); // correctly rounded to 64 bits
        EXPECT_EQ(ld_bits(ldZ[k]), ld_bits(mpfr_get_ld(z, MPFR_RNDN))) << k;
        // From 41 on, 3^-k and the later terms add up to less than half a unit, leaving 1 + 2^-k.
        // Entry 64 fits neither branch, because 2^-64 is itself half a unit.
        if (k >= 41 && k <= 63) {
            EXPECT_EQ(ldZ[k], 1.0L + std::ldexp(1.0L, -k)) << k;
        } else if (k <= 40) {
            EXPECT_GT(ldZ[k], 1.0L + std::ldexp(1.0L, -k)) << k;
        }
    }
    mpfr_clear(z);
}

TEST_F(ZetaTable, IsFilledOnlyWhileTheFirstEntryIsZero) {
    // Entry 0 is already -0.5 here, so the marker 7 must survive the second call.
    ldZ[5] = 7;
    vDefineZetaArray();
    EXPECT_EQ(ldZ[5], 7.0L);
    ldZ[0] = 0;
    vDefineZetaArray();
    EXPECT_EQ(ld_bits(ldZ[5]), ld_bits(zeta_via_mpfr(5)));
    EXPECT_EQ(ldZ[0], -0.5L);
    EXPECT_EQ(ldZ[1], 0.0L);
}

// ldZeta skips MPFR at integers; over every argument Gram's series reaches
// the shortcut must give the same value as the 128-bit path.
TEST_F(ZetaTable, IntegerShortcutEqualsTheMpfrPath) {
    for (int k = 2; k <= 65; ++k) EXPECT_EQ(ld_bits(ldZeta(k)), ld_bits(ldZ[k])) << k;
    for (int k = 2; k <= 20000; ++k) {
        const long double slow = zeta_via_mpfr(k);
        ASSERT_EQ(ld_bits(ldZeta(k)), ld_bits(slow)) << k;
        if (k >= 65) {
            ASSERT_EQ(slow, 1.0L) << k;
        }
    }
}

TEST(LdZeta, SpecialArguments) {
    EXPECT_EQ(ldZeta(0), -0.5L);
    for (long double x : {-2.0L, -4.0L, -100.0L, -__builtin_infl()}) {
        EXPECT_EQ(ldZeta(x), 0.0L);
        // The comparison above also accepts -0, so the sign is checked separately.
        EXPECT_FALSE(std::signbit(ldZeta(x)));
    }
    // zeta(-1) is -1/12, formed at 128 bits before rounding to long double.
    mpfr_t t;
    mpfr_init2(t, 128);
    mpfr_set_si(t, -1, MPFR_RNDN);
    mpfr_div_ui(t, t, 12, MPFR_RNDN);
    EXPECT_EQ(ld_bits(ldZeta(-1)), ld_bits(mpfr_get_ld(t, MPFR_RNDN)));
    mpfr_clear(t);
    EXPECT_EQ(ld_bits(ldZeta(2.5L)), ld_bits(zeta_via_mpfr(2.5L)));
    EXPECT_EQ(ld_bits(ldZeta(-3.5L)), ld_bits(zeta_via_mpfr(-3.5L)));
    EXPECT_EQ(ld_bits(ldZeta(0.5L)), ld_bits(zeta_via_mpfr(0.5L)));
    EXPECT_EQ(ldZeta(__builtin_infl()), 1.0L);
    EXPECT_TRUE(std::isnan(ldZeta(__builtin_nanl(""))));
}

TEST(LdZetaDeathTest, SingularityRaisesSigfpe) {
    // The statement runs in a child process, so the signal does not end the test run; the message
    // is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(ldZeta(1), testing::KilledBySignal(SIGFPE),
                "\n ERROR: ldZeta called with illegal argument x=1 \\(singularity\\)\n");
}

volatile sig_atomic_t handled = 0;

// With a handler that returns, the evaluation goes on (zeta(1) is +inf).
TEST(LdZeta, SingularityWithAReturningHandler) {
    auto previous = std::signal(SIGFPE, [](int) { handled = 1; });
    testing::internal::CaptureStderr();
    const long double r = ldZeta(1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The earlier handler is put back before the checks, so a failure cannot leave this one
    // installed.
    std::signal(SIGFPE, previous);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(err, "\n ERROR: ldZeta called with illegal argument x=1 (singularity)\n");
    EXPECT_EQ(r, __builtin_infl());
}

} // namespace
