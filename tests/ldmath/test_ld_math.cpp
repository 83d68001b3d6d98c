// Checked long-double math: exact cases, rounding modes, domain failures and
// the accuracy of the x87 transcendental paths against MPFR.
#include "qel.h"
#include "ld_bits.h"
#include "ld_reference.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <random>

namespace {

// Checks the long-double functions in three ways, by how much of each result is determined. Exact
// and correctly rounded results are compared by value, or bit for bit where the sign of zero
// matters; logarithms and exponentials may differ from MPFR by a few units in the last place;
// domain failures must kill a child process with SIGFPE. The random generators have fixed seeds,
// so a failing argument comes back on the next run. The control-word reader serves the
// rounding-mode test, which must leave the mode as it found it.
unsigned short x87_control_word() {
    unsigned short cw;
    // Without volatile the compiler could merge two reads, since the asm has no inputs, and miss a
    // mode change between them.
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

TEST(LdMath, AbsoluteValueKeepsTheSignOfZero) {
    // -0.0L == 0.0L is true, so only signbit can tell the two zeros apart.
    EXPECT_TRUE(std::signbit(__FABSL(-0.0L)));
    EXPECT_EQ(__FABSL(-3.0L), 3.0L);
    EXPECT_EQ(__FABSL(2.5L), 2.5L);
}

TEST(LdMath, RoundingFunctions) {
    struct Case {
        // nearest sends ties to the even neighbour: 2.5 goes to 2, but 3.5 goes to 4.
        long double x, ceil, floor, nearest;
    } cases[] = {
        {-0.5L, -0.0L, -1.0L, -0.0L},
        {2.0L, 2.0L, 2.0L, 2.0L},
        {2.5L, 3.0L, 2.0L, 2.0L},
        {3.5L, 4.0L, 3.0L, 4.0L},
        {-2.5L, -2.0L, -3.0L, -2.0L},
        {1e30L, 1e30L, 1e30L, 1e30L},
        // 2^62 + 1/2 needs all 64 significand bits: a tie, rounded to even
        {0x1p62L + 0.5L, 0x1p62L + 1, 0x1p62L, 0x1p62L},
        {0x1.8p-1L, 1.0L, 0.0L, 1.0L},
    };
    for (const auto& c : cases) {
        // Bits are compared because the ceiling of -0.5 must be -0.0, which == would not tell from
        // +0.0.
        EXPECT_EQ(ld_bits(__CEILL(c.x)), ld_bits(c.ceil)) << static_cast<double>(c.x);
        EXPECT_EQ(ld_bits(__FLOORL(c.x)), ld_bits(c.floor)) << static_cast<double>(c.x);
        EXPECT_EQ(ld_bits(__NEARBYINTL(c.x)), ld_bits(c.nearest)) << static_cast<double>(c.x);
    }
}

TEST(LdMath, NearestIgnoresAndRestoresTheCallersMode) {
    const unsigned short before = x87_control_word();
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    const unsigned short upward = x87_control_word();
    // This is the telling case: rounding upward would give 3, while 3.5 and -2.5 give 4 and -2 in
    // either mode.
    EXPECT_EQ(__NEARBYINTL(2.5L), 2.0L);
    EXPECT_EQ(__NEARBYINTL(3.5L), 4.0L);
    EXPECT_EQ(__NEARBYINTL(-2.5L), -2.0L);
    EXPECT_EQ(__FLOORL(2.5L), 2.0L);
    // Comparing the whole word also catches a change to the precision field or the exception
    // masks.
    EXPECT_EQ(x87_control_word(), upward);
    // The mode belongs to the thread, so leaving it upward would alter the tests that run
    // afterwards.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(x87_control_word(), before);
}

TEST(LdMath, ExponentialExactCasesAndLimits) {
    EXPECT_EQ(__EXPL(0.0L), 1.0L);
    // The largest finite long double is about e^11356, so 20000 overflows; e^-20000 lies below the
    // smallest subnormal and becomes 0.
    EXPECT_EQ(__EXPL(20000.0L), __builtin_infl());
    EXPECT_EQ(__EXPL(-20000.0L), 0.0L);
    EXPECT_EQ(__EXPL(__builtin_infl()), __builtin_infl());
    EXPECT_EQ(__EXPL(-__builtin_infl()), 0.0L);
    EXPECT_TRUE(std::isnan(__EXPL(__builtin_nanl(""))));
}

TEST(LdMath, PowerExactCases) {
    EXPECT_EQ(__POWL(2.0L, 10.0L), 1024.0L);
    EXPECT_EQ(__POWL(2.0L, -3.0L), 0.125L);
    EXPECT_EQ(__POWL(7.0L, 0.0L), 1.0L);
    EXPECT_EQ(__POWL(10.0L, 6000.0L), __builtin_infl());
}

TEST(LdMath, LogarithmsOfPowersOfTwo) {
    EXPECT_EQ(__LOG2L(8.0L), 3.0L);
    // 2^-16000 is still a normal number, as those reach down to 2^-16382.
    EXPECT_EQ(__LOG2L(0x1p-16000L), -16000.0L);
    EXPECT_EQ(__LOGL(1.0L), 0.0L);
    EXPECT_EQ(__LOG10L(1.0L), 0.0L);
    EXPECT_TRUE(std::isnan(__LOGL(__builtin_nanl(""))));
    EXPECT_EQ(__LOGL(__builtin_infl()), __builtin_infl());
}

// The transcendental instructions are within a unit or two in the last
// place; their last bit may differ between processors, so only a tolerance
// is checked.
TEST(LdMath, TranscendentalAccuracyAgainstMpfr) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    for (int i = 0; i < 2000; ++i) {
        // Drawing the exponent spreads x evenly over the magnitudes from 1e-300 to 1e300, which
        // also keeps it printable as a double.
        const long double x = std::pow(10.0L, static_cast<long double>(exponent(rng)));
        EXPECT_LE(ulps_apart(__LOGL(x), mpfr_ld_reference(mpfr_log, x)), 2)
            << static_cast<double>(x);
        EXPECT_LE(ulps_apart(__LOG2L(x), mpfr_ld_reference(mpfr_log2, x)), 2)
            << static_cast<double>(x);
        EXPECT_LE(ulps_apart(__LOG10L(x), mpfr_ld_reference(mpfr_log10, x)), 2)
            << static_cast<double>(x);
    }
    // e^11000 is about 10^4777 and e^-11000 its inverse, so the results stay finite and normal.
    std::uniform_real_distribution<double> arg(-11000.0, 11000.0);
    for (int i = 0; i < 2000; ++i) {
        const long double x = arg(rng);
        // e^x rebuilt from x log2(e) carries the rounding of that product:
        // relative error up to |x log2 e| 2^-64.
        const long double tolerance = 2 + std::fabs(static_cast<double>(x)) * 1.5;
        EXPECT_LE(ulps_apart(__EXPL(x), mpfr_ld_reference(mpfr_exp, x)), tolerance)
            << static_cast<double>(x);
    }
}

// fsqrt is correctly rounded, so its bits are the same on every processor.
TEST(LdMath, SquareRootIsCorrectlyRounded) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 5000; ++i) {
        // The x87 format stores its leading significand bit, so bit 63 must be set for a valid
        // normal number. The exponent field runs from 2^-1000 to 2^1000 with the sign bit clear.
        const long double x = ld_from_bits(rng() | (1ull << 63), 0x3fff + (rng() % 2001) - 1000);
        EXPECT_EQ(ld_bits(__SQRTL(x)), ld_bits(mpfr_ld_reference(mpfr_sqrt, x)));
    }
    EXPECT_TRUE(std::signbit(__SQRTL(-0.0L)));
    EXPECT_EQ(__SQRTL(-0.0L), 0.0L);
    EXPECT_EQ(__SQRTL(4.0L), 2.0L);
}

