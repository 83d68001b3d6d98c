// GMP bridges: parsing with a plus sign, 64-bit integers in and out of GMP
// integers (values and limb layout), long doubles into GMP floats exactly
// and through double.
#include "ld_bits.h"
#include "qel.h"
#include "test_mpz.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>

namespace {

using test::Z;

struct F {
    mpf_t v;
    explicit F(mp_bitcnt_t bits = 64) { mpf_init2(v, bits); }
    ~F() { mpf_clear(v); }
};

// Only the first graphic character is looked at: "+-1" reads as " -1".
TEST(GmpBridge, IntegerParseAcceptsALeadingPlus) {
    struct Case {
        const char* text;
        int base;
        int result;
        const char* value; // when result is 0
    } cases[] = {
        {"+42", 10, 0, "42"},   {" +7", 10, 0, "7"},     {"  +123", 10, 0, "123"},
        {"\t\n+5", 10, 0, "5"}, {"-5", 10, 0, "-5"},     {"42", 10, 0, "42"},
        {"+ff", 16, 0, "255"},  {"+0x1F", 0, 0, "31"},   {"4+2", 10, -1, nullptr},
        {"", 10, -1, nullptr},  {"+", 10, -1, nullptr},  {"++1", 10, -1, nullptr},
        {"+-1", 10, 0, "-1"},   {"+12", 1, -1, nullptr}, {"+12", 63, -1, nullptr},
    };
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        Z z;
        EXPECT_EQ(__mpz_set_str(z.v, text, c.base), c.result) << c.text;
        EXPECT_STREQ(text, c.text) << "the text is restored";
        if (c.result == 0) {
            EXPECT_EQ(mpz_cmp(z.v, Z(c.value).v), 0) << c.text;
        }
    }
}

TEST(GmpBridge, FloatParseAcceptsALeadingPlus) {
    struct Case {
        const char* text;
        int base;
        int result;
        double value;
    } cases[] = {
        {"+1.5", 10, 0, 1.5},  {" +2e3", 10, 0, 2000}, {"-0.25", 10, 0, -0.25},
        {"+1@2", -16, 0, 256}, {"1+2", 10, -1, 0},     {"", 10, -1, 0},
        {"+-1", 10, 0, -1},    {"+1", 99, -1, 0},
    };
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        F f;
        EXPECT_EQ(__mpf_set_str(f.v, text, c.base), c.result) << c.text;
        EXPECT_STREQ(text, c.text);
        if (c.result == 0) {
            EXPECT_EQ(mpf_get_d(f.v), c.value) << c.text;
        }
    }
}

