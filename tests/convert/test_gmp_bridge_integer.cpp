// Long doubles, e^x and x^y rounded to GMP integers, and the comparison of an
// integer with a long double: exact values against an exact rational
// rounding, the sign rules and the fatal paths.
#include "ld_bits.h"
#include "qel.h"
#include "test_mpz.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using test::Z;

// The exact rounding of x to a whole number with halves away from zero:
// sign(x) floor(|x| + 1/2), from the exact value (70000 bits hold every
// long double plus one half).
void round_exactly(mpz_ptr z, long double x) {
    mpfr_t a;
    mpfr_init2(a, 70000);
    mpfr_set_ld(a, x, MPFR_RNDN);
    const bool negative = mpfr_sgn(a) < 0;
    mpfr_abs(a, a, MPFR_RNDN);
    mpfr_add_d(a, a, 0.5, MPFR_RNDN);
    mpfr_get_z(z, a, MPFR_RNDD);
    if (negative) mpz_neg(z, z);
    mpfr_clear(a);
}

// |z - v| <= v 2^-bits for an integer z and a positive MPFR value v.
bool relatively_close(mpz_srcptr z, mpfr_srcptr v, int bits) {
    mpfr_t d;
    mpfr_init2(d, 200);
    mpfr_set_z(d, z, MPFR_RNDN);
    mpfr_sub(d, d, v, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    mpfr_mul_2si(d, d, bits, MPFR_RNDN);
    const bool close = mpfr_lessequal_p(d, v);
    mpfr_clear(d);
    return close;
}

TEST(GmpBridgeInteger, WholeNumbersFromLongDoubles) {
    struct Case {
        long double x;
        const char* value;
    } cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {7.0L, "7"},
        {-123456789012345678.0L, "-123456789012345678"},
        {0x1p64L, "18446744073709551616"},
        {0x1p64L - 1, "18446744073709551615"},
        {0.5L, "1"},
        {-0.5L, "-1"},
        {0.3L, "0"},
        {-0.3L, "0"},
        {2.5L, "3"},
        {-7.49L, "-7"},
        {LDBL_TRUE_MIN, "0"},
        {1e-4000L, "0"},
        {0x1p62L + 0.5L, "4611686018427387905"},
    };
    for (const auto& c : cases) {
        Z z("-98765432109876543210987654321"); // overwritten
        __mpz_set_ld(z.v, c.x);
        EXPECT_EQ(mpz_cmp(z.v, Z(c.value).v), 0) << c.value;
    }
}

TEST(GmpBridgeInteger, TheNearestLongDoubleTo1e4000GivesAllItsDigits) {
    Z z, expected;
    __mpz_set_ld(z.v, 1e4000L);
    round_exactly(expected.v, 1e4000L);
    EXPECT_EQ(mpz_cmp(z.v, expected.v), 0);
    char* head = mpz_get_str(nullptr, 10, z.v);
    EXPECT_EQ(std::strlen(head), 4000u);
    EXPECT_EQ(std::string(head).substr(0, 40), "9999999999999999999965463873099623784932");
    void (*gmp_free)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &gmp_free);
    gmp_free(head, std::strlen(head) + 1);

    __mpz_set_ld(z.v, -LDBL_MAX);
    round_exactly(expected.v, -LDBL_MAX);
    EXPECT_EQ(mpz_cmp(z.v, expected.v), 0);
}

// Random long doubles of the whole range and of the range where integer
// and fraction digits meet (ties included) against the exact rounding.
TEST(GmpBridgeInteger, RandomValuesRoundExactly) {
    std::mt19937_64 g(4000);
    Z z, expected;
    for (int i = 0; i < 3000; ++i) {
        const long double x = random_ld(g);
        __mpz_set_ld(z.v, x);
        round_exactly(expected.v, x);
        ASSERT_EQ(mpz_cmp(z.v, expected.v), 0) << static_cast<double>(x);
    }
    for (int i = 0; i < 20000; ++i) {
        const long double x = std::ldexp(static_cast<long double>(static_cast<int64_t>(g())),
                                         static_cast<int>(g() % 80) - 70);
        __mpz_set_ld(z.v, x);
        round_exactly(expected.v, x);
        ASSERT_EQ(mpz_cmp(z.v, expected.v), 0) << static_cast<double>(x);
    }
}