TEST(LdMath, RemainderTruncatesTowardZero) {
    struct Case {
        // r takes the sign of x, whatever the sign of y: 7 - (-3)(-2) = 1 and -7 - 3(-2) = -1.
        long double x, y, r;
    } cases[] = {{7, -3, 1}, {-7, 3, -1}, {2, 5, 2}, {-2, 5, -2}, {7.5L, 2, 1.5L}, {6, 3, 0}};
    for (const auto& c : cases) EXPECT_EQ(__FMODL(c.x, c.y), c.r) << static_cast<double>(c.x);
}

TEST(LdMath, RemainderOfAHugeValueIsExact) {
    const long double x = 1e4000L;
    mpfr_t m;
    mpz_t z;
    // 64 bits match the long-double significand, so mpfr_set_ld does not round.
    mpfr_init2(m, 64);
    mpz_init(z);
    mpfr_set_ld(m, x, MPFR_RNDN);
    mpfr_get_z(z, m, MPFR_RNDN); // exact: a 64-bit significand times a power of two
    const unsigned long expected = mpz_fdiv_ui(z, 3);
    // x is about 2^13288, while one fprem instruction cancels fewer than 64 quotient bits, so a
    // single step would not reach the remainder.
    EXPECT_EQ(__FMODL(x, 3.0L), static_cast<long double>(expected));
    EXPECT_EQ(__FMODL(x, 1e3990L) < 1e3990L, true);
    mpz_clear(z);
    mpfr_clear(m);
}

