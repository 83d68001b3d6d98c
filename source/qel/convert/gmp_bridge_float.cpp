// Long doubles into GMP floats: exactly from the bit fields, or quickly
// through double.
#include "qel.h"
#include "qel_internal.h"

#include <cfloat>
#include <cstring>

// value = significand * 2^(e - 63), with e the exponent field minus the bias
// (the smallest normal exponent for zero and the subnormals, whose integer
// bit is clear). The significand takes at most 64 bits and the scaling by a
// power of two only moves GMP's limb exponent, so the result is exact in any
// GMP float: the smallest one carries more than 64 bits.
void __mpf_set_ld(mpf_ptr f, long double x) {
    uint64_t significand;
    uint16_t sign_exponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, sizeof sign_exponent);
    int e = sign_exponent & 0x7FFF;
    if (e == 0x7FFF) qel::fatal_exit("\n ERROR: Non-finite argument in __mpf_set_ld.\n\n");
    if (e == 0) e = 1;
    e -= 16383;

    // Two 32-bit halves, so that the steps hold for 32-bit limbs as well.
    mpf_set_ui(f, static_cast<unsigned long>(significand >> 32));
    mpf_mul_2exp(f, f, 32);
    mpf_add_ui(f, f, static_cast<unsigned long>(significand & 0xFFFFFFFFu));
    const long shift = static_cast<long>(e) - 63;
    if (shift > 0)
        mpf_mul_2exp(f, f, static_cast<mp_bitcnt_t>(shift));
    else if (shift < 0)
        mpf_div_2exp(f, f, static_cast<mp_bitcnt_t>(-shift));
    if (sign_exponent & 0x8000) mpf_neg(f, f);
}

// Values beyond the range of double (infinities included) become its ends;
// a NaN has no GMP float.
void __mpf_set_ld2(mpf_ptr f, long double x) {
    if (x != x) qel::fatal_exit("\n ERROR: Non-finite argument in __mpf_set_ld2.\n\n");
    if (x > DBL_MAX) x = DBL_MAX;
    if (x < -DBL_MAX) x = -DBL_MAX;
    mpf_set_d(f, static_cast<double>(x));
}
