// szMPFRtoE, the report's text of a binary value: the layout of C's %e, and
// digits correctly rounded from the exact value, against an exact integer
// rounding (tests/support/exact_decimal.h) at the report's precisions, at
// binary exponents on and beside multiples of 64, at exact ties and at the
// ends of the exponent range.
#include "exact_decimal.h"
#include "qel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The fraction digits of the report's (MPFR) lines at p bits.
int report_digits(int p) {
    return static_cast<int>(std::floor(p * std::log(2.0) / std::log(10.0))) - 1;
}

// The text in a buffer of exactly the documented size, digits + 32 bytes,
// followed by guard bytes that must survive.
std::string text_of(mpfr_srcptr x, int digits) {
    const size_t size = static_cast<size_t>(digits < 0 ? 0 : digits) + 32;
    std::vector<char> buffer(size + 16, '#');
    EXPECT_EQ(szMPFRtoE(buffer.data(), x, digits), buffer.data());
    for (size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "overrun";
    return buffer.data();
}

std::string text_of(const char* decimal, int p, int digits) {
    mpfr_t x;
    mpfr_init2(x, p);
    mpfr_set_str(x, decimal, 10, MPFR_RNDN);
    const std::string text = text_of(x, digits);
    mpfr_clear(x);
    return text;
}

TEST(MpfrText, LayoutAndSpecialValues) {
    const struct {
        const char* x;
        int p, digits;
        const char* text;
    } cases[] = {
        {"1000", 32, 8, "1.00000000e+03"},
        {"-7", 32, 8, "-7.00000000e+00"},
        {"1000", 32, 0, "1e+03"},
        {"1000", 32, -3, "1e+03"},
        {"0", 128, 5, "0.00000e+00"},
        {"-0", 128, 5, "0.00000e+00"}, // no sign on a zero
        {"nan", 64, 5, "nan"},
        {"-nan", 64, 5, "nan"},
        {"inf", 64, 5, "inf"},
        {"-inf", 64, 5, "-inf"},
        {"1e-5", 64, 3, "1.000e-05"},
        {"1e-1000", 64, 3, "1.000e-1000"},
        {"-2.5e+123456789", 40, 11, "-2.50000000000e+123456789"},
        {"3e-123456789", 40, 11, "3.00000000000e-123456789"},
        // the report's own examples: 1e-19 at 128 bits lies below 10^-19 by
        // less than half a unit of the 38th digit
        {"1e-19", 128, 37, "1.0000000000000000000000000000000000000e-19"},
        {"1e-19", 64, 18, "1.000000000000000000e-19"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(c.x, c.p, c.digits), c.text) << c.x << " at " << c.p << " bits";
}

// An exact half goes to the even neighbour: 1234567885 and 1234567895 need
// 31 bits and have ten digits, the report keeps nine at 32 bits.
TEST(MpfrText, ExactHalvesGoToEven) {
    EXPECT_EQ(text_of("1234567885", 32, 8), "1.23456788e+09");
    EXPECT_EQ(text_of("1234567895", 32, 8), "1.23456790e+09");
    EXPECT_EQ(text_of("-0.125", 32, 1), "-1.2e-01");
    EXPECT_EQ(text_of("0.375", 32, 1), "3.8e-01");
    EXPECT_EQ(text_of("9.5", 32, 0), "1e+01");
}

// Random p-bit values at the precisions where the old output erred most,
// with binary exponents spread over a few thousand and gathered at and
// beside the multiples of 64, at the report's digit count and at others.
TEST(MpfrText, RandomValuesAreCorrectlyRounded) {
    std::mt19937_64 g(2026);
    const int precisions[] = {32,  53,  64,  65,  66,  100, 127, 128,
                              129, 200, 256, 257, 258, 259, 319, 320};
    gmp_randstate_t state;
    gmp_randinit_mt(state);
    gmp_randseed_ui(state, 17);
    mpz_t m;
    mpz_init(m);
    for (int p : precisions) {
        mpfr_t x;
        mpfr_init2(x, p);
        for (int i = 0; i < 600; ++i) {
            mpz_urandomb(m, state, static_cast<mp_bitcnt_t>(p));
            mpz_setbit(m, static_cast<mp_bitcnt_t>(p - 1));
            long exponent; // of the value's top bit
            if (i % 3 == 0) {
                exponent = static_cast<long>(g() % 4001) - 2000;
            } else {
                exponent = 64 * (static_cast<long>(g() % 41) - 20) + static_cast<long>(g() % 3) - 1;
            }
            mpfr_set_z_2exp(x, m, exponent - (p - 1), MPFR_RNDN);
            if (g() & 1) mpfr_neg(x, x, MPFR_RNDN);
            const int digits = (i % 5 == 4) ? static_cast<int>(g() % 120) : report_digits(p);
            ASSERT_EQ(text_of(x, digits), exact_e_form(x, digits))
                << "p = " << p << ", 2^" << exponent << ", digits " << digits;
        }
        mpfr_clear(x);
    }
    mpz_clear(m);
    gmp_randclear(state);
}

// Near a half unit of the last digit: a value a few units of the p-th bit
// from a decimal midpoint, where a truncating or once-rounding output errs.
TEST(MpfrText, ValuesBesideDecimalMidpoints) {
    std::mt19937_64 g(64);
    mpfr_t mid, x;
    mpfr_init2(mid, 2000);
    for (int p : {64, 65, 66, 127, 128, 129, 256, 257, 258, 259, 319, 320}) {
        mpfr_init2(x, p);
        const int digits = report_digits(p);
        for (int i = 0; i < 200; ++i) {
            // a random (digits + 2)-digit decimal ending in 5, at 10^-30..10^30
            std::string text = std::to_string(1 + g() % 9) + ".";
            for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + g() % 10);
            text += "5e" + std::to_string(static_cast<int>(g() % 61) - 30);
            mpfr_set_str(mid, text.c_str(), 10, MPFR_RNDN);
            mpfr_set(x, mid, MPFR_RNDN);
            for (int step = 0; step < static_cast<int>(g() % 4); ++step)
                (g() & 1) ? mpfr_nextabove(x) : mpfr_nextbelow(x);
            ASSERT_EQ(text_of(x, digits), exact_e_form(x, digits)) << text << " at " << p;
        }
        mpfr_clear(x);
    }
    mpfr_clear(mid);
}

// Exponents at the ends of MPFR's widest range print in full, within the
// documented buffer (19 exponent digits).
TEST(MpfrText, WidestExponentRange) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t x;
    mpfr_init2(x, 320);
    mpfr_set_ui_2exp(x, 1, mpfr_get_emax_max() - 1, MPFR_RNDN);
    const std::string big = text_of(x, 95);
    mpfr_set_ui_2exp(x, 1, mpfr_get_emin_min(), MPFR_RNDN);
    mpfr_neg(x, x, MPFR_RNDN);
    const std::string tiny = text_of(x, 95);
    mpfr_clear(x);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    // 2^(2^62 - 2) = 10^(1388255822130839282.6...)
    EXPECT_EQ(big.substr(big.find('e')), "e+1388255822130839282") << big;
    EXPECT_EQ(big.size(), 1 + 1 + 95 + 21u);
    EXPECT_EQ(tiny.substr(0, 1), "-");
    EXPECT_EQ(tiny.substr(tiny.find('e')), "e-1388255822130839283") << tiny;
}

} // namespace