TEST(GmpBridgeInteger, ExponentialAndPower) {
    Z z;
    __mpz_expl(z.v, 0.0L);
    EXPECT_EQ(mpz_cmp_ui(z.v, 1), 0);
    __mpz_expl(z.v, 10.0L); // e^10 = 22026.4658...
    EXPECT_EQ(mpz_cmp_ui(z.v, 22026), 0);
    __mpz_expl(z.v, -20000.0L); // underflows to 0
    EXPECT_EQ(mpz_sgn(z.v), 0);
    __mpz_powl(z.v, 2.0L, 10.0L);
    EXPECT_EQ(mpz_cmp_ui(z.v, 1024), 0);
    __mpz_powl(z.v, 3.0L, 0.5L); // 1.732...
    EXPECT_EQ(mpz_cmp_ui(z.v, 2), 0);
    __mpz_powl(z.v, 2.0L, -20000.0L);
    EXPECT_EQ(mpz_sgn(z.v), 0);

    // The integer is the one of the long-double power, whatever its last bits.
    Z direct;
    for (long double x : {100.0L, 1000.5L, 11356.0L}) {
        __mpz_expl(z.v, x);
        __mpz_set_ld(direct.v, __EXPL(x));
        EXPECT_EQ(mpz_cmp(z.v, direct.v), 0) << static_cast<double>(x);
        mpfr_t e;
        mpfr_init2(e, 128);
        mpfr_set_ld(e, x, MPFR_RNDN);
        mpfr_exp(e, e, MPFR_RNDN);
        EXPECT_TRUE(relatively_close(z.v, e, 40)) << static_cast<double>(x);
        mpfr_clear(e);
    }
    __mpz_powl(z.v, 10.0L, 4000.0L);
    __mpz_set_ld(direct.v, __POWL(10.0L, 4000.0L));
    EXPECT_EQ(mpz_cmp(z.v, direct.v), 0);
    mpfr_t p;
    mpfr_init2(p, 128);
    mpfr_ui_pow_ui(p, 10, 4000, MPFR_RNDN);
    EXPECT_TRUE(relatively_close(z.v, p, 40));
    mpfr_clear(p);
}

TEST(GmpBridgeInteger, ComparisonSignRules) {
    struct Case {
        const char* z;
        long double x;
        int sign;
    } cases[] = {
        {"-5", 0.0L, -1}, {"-5", -0.0L, -1},
        {"5", -0.1L, 1},  {"0", -0.0L, 0},
        {"0", 0.0L, 0},   {"7", 0.0L, 1},
        {"7", -0.0L, 1},  {"3", 3.4L, 0},
        {"3", 3.6L, -1},  {"0", 0.3L, 0},
        {"0", -0.3L, 0}, // -0.3 rounds to 0 as 0.3 does
        {"0", -0.5L, 1}, // -0.5 rounds to -1
        {"0", 0.5L, -1},  {"-1", -0.5L, 0},
        {"-5", -5.4L, 0}, {"-5", -4.0L, -1},
        {"-5", -6.0L, 1}, {"1000000000000000000000000000000", 1e29L, 1},
        {"5", 0.001L, 1}, {"18446744073709551615", 0x1p64L, -1},
    };
    for (const auto& c : cases) {
        const int r = __mpz_cmp_ld(Z(c.z).v, c.x);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.z << " vs " << static_cast<double>(c.x);
    }
    Z big;
    round_exactly(big.v, 1e4000L);
    EXPECT_EQ(__mpz_cmp_ld(big.v, 1e4000L), 0);
    mpz_add_ui(big.v, big.v, 1);
    EXPECT_GT(__mpz_cmp_ld(big.v, 1e4000L), 0);
    mpz_sub_ui(big.v, big.v, 2);
    EXPECT_LT(__mpz_cmp_ld(big.v, 1e4000L), 0);
}

