// Text forms of long doubles and 64-bit integers: exact texts at the group
// boundaries, the format rules of __szLD, its exactness over the whole
// long-double range and agreement with the C library and MPFR on random
// values.
#include "exact_decimal.h"
#include "ld_bits.h"
#include "qel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A buffer of the documented size followed by guard bytes that must survive.
struct Guarded {
    static constexpr char kGuard = '#';
    std::vector<char> bytes;
    size_t size;
    explicit Guarded(size_t n) : bytes(n + 16, 'x'), size(n) {
        std::fill(bytes.begin() + static_cast<long>(n), bytes.end(), kGuard);
    }
    char* data() { return bytes.data(); }
    bool guard_intact() const {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
};

std::string szLL(int64_t v) {
    Guarded b(21);
    EXPECT_EQ(__szLL(b.data(), v), b.data());
    EXPECT_TRUE(b.guard_intact()) << v;
    return b.data();
}

std::string szULL(uint64_t v) {
    Guarded b(21);
    EXPECT_EQ(__szULL(b.data(), v), b.data());
    EXPECT_TRUE(b.guard_intact()) << v;
    return b.data();
}

std::string szLD(long double x, const char* format) {
    std::vector<char> b(20000, 'x'); // enough for every text below
    EXPECT_EQ(__szLD(b.data(), x, format), b.data());
    return b.data();
}

// The exact value of x as an MPFR number (64 bits hold every long double).
struct ExactLd {
    mpfr_t v;
    explicit ExactLd(long double x) {
        mpfr_init2(v, 64);
        mpfr_set_ld(v, x, MPFR_RNDN);
    }
    ~ExactLd() { mpfr_clear(v); }
};

std::string mpfr_text(const char* format, long double x) {
    ExactLd e(x);
    char* s = nullptr;
    mpfr_asprintf(&s, format, e.v);
    std::string r(s);
    mpfr_free_str(s);
    return r;
}

// x rounded to `digits` fraction digits with halves away from zero, from the
// exact value: the sign, then floor(|x| 10^digits + 1/2) in decimal with the
// point put back ("-0" when a negative x rounds to zero, as GMP's
// fixed-point output writes it). 70000 bits hold every step exactly.
std::string rounded_fixed(long double x, int digits) {
    mpfr_t a;
    mpfr_init2(a, 70000);
    mpfr_set_ld(a, x, MPFR_RNDN);
    const bool negative = mpfr_signbit(a) && !mpfr_zero_p(a);
    mpfr_abs(a, a, MPFR_RNDN);
    for (int i = 0; i < digits; ++i) mpfr_mul_ui(a, a, 10, MPFR_RNDN);
    mpfr_add_d(a, a, 0.5, MPFR_RNDN);
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, a, MPFR_RNDD);
    char* s = mpz_get_str(nullptr, 10, z);
    std::string whole(s);
    void (*gmp_free)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &gmp_free);
    gmp_free(s, std::strlen(s) + 1);
    mpz_clear(z);
    mpfr_clear(a);
    const size_t fraction = static_cast<size_t>(digits);
    if (whole.size() <= fraction) whole.insert(0, fraction + 1 - whole.size(), '0');
    std::string text(negative ? "-" : "");
    text.append(whole, 0, whole.size() - fraction);
    if (fraction > 0) {
        text.push_back('.');
        text.append(whole, whole.size() - fraction, fraction);
    }
    return text;
}

std::string rounded_whole(long double x) {
    return rounded_fixed(x, 0);
}

