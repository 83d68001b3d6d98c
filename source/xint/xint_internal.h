// Internal helpers shared by the XINT sources; not installed.
//
// Digit arithmetic works on magnitudes: a pointer to digit 1 and a digit
// count. Sums of two digits and a carry stay below 2^31; products of two
// digits (below 2^60) plus a word and a carry are formed in 64-bit unsigned
// arithmetic, which gives the same low digit and carry as splitting the
// digits into 15-bit halves, in one multiplication instead of four.
#ifndef XINT_INTERNAL_H
#define XINT_INTERNAL_H

#include "xint.h"

#include <cstdint>

namespace xint {

constexpr int32_t RADIX = 1 << 30;
constexpr int32_t MASK = RADIX - 1;
constexpr int kDigits = 7;      // capacity of an XINT
constexpr int kLongDigits = 15; // capacity of a double-length work array

// Double-length work array: length word and 15 digits.
using Wide = int32_t[16];

// Digit count and sign of a number as it stands (length word below 0 is
// negative, anything else positive).
inline int ndigits(const int32_t* z) {
    return z[0] < 0 ? -z[0] : z[0];
}
inline bool negative(const int32_t* z) {
    return z[0] < 0;
}

// Lowers a digit count while it exceeds 1 and the top digit is zero.
inline int normal_length(const int32_t* d, int n) {
    while (n > 1 && d[n - 1] == 0) --n;
    return n;
}

// Compares magnitudes of digit counts na, nb (normal form): 1, 0 or -1.
inline int compare_mag(const int32_t* a, int na, const int32_t* b, int nb) {
    if (na != nb) return na > nb ? 1 : -1;
    for (int i = na - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    return 0;
}

// Two adjacent digits as one 60-bit value: the carry chains of addition and
// subtraction then take one step per two digits.
inline uint64_t pair(const int32_t* d, int i) {
    return static_cast<uint32_t>(d[i]) | static_cast<uint64_t>(static_cast<uint32_t>(d[i + 1]))
                                             << 30;
}
inline void unpair(int32_t* d, int i, uint64_t v) {
    d[i] = static_cast<int32_t>(v & MASK);
    d[i + 1] = static_cast<int32_t>(v >> 30 & MASK);
}

// c = a + b on magnitudes; c may be a or b (digit i is written after digits
// i of both are read). Writes max(na, nb) digits and one more when a carry
// leaves the top; returns the digit count.
inline int add_mag(const int32_t* a, int na, const int32_t* b, int nb, int32_t* c) {
    if (na < nb) {
        const int32_t* t = a;
        a = b;
        b = t;
        const int tn = na;
        na = nb;
        nb = tn;
    }
    // Two 60-bit values and a carry stay below 2^61; two digits and a carry
    // below 2^31.
    uint64_t carry = 0;
    int i = 0;
    for (; i + 1 < nb; i += 2) {
        const uint64_t s = pair(a, i) + pair(b, i) + carry;
        unpair(c, i, s);
        carry = s >> 60;
    }
    int32_t k = static_cast<int32_t>(carry);
    for (; i < nb; ++i) {
        const int32_t s = a[i] + b[i] + k;
        c[i] = s & MASK;
        k = s >> 30;
    }
    for (; i < na; ++i) {
        const int32_t s = a[i] + k;
        c[i] = s & MASK;
        k = s >> 30;
    }
    // Below 7 digits the word above the top is inside any array and may be
    // written whether or not it receives a carry; the branch it saves is
    // taken at random.
    if (na < kDigits) {
        c[na] = k;
        return na + k;
    }
    if (k == 0) return na;
    c[na] = 1;
    return na + 1;
}

// c = a - b on magnitudes with a >= b; c may be a or b. Writes na digits;
// returns the normalised count.
inline int sub_mag(const int32_t* a, int na, const int32_t* b, int nb, int32_t* c) {
    int64_t borrow = 0;
    int i = 0;
    for (; i + 1 < nb; i += 2) {
        int64_t d = static_cast<int64_t>(pair(a, i)) - static_cast<int64_t>(pair(b, i)) - borrow;
        borrow = static_cast<int64_t>(static_cast<uint64_t>(d) >> 63);
        d += borrow << 60;
        unpair(c, i, static_cast<uint64_t>(d));
    }
    int32_t k = static_cast<int32_t>(borrow);
    for (; i < nb; ++i) {
        const int32_t d = a[i] - b[i] - k;
        k = d < 0;
        c[i] = d + (k << 30);
    }
    for (; i < na; ++i) {
        const int32_t d = a[i] - k;
        k = d < 0;
        c[i] = d + (k << 30);
    }
    return normal_length(c, na);
}

// Short division of the non-negative a (XINT layout, up to 15 digits) by
// 1 <= d <= 2^30 - 1: q = a div d (q may be a; it needs as many words as a),
// returns a mod d. One pass over the digits: in 32-bit arithmetic for
// divisors up to 32767, in 64-bit arithmetic above. A divisor outside
// 1 .. 2^30 - 1 gives q = 0 and 0.
int32_t zsdiv(const int32_t* a, int32_t d, int32_t* q);

// Euclidean division of magnitudes: q = |a| div B and r = |a| mod B for a
// (XINT layout) of up to 15 digits and the divisor's n >= 1 digits B, the
// top one nonzero (divisor_length). q and r are work arrays of 16 words in
// the XINT layout (length word first), with non-negative lengths.
void divide_mag(const int32_t* a, const int32_t* B, int n, int32_t* q, int32_t* r);

// Digit count of b (either sign) without leading zero digits; 0 for zero
// (also a length word of 0).
inline int divisor_length(const int32_t* b) {
    const int n = normal_length(b + 1, ndigits(b));
    return n == 0 || (n == 1 && b[1] == 0) ? 0 : n;
}

// A one-digit one in the XINT layout.
extern const int32_t kOne[2];

// Copies the length word and digits of a (either sign) into dst.
inline void copy_number(const int32_t* src, int32_t* dst) {
    const int n = ndigits(src);
    for (int i = n; i >= 0; --i) dst[i] = src[i];
}

inline void set_zero(int32_t* z) {
    z[0] = 1;
    z[1] = 0;
}

} // namespace xint

#endif