// Random integers near random long doubles: the sign of the comparison is
// the sign of z - round(x).
TEST(GmpBridgeInteger, ComparisonAgreesWithTheExactRounding) {
    std::mt19937_64 g(7);
    Z z, rounded;
    for (int i = 0; i < 20000; ++i) {
        const long double x = (i % 2)
                                  ? random_ld(g)
                                  : std::ldexp(static_cast<long double>(static_cast<int64_t>(g())),
                                               static_cast<int>(g() % 80) - 70);
        round_exactly(rounded.v, x);
        mpz_set(z.v, rounded.v);
        const long offset = static_cast<long>(g() % 5) - 2;
        if (offset >= 0)
            mpz_add_ui(z.v, z.v, static_cast<unsigned long>(offset));
        else
            mpz_sub_ui(z.v, z.v, static_cast<unsigned long>(-offset));
        const int r = __mpz_cmp_ld(z.v, x);
        ASSERT_EQ((r > 0) - (r < 0), (offset > 0) - (offset < 0)) << static_cast<double>(x);
    }
}

TEST(GmpBridgeIntegerDeath, NonFiniteArguments) {
    Z z;
    const long double inf = __builtin_infl();
    const long double nan = __builtin_nanl("");
    const auto status = testing::ExitedWithCode(1);
    EXPECT_EXIT(__mpz_set_ld(z.v, inf), status,
                "\n ERROR: Non-finite argument in __mpz_set_ld.\n\n");
    EXPECT_EXIT(__mpz_set_ld(z.v, -inf), status, "Non-finite argument in __mpz_set_ld");
    EXPECT_EXIT(__mpz_set_ld(z.v, nan), status, "Non-finite argument in __mpz_set_ld");
    EXPECT_EXIT(__mpz_expl(z.v, nan), status, "\n ERROR: Non-finite argument in __mpz_expl.\n\n");
    EXPECT_EXIT(__mpz_expl(z.v, -inf), status, "Non-finite argument in __mpz_expl");
    EXPECT_EXIT(__mpz_expl(z.v, 11357.0L), status, "Non-finite argument in __mpz_expl");
    EXPECT_EXIT(__mpz_powl(z.v, nan, 2.0L), status,
                "\n ERROR: Non-finite argument in __mpz_powl.\n\n");
    EXPECT_EXIT(__mpz_powl(z.v, inf, 2.0L), status, "Non-finite argument in __mpz_powl");
    EXPECT_EXIT(__mpz_powl(z.v, 2.0L, nan), status, "Non-finite argument in __mpz_powl");
    EXPECT_EXIT(__mpz_powl(z.v, 10.0L, 5000.0L), status, "Non-finite argument in __mpz_powl");
    EXPECT_EXIT(__mpz_cmp_ld(z.v, nan), status,
                "\n ERROR: Non-finite argument in __mpz_cmp_ld.\n\n");
    EXPECT_EXIT(__mpz_cmp_ld(z.v, -inf), status, "Non-finite argument in __mpz_cmp_ld");
}

TEST(GmpBridgeIntegerDeath, PowerOfANonPositiveBase) {
    Z z;
    for (long double base : {0.0L, -0.0L, -2.0L, -__builtin_infl()})
        EXPECT_EXIT(__mpz_powl(z.v, base, 2.0L), testing::ExitedWithCode(1),
                    "\n ERROR: Domain error \\(base <= 0\\) in __mpz_powl.\n\n")
            << static_cast<double>(base);
}

} // namespace