TEST(LdText, HexImage) {
    struct Case {
        long double x;
        const char* text;
    } cases[] = {
        {1.0L, "0x3FFF8000000000000000"},
        {-2.0L, "0xC0008000000000000000"},
        {0.0L, "0x00000000000000000000"},
        {-0.0L, "0x80000000000000000000"},
        {0x1p64L - 1, "0x403EFFFFFFFFFFFFFFFF"},
        {LDBL_MAX, "0x7FFEFFFFFFFFFFFFFFFF"},
        {LDBL_MIN, "0x00018000000000000000"},
        {LDBL_TRUE_MIN, "0x00000000000000000001"},
        {-__builtin_infl(), "0xFFFF8000000000000000"},
        {__builtin_nanl(""), "0x7FFFC000000000000000"},
    };
    for (const auto& c : cases) {
        Guarded b(23);
        EXPECT_EQ(szLDtoHex(b.data(), c.x), b.data());
        EXPECT_STREQ(b.data(), c.text);
        EXPECT_TRUE(b.guard_intact()) << c.text;
    }
}

TEST(LdText, SignedDecimalAtGroupBoundaries) {
    struct Case {
        int64_t v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-1, "-1"},
        {7, "7"},
        {999999999, "999999999"},
        {1000000000, "1000000000"},
        {-1000000000, "-1000000000"},
        {1000000001, "1000000001"},
        {1000000000000000001, "1000000000000000001"},
        {999999999999999999, "999999999999999999"},
        {1000000000000000000, "1000000000000000000"},
        {-999999999999999999, "-999999999999999999"},
        {1000000000000000000 + 999999999, "1000000000999999999"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
        {INT64_MIN + 1, "-9223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(szLL(c.v), c.text);
}

TEST(LdText, UnsignedDecimalAtGroupBoundaries) {
    struct Case {
        uint64_t v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999999999, "999999999"},
        {1000000000, "1000000000"},
        {UINT64_C(999999999999999999), "999999999999999999"},
        {UINT64_C(1000000000000000000), "1000000000000000000"},
        {UINT64_C(10000000000000000000), "10000000000000000000"},
        {UINT64_C(10000000000000000001), "10000000000000000001"},
        {UINT64_C(9223372036854775808), "9223372036854775808"},
        {UINT64_MAX, "18446744073709551615"},
    };
    for (const auto& c : cases) EXPECT_EQ(szULL(c.v), c.text);
}

TEST(LdText, DecimalFormsOverwriteTheBuffer) {
    char b[32];
    std::strcpy(b, "garbage text here");
    EXPECT_STREQ(__szLL(b, 0), "0");
    std::strcpy(b, "garbage text here");
    EXPECT_STREQ(__szLL(b, -42), "-42");
    std::strcpy(b, "garbage text here");
    EXPECT_STREQ(__szULL(b, 12345), "12345");
}

// Random values of every length against the C library's conversion.
TEST(LdText, DecimalFormsAgreeWithTheCLibrary) {
    std::mt19937_64 g(20240603);
    char expected[32];
    for (int i = 0; i < 200000; ++i) {
        const uint64_t u = g() >> (g() % 64);
        std::snprintf(expected, sizeof expected, "%" PRIu64, u);
        ASSERT_EQ(szULL(u), expected);
        const int64_t s = static_cast<int64_t>(g()) >> (g() % 64);
        std::snprintf(expected, sizeof expected, "%" PRId64, s);
        ASSERT_EQ(szLL(s), expected);
    }
}

TEST(LdText, FormatsWithoutALongConversionUseTheDefault) {
    const std::string expected = "1.5000000000000000000e+00";
    for (const char* format :
         {static_cast<const char*>(nullptr), "", "%d", "%.3f", "no percent", "l%.3f", "%.19Le"})
        EXPECT_EQ(szLD(1.5L, format), expected) << (format ? format : "(null)");
}

// A value written by __szLD with a format, and the text it must give.
struct FormatCase {
    const char* format;
    long double x;
    const char* text;
};

template <size_t N> void expect_formats(const FormatCase (&cases)[N]) {
    for (const auto& c : cases) EXPECT_EQ(szLD(c.x, c.format), c.text) << c.format;
}

TEST(LdText, TheLongModifierBecomesTheFloatModifier) {
    const FormatCase cases[] = {
        {"%.0Lf", 1234.0L, "1234"},
        {"%.0Lf", -1234.0L, "-1234"},
        {"%.12le", 0.1L, "1.000000000000e-01"},
        {"%.3Lf", 2.0L, "2.000"},
        {"x=%.2Lf;", 1.5L, "x=1.50;"},
        {"L%.2lf", 1.5L, "L1.50"}, // only what follows the first % counts
        {"%10.2Lf|", -1.5L, "     -1.50|"},
        {"%Le", 0.0L, "0.000000e+00"},
        {"%Lg", 1e-5L, "1e-05"},
    };
    expect_formats(cases);
}

TEST(LdText, TheCallersFormatIsNotChanged) {
    char format[] = "%.3Lf";
    char b[64];
    EXPECT_STREQ(__szLD(b, 0.25L, format), "0.250");
    EXPECT_STREQ(format, "%.3Lf");
}

// The digits dropped are rounded from the exact value, halves away from
// zero; a negative value that rounds to zero keeps its minus sign, -0 itself
// has none.
TEST(LdText, RoundingOfDroppedDigits) {
    const FormatCase cases[] = {
        {"%.0Lf", 0.5L, "1"},
        {"%.0Lf", 1.5L, "2"},
        {"%.0Lf", 2.5L, "3"},
        {"%.0Lf", -2.5L, "-3"},
        {"%.0Lf", 0.49L, "0"},
        {"%.0Lf", -0.3L, "-0"},
        {"%.0Lf", -0.0L, "0"},
        {"%.0Lf", 9.5L, "10"},
        {"%.2Lf", 0.125L, "0.13"},
        {"%.2Lf", 0.375L, "0.38"},
        {"%.1Le", 1.25L, "1.3e+00"},
        // 2^62 + 1/2 needs all 64 bits: a tie between two 19-digit integers
        {"%.0Lf", 0x1p62L + 0.5L, "4611686018427387905"},
        // just below a half: the digits must not first round to the half
        {"%.0Lf", 0.4999L, "0"},
        {"%.0Lf", -0.4999L, "-0"},
        {"%.2Lf", 0.1249999L, "0.12"},
        {"%.2Lf", 0.994999L, "0.99"},
        {"%.0Lf", 834000.4999L, "834000"},
        {"%.3Lf", 0.0004999L, "0.000"},
        {"%8.1Lf|", -0.04999L, "    -0.0|"},
        {"%.0Lf", 0.5L - 0x1p-64L, "0"},
    };
    expect_formats(cases);
}

TEST(LdText, NonFiniteValuesWriteTheirNames) {
    const long double inf = __builtin_infl();
    for (const char* format : {"%.0Lf", "%20.5Lf", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(szLD(inf, format), "inf");
        EXPECT_EQ(szLD(-inf, format), "-inf");
        EXPECT_EQ(szLD(__builtin_nanl(""), format), "nan");
        EXPECT_EQ(szLD(-__builtin_nanl(""), format), "nan");
        EXPECT_EQ(szLD(ld_from_bits(1, 0x7FFF), format), "nan"); // signalling NaN
    }
}

TEST(LdText, WholeNumbersNeedingEveryBit) {
    EXPECT_EQ(szLD(0x1p64L - 1, "%.0Lf"), "18446744073709551615");
    EXPECT_EQ(szLD(-(0x1p64L - 1), "%.0Lf"), "-18446744073709551615");
    EXPECT_EQ(szLD(0x1p64L, "%.0Lf"), "18446744073709551616");
    EXPECT_EQ(szLD(123456789012345678.0L, "%.0Lf"), "123456789012345678");
}

// Beyond about 10^40 a float of the value's own width would print zeros in
// place of the lower digits; every digit must be the exact one.
TEST(LdText, LargeValuesPrintEveryDigit) {
    const long double near_1e4000 = 1e4000L;
    const std::string text = szLD(near_1e4000, "%.0Lf");
    ASSERT_EQ(text.size(), 4000u);
    EXPECT_EQ(text.substr(0, 60), "999999999999999999996546387309962378493249258350695763130150");
    EXPECT_EQ(text, rounded_whole(near_1e4000));

    const std::string largest = szLD(LDBL_MAX, "%.0Lf");
    EXPECT_EQ(largest.size(), 4933u);
    EXPECT_EQ(largest, rounded_whole(LDBL_MAX));
    EXPECT_EQ(szLD(-LDBL_MAX, "%.0Lf").size(), 4934u); // the documented 4935 bytes with NUL
    EXPECT_EQ(szLD(-LDBL_MAX, "%.19Le"), "-1.1897314953572317650e+4932");
    EXPECT_EQ(szLD(-LDBL_MIN, nullptr), "-3.3621031431120935063e-4932");
}

// The smallest subnormal 2^-16445 has 16445 fraction digits, all exact.
TEST(LdText, TinyValuesPrintEveryDigit) {
    const std::string text = szLD(LDBL_TRUE_MIN, "%.16445Lf");
    EXPECT_EQ(text, mpfr_text("%.16445Rf", LDBL_TRUE_MIN));
    EXPECT_EQ(text.substr(text.size() - 5), "03125");
    EXPECT_EQ(szLD(LDBL_TRUE_MIN, "%.30Le"), mpfr_text("%.30Re", LDBL_TRUE_MIN));
}

// Random values over the whole range, subnormals included: fixed-point
// output against the exact rounding with halves away from zero (a value
// m 2^-31 with m odd is a tie at 30 fraction digits), exponent output
// against MPFR, for which a random 64-bit significand is practically never
// an exact half at the 26th or 20th significant digit.
TEST(LdText, RandomValuesPrintExactly) {
    std::mt19937_64 g(4933);
    for (int i = 0; i < 3000; ++i) {
        const long double x = random_ld(g);
        char hex[23];
        ASSERT_EQ(szLD(x, "%.0Lf"), rounded_whole(x)) << szLDtoHex(hex, x);
        ASSERT_EQ(szLD(x, "%.25Le"), mpfr_text("%.25Re", x));
        ASSERT_EQ(szLD(x, nullptr), mpfr_text("%.19Re", x));
    }
    // values of moderate size, where fixed-point output has integer and
    // fraction digits together
    for (int i = 0; i < 3000; ++i) {
        const long double x =
            std::ldexp(static_cast<long double>(g()), static_cast<int>(g() % 200) - 130);
        ASSERT_EQ(szLD(x, "%.0Lf"), rounded_whole(x));
        ASSERT_EQ(szLD(x, "%.30Lf"), rounded_fixed(x, 30));
    }
}

// Values just below, at and just above a half unit of the last printed
// digit, at many magnitudes and precisions, against the exact rounding.
TEST(LdText, FixedPointRoundsNearHalvesOnce) {
    std::mt19937_64 g(5);
    for (int digits = 0; digits <= 6; ++digits) {
        char format[16];
        std::snprintf(format, sizeof format, "%%.%dLf", digits);
        const long double unit = std::pow(10.0L, -digits);
        for (int i = 0; i < 4000; ++i) {
            const int magnitude = static_cast<int>(g() % 12) - 4;
            const long double base = std::floor(static_cast<long double>(g() % 1000) *
                                                std::pow(10.0L, magnitude) / unit);
            const long double step = std::ldexp(static_cast<long double>(g() % 1000 + 1),
                                                -static_cast<int>(g() % 50) - 11);
            const long double offset = (g() % 3 == 0) ? 0 : (g() & 1) ? step : -step;
            long double x = (base + 0.5L + offset) * unit;
            if (g() & 1) x = -x;
            ASSERT_EQ(szLD(x, format), rounded_fixed(x, digits)) << format;
        }
    }
}

// Exponent and general conversions round the exact value once, halves away
// from zero; the choice of the general style follows the rounded exponent.
TEST(LdText, ExponentAndGeneralFormsRoundTheExactValue) {
    const FormatCase cases[] = {
        {"%.18Le", 1e-19L, "1.000000000000000000e-19"}, // was 9.999999999999999999e-20
        {"%.18Lg", 1e-19L, "1e-19"},
        {"%#.18Lg", -0.1L, "-0.100000000000000000"},
        {"%+.3Le", 1e-19L, "+1.000e-19"},
        {"%12.3LE|", -1e-19L, "  -1.000E-19|"},
        {"%Le", 1.0L / 3, "3.333333e-01"},
        {"%.0Le", 2.5L, "3e+00"},
        {"%.0Le", -2.5L, "-3e+00"},
        {"%.1Le", 0.125L, "1.3e-01"},
        {"%.2Lg", 0.125L, "0.13"},
        // an exact tie between two 19-digit texts (C's printf gives ...788)
        {"%.18Le", 12345678901234567885.0L, "1.234567890123456789e+19"},
        {"%.18Le", 12345678901234567875.0L, "1.234567890123456788e+19"},
        {"%.7Le", 0x3p-11L, "1.4648438e-03"},       // 0.00146484375
        {"%.12Le", 0x1p-20L, "9.536743164063e-07"}, // 9.5367431640625e-07
        {"%.12Le", -0x1p-20L, "-9.536743164063e-07"},
        {"%.3Lg", 999.9L, "1e+03"},
        {"%.3Lg", 0.00009999L, "0.0001"},
        {"%#.3Lg", 0.5L, "0.500"},
        {"%.30Lg", 0.1L, "0.100000000000000000001355252716"},
    };
    expect_formats(cases);
}

// Every binary exponent k 64 - 1, k 64 and k 64 + 1 of the long-double range
// (x = 1.f 2^E, subnormals included), with random and extreme significands,
// both signs: the C library's output is correctly rounded (to even on an
// exact tie, where __szLD goes away from zero: then the texts must be the
// two exact roundings of the tie).
TEST(LdText, ExponentFormsAtTheMultiplesOf64AgreeWithTheCLibrary) {
    std::mt19937_64 g(64);
    const char* const formats[] = {"%.18Le", "%.18Lg", "%.30LE", "%.0Le"};
    char ours[128], theirs[128];
    long compared = 0;
    for (int k = -257; k <= 256; ++k) {
        for (int E = 64 * k - 1; E <= 64 * k + 1; ++E) {
            if (E < -16445 || E > 16383) continue;
            const uint64_t significands[] = {g() | UINT64_C(1) << 63, g() | UINT64_C(1) << 63,
                                             ~UINT64_C(0), UINT64_C(1) << 63 | 1};
            for (uint64_t m : significands) {
                for (int sign : {1, -1}) {
                    const long double x = sign * std::ldexp(static_cast<long double>(m), E - 63);
                    if (x == 0) continue;
                    for (const char* format : formats) {
                        __szLD(ours, x, format);
                        std::snprintf(theirs, sizeof theirs, format, x);
                        ++compared;
                        if (std::strcmp(ours, theirs) == 0) continue;
                        // only an exact tie may differ, and only in %e
                        char hex[23];
                        ASSERT_EQ(format[std::strlen(format) - 1] | 0x20, 'e')
                            << format << " " << szLDtoHex(hex, x) << ": " << ours << " vs "
                            << theirs;
                        const int digits = std::atoi(format + 2);
                        ExactLd e(x);
                        std::string away = exact_e_form(e.v, digits, Ties::AwayFromZero);
                        std::string even = exact_e_form(e.v, digits, Ties::ToEven);
                        if (format[std::strlen(format) - 1] == 'E')
                            for (auto* t : {&away, &even})
                                for (auto& c : *t) c = static_cast<char>(std::toupper(c));
                        ASSERT_NE(away, even) << "not a tie: " << szLDtoHex(hex, x) << " " << format
                                              << ": " << ours << " vs " << theirs;
                        ASSERT_EQ(ours, away);
                        ASSERT_EQ(theirs, even);
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 48000);
}

} // namespace