TEST(LdMath, RemainderOfNonFiniteOperandsIsNan) {
    EXPECT_TRUE(std::isnan(__FMODL(__builtin_infl(), 3.0L)));
    EXPECT_TRUE(std::isnan(__FMODL(__builtin_nanl(""), 3.0L)));
    EXPECT_TRUE(std::isnan(__FMODL(3.0L, __builtin_nanl(""))));
}

TEST(LdMath, NeighbourTable) {
    // Subnormals are not stepped through: zero moves straight to LDBL_MIN, and a subnormal x comes
    // back unchanged.
    const long double subnormal = 0x1p-16400L;
    struct Case {
        long double x, y, expected;
    } cases[] = {
        {0.0L, 1.0L, LDBL_MIN},
        {-0.0L, -1.0L, -LDBL_MIN},
        {0.0L, 0.0L, 0.0L},
        {1.0L, 2.0L, 1.0L + 0x1p-63L},
        {1.0L, 0.0L, 1.0L - 0x1p-64L},
        {3.0L, 3.0L, 3.0L},
        {-1.0L, -2.0L, -1.0L - 0x1p-63L},
        {subnormal, 1.0L, subnormal},
        {__builtin_infl(), 0.0L, LDBL_MAX},
        {-__builtin_infl(), 0.0L, -LDBL_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ld_bits(__NEXTTOWARDL(c.x, c.y)), ld_bits(c.expected))
            << static_cast<double>(c.x);
    // a NaN direction leaves x as it is
    EXPECT_EQ(__NEXTTOWARDL(1.0L, __builtin_nanl("")), 1.0L);
}

TEST(LdMath, NeighbourOfNormalValuesIsTheAdjacentOne) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 5000; ++i) {
        // Fields from 6383 to 26383 stay clear of subnormals and infinity, where the neighbour
        // could differ from nextafterl or overflow. Bit 15 stays free for the random sign.
        const uint16_t exponent = static_cast<uint16_t>(0x3fff + (rng() % 20001) - 10000);
        const long double x = ld_from_bits(rng() | (1ull << 63), exponent | (rng() & 0x8000));
        const long double y = (rng() & 1) ? __builtin_infl() : -__builtin_infl();
        EXPECT_EQ(ld_bits(__NEXTTOWARDL(x, y)), ld_bits(std::nextafterl(x, y)));
    }
}

// Domain failures: the message, then death by SIGFPE.
TEST(LdMathDeathTest, DomainFailuresRaiseSigfpe) {
    // The smallest magnitude there is: narrowed to double it would become -0, which __SQRTL
    // accepts.
    const long double negative_subnormal = -0x1p-16445L;
    EXPECT_EXIT(__FMODL(1.0L, 0.0L), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Zero modulus passed to __FMODL.\n");
    EXPECT_EXIT(__FMODL(1.0L, -0.0L), testing::KilledBySignal(SIGFPE), "Zero modulus");
    EXPECT_EXIT(__LOGL(0.0L), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Non-positive argument passed to __LOGL.\n");
    EXPECT_EXIT(__LOGL(-0.0L), testing::KilledBySignal(SIGFPE), "__LOGL");
    EXPECT_EXIT(__LOG10L(-1.0L), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Non-positive argument passed to __LOG10L.\n");
    EXPECT_EXIT(__LOG2L(-1.0L), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Non-positive argument passed to __LOG2L.\n");
    // A zero base is refused even with a positive exponent, where std::pow would return 0.
    EXPECT_EXIT(__POWL(0.0L, 2.0L), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Non-positive base passed to __POWL.\n");
    EXPECT_EXIT(__SQRTL(negative_subnormal), testing::KilledBySignal(SIGFPE),
                "\n ERROR: Negative argument passed to __SQRTL.\n");
}

// A program that catches SIGFPE still ends: the handler is reset first.
TEST(LdMathDeathTest, FatalErrorOverridesAnInstalledHandler) {
    // The handler is installed inside the statement, so it exists only in the child. It simply
    // returns, so if it were still in place the signal would not kill the process and the
    // predicate would fail.
    EXPECT_EXIT(
        {
            std::signal(SIGFPE, [](int) {});
            __LOGL(-1.0L);
        },
        testing::KilledBySignal(SIGFPE), "__LOGL");
}

} // namespace
