// The size guard's estimates against references computed here with MPFR at
// 256 bits. Near the bound of 2^32 bits they must judge a value as its true
// size does: a value that fits is not refused, and the smallest refused
// powers and factorials are refused through the entry point. The factorial
// and primorial estimates must never be below the true size (a value beyond
// the bound would slip through) nor much above it (values that fit would be
// refused).
#include "qel.h"
#include "expr_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mpfr.h>
#include <string>
#include <vector>

namespace {

using qel::expr::fits;
using qel::expr::kMaxBits;

const char kPow[] = "result of `pow' operator too large";
const char kFact[] = "result of `!' operator too large";

// log2|a| at 256 bits, as a double.
double reference_log2(mpz_srcptr a) {
    mpfr_t x;
    mpfr_init2(x, 256);
    mpfr_set_z(x, a, MPFR_RNDN);
    mpfr_abs(x, x, MPFR_RNDN);
    mpfr_log2(x, x, MPFR_RNDN);
    const double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    return d;
}

// e * log2|a| - 2^32 at 256 bits: the true size's distance from the bound.
double reference_power_excess(mpz_srcptr a, unsigned long e) {
    mpfr_t x;
    mpfr_init2(x, 256);
    mpfr_set_z(x, a, MPFR_RNDN);
    mpfr_abs(x, x, MPFR_RNDN);
    mpfr_log2(x, x, MPFR_RNDN);
    mpfr_mul_ui(x, x, e, MPFR_RNDN);
    mpfr_sub_d(x, x, kMaxBits, MPFR_RNDN);
    const double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    return d;
}

// log2 n! at 256 bits.
double reference_log2_factorial(unsigned long n) {
    mpfr_t x, ln2;
    mpfr_inits2(256, x, ln2, nullptr);
    mpfr_set_ui(x, n + 1, MPFR_RNDN);
    mpfr_lngamma(x, x, MPFR_RNDN);
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_div(x, x, ln2, MPFR_RNDN);
    const double d = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clears(x, ln2, nullptr);
    return d;
}

struct Evaluated {
    int flag;
    const char* message;
};

Evaluated evaluate(const std::string& text) {
    mpz_t r;
    mpz_init(r);
    error = nullptr;
    EXPECT_EQ(iEvalExprMPZ(r, text.c_str()), 0) << text;
    mpz_clear(r);
    return {iGlobalError, error};
}

TEST(ExprSizeEstimate, Log2OfMagnitude) {
    const char* const values[] = {
        "1",
        "-1",
        "2",
        "3",
        "-12",
        "4294967295",
        "4294967296",
        "18446744073709551615",
        "18446744073709551617",
        "123456789012345678901234567890123456789",
        "-340282366920938463463374607431768211457",
    };
    mpz_t a;
    mpz_init(a);
    for (const char* v : values) {
        mpz_set_str(a, v, 10);
        const double ref = reference_log2(a);
        EXPECT_NEAR(qel::expr::log2_abs(a), ref, 1e-15 * std::max(1.0, ref)) << v;
    }
    // powers of two exactly, as the bound's edge needs: 2^4294967295 * 2
    // is 2^(2^32), one bit over
    for (unsigned long k : {0ul, 1ul, 63ul, 64ul, 100000ul}) {
        mpz_set_ui(a, 0);
        mpz_setbit(a, k);
        EXPECT_EQ(qel::expr::log2_abs(a), static_cast<double>(k)) << k;
    }
    mpz_set_ui(a, 0);
    EXPECT_EQ(qel::expr::log2_abs(a), -INFINITY);
    mpz_clear(a);
}

// For each base, e0 is the largest exponent whose power has at most 2^32
// bits: the guard must allow base^e0 and refuse base^(e0 + 1). A bound by
// bit lengths (2 bits per factor 3) would refuse 3^e0 and most others.
TEST(ExprSizeEstimate, PowersAtTheBound) {
    const struct {
        const char* base;
        unsigned long e0;
    } cases[] = {
        {"3", 2709822657ul},         {"-7", 1529898219ul},
        {"5", 1849741732ul},         {"12", 1198050829ul},
        {"4294967297", 134217727ul}, {"170141183460469231731687303715884105727", 33818640ul},
    };
    mpz_t a;
    mpz_init(a);
    for (const auto& c : cases) {
        mpz_set_str(a, c.base, 10);
        const double below = reference_power_excess(a, c.e0);
        const double above = reference_power_excess(a, c.e0 + 1);
        ASSERT_LT(below, 0) << c.base; // the table itself
        ASSERT_GE(above, 0) << c.base;
        const double log2a = qel::expr::log2_abs(a);
        EXPECT_TRUE(fits(static_cast<double>(c.e0) * log2a)) << c.base << "^" << c.e0;
        EXPECT_NEAR(static_cast<double>(c.e0) * log2a - kMaxBits, below, 1e-5) << c.base;
        const std::string text = std::string("(") + c.base + ")^" + std::to_string(c.e0 + 1);
        const Evaluated refused = evaluate(text);
        EXPECT_EQ(refused.flag, 1) << text;
        EXPECT_STREQ(refused.message, kPow) << text;
    }
    mpz_clear(a);
}

// The estimate is an upper bound on log2 n!, above it by less than 0.01
// (plus the rounding of doubles), and 166057045 is the largest n whose n!
// has at most 2^32 bits.
TEST(ExprSizeEstimate, Factorials) {
    const unsigned long ns[] = {0,         1,         2,         3,          5,
                                10,        100,       1000,      12345,      1000000,
                                166057045, 166057046, 479001600, 2147483648, 4294967295};
    for (unsigned long n : ns) {
        const double ref = reference_log2_factorial(n);
        const double est = qel::expr::log2_factorial(n);
        const double rounding = 1e-14 * ref;
        EXPECT_GE(est, ref - rounding) << n;
        EXPECT_LT(est - ref, 0.01 + rounding) << n;
        EXPECT_EQ(fits(est), ref < kMaxBits) << n;
    }
    const Evaluated refused = evaluate("166057046!");
    EXPECT_EQ(refused.flag, 1);
    EXPECT_STREQ(refused.message, kFact);
}

// n# is below 2^(n / ln 2) for every n, and not far below: the first
// Chebyshev function theta(n) = ln n# stays within 3 sqrt(n) of n. Checked
// for every n up to a million by summing the logarithms of the primes of a
// sieve of the test's own.
TEST(ExprSizeEstimate, Primorials) {
    const unsigned limit = 1000000;
    std::vector<bool> composite(limit + 1, false);
    long double theta = 0; // ln n#
    for (unsigned n = 0; n <= limit; ++n) {
        if (n >= 2 && !composite[n]) {
            theta += std::log(static_cast<long double>(n));
            for (unsigned long k = 2ul * n; k <= limit; k += n) composite[k] = true;
        }
        const double est = qel::expr::log2_primorial(n);
        const double size = static_cast<double>(theta / std::log(2.0L));
        ASSERT_GE(est, size) << n;
        ASSERT_LE(est - size, 3 * std::sqrt(static_cast<double>(n)) / std::log(2.0)) << n;
    }
}

} // namespace