TEST(GmpBridge, UnsignedGetReadsTheValue) {
    struct Case {
        const char* decimal;
        uint64_t value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"4294967295", UINT64_C(4294967295)},
        {"4294967296", UINT64_C(4294967296)},
        {"9223372036854775808", UINT64_C(9223372036854775808)},
        {"18446744073709551615", UINT64_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(__mpz_get_ull(Z(c.decimal).v), c.value) << c.decimal;
}

TEST(GmpBridgeDeath, UnsignedGetOutsideTheRangeEndsWithTheValue) {
    EXPECT_EXIT(__mpz_get_ull(Z("18446744073709551616").v), testing::ExitedWithCode(1),
                "\n\n ERROR: Domain error in __mpz_get_ull:\nmpz=18446744073709551616\n\n");
    EXPECT_EXIT(__mpz_get_ull(Z("-1").v), testing::ExitedWithCode(1),
                "Domain error in __mpz_get_ull:\nmpz=-1\n\n");
    EXPECT_EXIT(__mpz_get_ull(Z("-123456789012345678901234567890").v), testing::ExitedWithCode(1),
                "mpz=-123456789012345678901234567890\n");
}

// The limbs as GMP stores them, least significant first.
std::vector<uint64_t> limbs_of(mpz_srcptr z) {
    std::vector<uint64_t> r;
    for (size_t i = 0; i < mpz_size(z); ++i)
        r.push_back(mpz_getlimbn(z, static_cast<mp_size_t>(i)));
    return r;
}

TEST(GmpBridge, UnsignedSetLimbLayout) {
    struct Case {
        uint64_t v;
        std::vector<uint64_t> limbs;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {UINT64_C(4294967295), {UINT64_C(4294967295)}},
#if GMP_LIMB_BITS == 64
        {UINT64_C(4294967296), {UINT64_C(4294967296)}},
        {UINT64_MAX, {UINT64_MAX}},
#else
        {UINT64_C(4294967296), {0, 1}},
        {UINT64_MAX, {UINT64_C(4294967295), UINT64_C(4294967295)}},
#endif
    };
    for (const auto& c : cases) {
        Z z("-1606938044258990275541962092341162602522202993782792835301376"); // -2^200
        __mpz_set_ull(z.v, c.v);
        EXPECT_GE(mpz_sgn(z.v), 0);
        EXPECT_EQ(limbs_of(z.v), c.limbs) << c.v;
        EXPECT_EQ(__mpz_get_ull(z.v), c.v);
    }
}

// Random values of every length round-trip and agree with GMP's own import.
TEST(GmpBridge, UnsignedSetAndGetRoundTrip) {
    std::mt19937_64 g(64);
    Z z, reference;
    for (int i = 0; i < 100000; ++i) {
        const uint64_t v = g() >> (g() % 64);
        __mpz_set_ull(z.v, v);
        mpz_import(reference.v, 1, -1, sizeof v, 0, 0, &v);
        ASSERT_EQ(mpz_cmp(z.v, reference.v), 0) << v;
        ASSERT_EQ(__mpz_get_ull(reference.v), v);
    }
}

// Edge values against MPFR, which holds every long double exactly at 64 bits.
TEST(GmpBridge, FloatFromLongDoubleIsExact) {
    const long double cases[] = {
        1.0L,
        -0.75L,
        0.0L,
        -0.0L,
        LDBL_MIN,                           // 2^-16382
        ld_from_bits(UINT64_C(1) << 45, 0), // the subnormal 2^-16400
        LDBL_TRUE_MIN,                      // 2^-16445
        ld_from_bits(~UINT64_C(0) >> 1, 0), // the largest subnormal
        0x1p16383L,
        LDBL_MAX,
        -(0x1p64L - 1),
    };
    mpfr_t exact;
    mpfr_init2(exact, 64);
    for (const long double x : cases) {
        F f(1);
        __mpf_set_ld(f.v, x);
        mpfr_set_ld(exact, x, MPFR_RNDN);
        EXPECT_EQ(mpfr_cmp_f(exact, f.v), 0) << static_cast<double>(x);
    }
    mpfr_clear(exact);
    F f(64);
    __mpf_set_ld(f.v, -0.75L);
    EXPECT_EQ(mpf_get_d(f.v), -0.75);
    __mpf_set_ld(f.v, ld_from_bits(UINT64_C(1) << 45, 0));
    F power(64);
    mpf_set_ui(power.v, 1);
    mpf_div_2exp(power.v, power.v, 16400);
    EXPECT_EQ(mpf_cmp(f.v, power.v), 0);
}

// Random long doubles of the whole range go into a GMP float of the smallest
// precision and come back bit for bit (MPFR reads the float exactly at 64
// bits and writes it back exactly).
TEST(GmpBridge, FloatFromLongDoubleRoundTrips) {
    std::mt19937_64 g(16383);
    F f(1);
    mpfr_t back;
    mpfr_init2(back, 64);
    for (int i = 0; i < 100000; ++i) {
        const long double x = random_ld(g);
        __mpf_set_ld(f.v, x);
        ASSERT_EQ(mpfr_set_f(back, f.v, MPFR_RNDN), 0);
        const long double y = mpfr_get_ld(back, MPFR_RNDN);
        ASSERT_TRUE(same_bits(x, y) || (x == 0 && y == 0)) << static_cast<double>(x);
    }
    mpfr_clear(back);
}

TEST(GmpBridge, FloatThroughDoubleClampsAndRounds) {
    struct Case {
        long double x;
        double value;
    } cases[] = {
        {1e400L, DBL_MAX},
        {-1e400L, -DBL_MAX},
        {__builtin_infl(), DBL_MAX},
        {-__builtin_infl(), -DBL_MAX},
        {1.0L / 3, 1.0 / 3},
        {-2.5L, -2.5},
        {1e-400L, 0.0},
        {static_cast<long double>(DBL_MAX) * (1 + 0x1p-60L), DBL_MAX},
    };
    for (const auto& c : cases) {
        F f(200);
        __mpf_set_ld2(f.v, c.x);
        EXPECT_EQ(mpf_get_d(f.v), c.value) << static_cast<double>(c.x);
    }
}

TEST(GmpBridgeDeath, NonFiniteFloats) {
    F f;
    const long double inf = __builtin_infl();
    EXPECT_EXIT(__mpf_set_ld(f.v, inf), testing::ExitedWithCode(1),
                "\n ERROR: Non-finite argument in __mpf_set_ld.\n\n");
    EXPECT_EXIT(__mpf_set_ld(f.v, -inf), testing::ExitedWithCode(1), "__mpf_set_ld");
    EXPECT_EXIT(__mpf_set_ld(f.v, __builtin_nanl("")), testing::ExitedWithCode(1), "__mpf_set_ld");
    EXPECT_EXIT(__mpf_set_ld2(f.v, __builtin_nanl("")), testing::ExitedWithCode(1),
                "\n ERROR: Non-finite argument in __mpf_set_ld2.\n\n");
}

} // namespace
