// XINT addition, subtraction, multiplication and power.
//
// Every routine reads the operands' signs and digit counts before it writes
// the result, and writes result digit i only after digits i of both operands
// have been read, so the result may be either operand (or both) without a
// copy. A product that would fill more than 7 digit words, or whose result
// is an operand, is formed in a work array and only its normalised value is
// copied out, so the result may also be an operand and no word beyond the
// value is written.
#include "xint.h"
#include "xint_internal.h"

#include <array>
#include <utility>

namespace xint {

namespace {

// Schoolbook product of an NA-digit and an NB-digit magnitude, unrolled for
// each pair of lengths: every digit product a(i) b(j) (below 2^60) is added
// into a 64-bit column sum for position i + j, which collects at most 7 of
// them and stays below 2^63; one pass then carries the column sums into
// 30-bit digits. p receives NA + NB digits and must not overlap a or b.
template <int NA, int NB> int mul_fixed(const int32_t* a, const int32_t* b, int32_t* p) {
    uint64_t col[NA + NB - 1] = {};
#pragma GCC unroll 8
    for (int i = 0; i < NA; ++i)
#pragma GCC unroll 8
        for (int j = 0; j < NB; ++j)
            col[i + j] +=
                static_cast<uint64_t>(static_cast<uint32_t>(a[i])) * static_cast<uint32_t>(b[j]);
    uint64_t carry = 0;
#pragma GCC unroll 16
    for (int k = 0; k < NA + NB - 1; ++k) {
        carry += col[k];
        p[k] = static_cast<int32_t>(carry & MASK);
        carry >>= 30;
    }
    p[NA + NB - 1] = static_cast<int32_t>(carry);
    return normal_length(p, NA + NB);
}

using MulKernel = int (*)(const int32_t*, const int32_t*, int32_t*);

template <int NA, int... NB>
constexpr std::array<MulKernel, kDigits> kernel_row(std::integer_sequence<int, NB...>) {
    return {&mul_fixed<NA, NB + 1>...};
}
template <int... NA>
constexpr std::array<std::array<MulKernel, kDigits>, kDigits>
kernel_table(std::integer_sequence<int, NA...>) {
    return {kernel_row<NA + 1>(std::make_integer_sequence<int, kDigits>())...};
}
constexpr auto kMulKernels = kernel_table(std::make_integer_sequence<int, kDigits>());

// Any length outside the kernels' range (only in operands that break the
// normal form) takes the same schoolbook product as a plain loop.
int mul_any(const int32_t* a, int na, const int32_t* b, int nb, int32_t* p) {
    uint64_t col[2 * kLongDigits] = {};
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            col[i + j] +=
                static_cast<uint64_t>(static_cast<uint32_t>(a[i])) * static_cast<uint32_t>(b[j]);
    uint64_t carry = 0;
    for (int k = 0; k < na + nb; ++k) {
        carry += col[k];
        p[k] = static_cast<int32_t>(carry & MASK);
        carry >>= 30;
    }
    return normal_length(p, na + nb);
}

// c = |a| x |b| with the given sign (+1 or -1) on the length word.
void multiply(const int32_t* a, const int32_t* b, int32_t* c, int32_t sign) {
    static const int32_t kZero[2] = {1, 0};
    if (a[0] == 0) a = kZero; // a length word of 0 reads as zero
    if (b[0] == 0) b = kZero;
    const int na = ndigits(a), nb = ndigits(b);
    // A product of at most 7 digit words goes straight into a result that is
    // neither operand; the others through a work array.
    if (na + nb <= kDigits && c != a && c != b) {
        c[0] = sign * kMulKernels[na - 1][nb - 1](a + 1, b + 1, c + 1);
        return;
    }
    int32_t p[2 * kLongDigits + 1];
    const int n = na <= kDigits && nb <= kDigits
                      ? kMulKernels[na - 1][nb - 1](a + 1, b + 1, p + 1)
                      : mul_any(a + 1, na < kLongDigits ? na : kLongDigits, b + 1,
                                nb < kLongDigits ? nb : kLongDigits, p + 1);
    for (int i = 1; i <= n; ++i) c[i] = p[i];
    c[0] = sign * n;
}

} // namespace
} // namespace xint

using namespace xint;

void zadd(const int32_t* a, const int32_t* b, XINT c) {
    const bool sa = negative(a), sb = negative(b);
    const int na = ndigits(a), nb = ndigits(b);
    if (sa == sb) {
        const int n = add_mag(a + 1, na, b + 1, nb, c + 1);
        c[0] = sa ? -n : n;
        return;
    }
    const int cmp = compare_mag(a + 1, na, b + 1, nb);
    if (cmp == 0) {
        set_zero(c); // never negative zero
    } else if (cmp > 0) {
        const int n = sub_mag(a + 1, na, b + 1, nb, c + 1);
        c[0] = sa ? -n : n;
    } else {
        const int n = sub_mag(b + 1, nb, a + 1, na, c + 1);
        c[0] = sb ? -n : n;
    }
}

void zsub(const int32_t* a, const int32_t* b, XINT c) {
    const bool sa = negative(a), sb = negative(b);
    const int na = ndigits(a), nb = ndigits(b);
    if (sa != sb) {
        const int n = add_mag(a + 1, na, b + 1, nb, c + 1);
        c[0] = sa ? -n : n;
        return;
    }
    // Equal signs: equal magnitudes keep the sign, so (-5) - (-5) is -0.
    if (compare_mag(a + 1, na, b + 1, nb) >= 0) {
        const int n = sub_mag(a + 1, na, b + 1, nb, c + 1);
        c[0] = sa ? -n : n;
    } else {
        const int n = sub_mag(b + 1, nb, a + 1, na, c + 1);
        c[0] = sa ? n : -n;
    }
}

void xiAddP(const int32_t* a, const int32_t* b, XINT c) {
    c[0] = add_mag(a + 1, ndigits(a), b + 1, ndigits(b), c + 1);
}

void xiSubtractP(const int32_t* a, const int32_t* b, XINT c) {
    c[0] = sub_mag(a + 1, ndigits(a), b + 1, ndigits(b), c + 1);
}

void zmul(const int32_t* a, const int32_t* b, int32_t* c) {
    multiply(a, b, c, negative(a) != negative(b) ? -1 : 1);
}

void xiMultP(const int32_t* a, const int32_t* b, int32_t* c) {
    multiply(a, b, c, 1);
}

// Right-to-left square and multiply over the bits of e. The running power is
// not squared after the top bit: that square is never used, and it could
// exceed the capacity although the result fits.
void xiPower(const int32_t* base, uint32_t e, XINT result) {
    Wide r = {1, 1};
    if (e != 0) {
        Wide x;
        copy_number(base, x);
        for (;;) {
            if (e & 1) zmul(x, r, r);
            e >>= 1;
            if (e == 0) break;
            zmul(x, x, x);
        }
    }
    copy_number(r, result);
}
