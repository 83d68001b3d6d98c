// Text, GMP floats and GMP integers to long double. Every path goes through
// ___strtold, which rounds the decimal text to 128 bits and then to the
// 64-bit significand; that double rounding is the conversion's definition.
#include "qel.h"
#include "qel_internal.h"

#include <cstdlib>
#include <cstring>

using namespace qel;

long double ___strtold(const char* text, char** end) {
    Mpfr t(128);
    mpfr_strtofr(t, text, end, 10, MPFR_RNDN);
    return mpfr_get_ld(t, MPFR_RNDN);
}

// Shared scratch of __mpf_get_ld: "%.25Fe" writes at most 41 characters.
static char sz[64];

long double __mpf_get_ld(mpf_srcptr f) {
    gmp_snprintf(sz, sizeof sz, "%.25Fe", f);
    return ___strtold(sz, nullptr);
}

long double __mpz_get_ld(mpz_srcptr z) {
    const size_t size = mpz_sizeinbase(z, 10) + 2; // digits, sign, NUL
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr) fatal_exit("\n ERROR: Out of memory in __mpz_get_ld.\n\n");
    mpz_get_str(buffer, 10, z);
    const long double value = ___strtold(buffer, nullptr);
    std::free(buffer);
    return value;
}

// log10 z = log10 m + (n - 1) with m = d1.d2...d23 from the first 23 of the
// n decimal digits of z (the rest are dropped, not rounded).
long double __mpz_log10l(mpz_srcptr z) {
    if (mpz_sgn(z) <= 0) fatal_exit("\n ERROR: Domain error in __mpz_log10l.\n\n");
    char* digits = nullptr;
    const int n = gmp_asprintf(&digits, "%Zd", z);
    char mantissa[25];
    mantissa[0] = digits[0];
    mantissa[1] = '.';
    int k = 2;
    for (int i = 1; i < n && i < 23; ++i) mantissa[k++] = digits[i];
    mantissa[k] = '\0';
    const long double m = ___strtold(mantissa, nullptr);
    const long double exponent = static_cast<long double>(n - 1);
    const long double result = __LOG10L(m) + exponent;

    void (*gmp_free)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &gmp_free);
    gmp_free(digits, std::strlen(digits) + 1);
    return result;
}

// ln 10 rounded to long double (0x935d8dddaaa8ac17 * 2^-62).
static constexpr long double kLn10 = 0x935d8dddaaa8ac17p-62L;

long double __mpz_logl(mpz_srcptr z) {
    return __mpz_log10l(z) * kLn10;
}
