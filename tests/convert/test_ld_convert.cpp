// Conversions to long double: the 128-bit path, GMP floats and integers, and
// the logarithms of integers.
#include "qel.h"
#include "ld_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

TEST(Strtold, ExactAndRoundedValues) {
    EXPECT_EQ(___strtold("2", nullptr), 2.0L);
    EXPECT_EQ(___strtold("-0.75", nullptr), -0.75L);
    // 0.1 at 128 bits and then at 64: significand 0xCCCCCCCCCCCCCCCD, 2^-4 binade
    EXPECT_EQ(ld_bits(___strtold("0.1", nullptr)), ld_bits(0xcccccccccccccccdp-67L));
    EXPECT_EQ(___strtold("1e5000", nullptr), __builtin_infl());
    EXPECT_EQ(___strtold("-1e5000", nullptr), -__builtin_infl());
    EXPECT_EQ(___strtold("1e-5000", nullptr), 0.0L);
}

// The value is rounded to 128 bits first: 1 + 2^-64 + 2^-130 becomes the
// midpoint 1 + 2^-64 there, which then goes to the even neighbour 1, where a
// single rounding would give 1 + 2^-63.
TEST(Strtold, RoundsTwiceByDefinition) {
    mpfr_t v;
    mpfr_init2(v, 200);
    mpfr_set_ui(v, 1, MPFR_RNDN);
    mpfr_add_d(v, v, 0x1p-64, MPFR_RNDN);
    mpfr_add_d(v, v, 0x1p-130, MPFR_RNDN);
    char* text = nullptr;
    mpfr_asprintf(&text, "%.140Rf", v); // the exact decimal value (130 fraction digits)
    EXPECT_EQ(___strtold(text, nullptr), 1.0L);
    EXPECT_EQ(std::strtold(text, nullptr), 1.0L + 0x1p-63L);
    mpfr_free_str(text);
    mpfr_clear(v);
}

TEST(Strtold, EndPointer) {
    const char* text = "abc";
    char* end = nullptr;
    EXPECT_EQ(___strtold(text, &end), 0.0L);
    EXPECT_FALSE(std::signbit(___strtold(text, &end)));
    EXPECT_EQ(end, text);
    const char* partial = "12.5xyz";
    EXPECT_EQ(___strtold(partial, &end), 12.5L);
    EXPECT_EQ(end, partial + 4);
}

TEST(MpfGetLd, GoesThroughTwentySixDigits) {
    mpf_t f;
    mpf_init2(f, 256);
    mpf_set_ui(f, 1);
    mpf_div_ui(f, f, 3);
    EXPECT_EQ(ld_bits(__mpf_get_ld(f)),
              ld_bits(___strtold("3.3333333333333333333333333e-01", nullptr)));
    mpf_set_si(f, -1024);
    EXPECT_EQ(__mpf_get_ld(f), -1024.0L);
    mpf_set_ui(f, 0);
    EXPECT_EQ(__mpf_get_ld(f), 0.0L);
    mpf_clear(f);
}

TEST(MpzGetLd, Values) {
    mpz_t z;
    mpz_init(z);
    // 2^64 + 1 is exact at 128 bits and a tie at 64: the even significand wins
    mpz_ui_pow_ui(z, 2, 64);
    mpz_add_ui(z, z, 1);
    EXPECT_EQ(__mpz_get_ld(z), 0x1p64L);
    mpz_set_si(z, -123456789);
    EXPECT_EQ(__mpz_get_ld(z), -123456789.0L);
    mpz_set_ui(z, 0);
    EXPECT_EQ(__mpz_get_ld(z), 0.0L);
    mpz_ui_pow_ui(z, 10, 5000);
    EXPECT_EQ(__mpz_get_ld(z), __builtin_infl());
    mpz_neg(z, z);
    EXPECT_EQ(__mpz_get_ld(z), -__builtin_infl());
    mpz_clear(z);
}

TEST(MpzLog10l, ExactCasesAndTruncatedMantissa) {
    mpz_t z, w;
    mpz_inits(z, w, nullptr);
    mpz_set_ui(z, 1);
    EXPECT_EQ(__mpz_log10l(z), 0.0L);
    mpz_set_ui(z, 1000);
    EXPECT_EQ(__mpz_log10l(z), 3.0L);
    // Only the first 23 digits count: changing the 24th and later changes nothing.
    mpz_set_str(z, "1234567890123456789012300000000000000000", 10);
    mpz_set_str(w, "1234567890123456789012399999999999999999", 10);
    EXPECT_EQ(ld_bits(__mpz_log10l(z)), ld_bits(__mpz_log10l(w)));
    EXPECT_NEAR(static_cast<double>(__mpz_log10l(z)), 39 + std::log10(1.2345678901234567890123),
                1e-12);
    mpz_ui_pow_ui(z, 7, 20000); // 16902 digits
    EXPECT_NEAR(static_cast<double>(__mpz_log10l(z)), 20000 * std::log10(7.0), 1e-9);
    mpz_clears(z, w, nullptr);
}

// log10 of the mantissa d1.d2...dk built from the first k digits of z,
// plus the exponent, computed here the way the function is defined.
long double log10_from_digits(const std::string& digits, size_t k) {
    std::string mantissa = digits.substr(0, 1) + ".";
    mantissa += digits.substr(1, k - 1);
    return __LOG10L(___strtold(mantissa.c_str(), nullptr)) +
           static_cast<long double>(digits.size() - 1);
}

// Exactly 23 digits count. For the first number, 22 digits give another
// mantissa and here another last bit of the result (0x4003FA43EB6FAA963B7A
// with 23 on the machine the rule was checked on); the expected bits come
// from the same x87 computation on the 23-digit mantissa in this process,
// not from a pinned pattern, since fyl2x's last bit depends on the processor.
TEST(MpzLog10l, TheMantissaKeepsExactly23Digits) {
    mpz_t z;
    mpz_init(z);
    for (const char* text : {"19193929825572126567058150021501", "12345678901234567890123",
                             "99999999999999999999999999", "10000000000000000000009999",
                             "31415926535897932384626433832795028841971"}) {
        mpz_set_str(z, text, 10);
        const std::string digits(text);
        const long double got = __mpz_log10l(z);
        const long double expected = log10_from_digits(digits, std::min<size_t>(23, digits.size()));
        char a[23], b[23];
        EXPECT_EQ(ld_bits(got), ld_bits(expected))
            << text << ": " << szLDtoHex(a, got) << " instead of " << szLDtoHex(b, expected);
    }
    // The 22-digit mantissa of the first number is another long double, so a
    // rule of 22 digits can be seen on every processor where the logarithm
    // separates them, as it does where the rule was checked.
    const std::string first = "19193929825572126567058150021501";
    EXPECT_NE(___strtold("1.919392982557212656705", nullptr),
              ___strtold("1.9193929825572126567058", nullptr));
    if (ld_bits(log10_from_digits(first, 22)) == ld_bits(log10_from_digits(first, 23)))
        std::printf("note: on this processor 22 and 23 digits give the same last bit\n");
    mpz_clear(z);
}

TEST(MpzLogl, IsTheDecimalLogarithmTimesLn10) {
    const long double ln10 = 0x935d8dddaaa8ac17p-62L;
    EXPECT_EQ(ln10, 2.302585092994045684L);
    mpz_t z;
    mpz_init(z);
    for (const char* text : {"2", "10", "99999999999", "31415926535897932384626433832795"}) {
        mpz_set_str(z, text, 10);
        EXPECT_EQ(ld_bits(__mpz_logl(z)), ld_bits(__mpz_log10l(z) * ln10)) << text;
        EXPECT_NEAR(static_cast<double>(__mpz_logl(z)), std::log(std::stod(text)), 1e-12);
    }
    mpz_clear(z);
}

TEST(MpzLog10lDeathTest, NonPositiveIsAFatalExit) {
    mpz_t z;
    mpz_init(z);
    EXPECT_EXIT(__mpz_log10l(z), testing::ExitedWithCode(1),
                "\n ERROR: Domain error in __mpz_log10l.\n\n");
    mpz_set_si(z, -5);
    EXPECT_EXIT(__mpz_log10l(z), testing::ExitedWithCode(1), "Domain error in __mpz_log10l");
    EXPECT_EXIT(__mpz_logl(z), testing::ExitedWithCode(1), "Domain error in __mpz_log10l");
    mpz_clear(z);
}

} // namespace
