// XINT addition, subtraction, multiplication and power.
//
// Every routine reads the operands' signs and digit counts before it writes
// the result, and writes result digit i only after digits i of both operands
// have been read, so the result may be either operand (or both) without a
// copy. Products are formed in a double-length work array and the normalised
// value is copied into the result, which therefore may also be an operand.
#include "xint.h"
#include "xint_internal.h"

namespace xint {

int add_mag(const int32_t* a, int na, const int32_t* b, int nb, int32_t* c) {
    if (na < nb) {
        const int32_t* t = a;
        a = b;
        b = t;
        const int tn = na;
        na = nb;
        nb = tn;
    }
    // Two digits and a carry stay below 2^31.
    int32_t carry = 0;
    int i = 0;
    for (; i < nb; ++i) {
        const int32_t s = a[i] + b[i] + carry;
        c[i] = s & MASK;
        carry = s >> 30;
    }
    for (; i < na; ++i) {
        const int32_t s = a[i] + carry;
        c[i] = s & MASK;
        carry = s >> 30;
    }
    if (carry == 0) return na;
    c[na] = 1;
    return na + 1;
}

int sub_mag(const int32_t* a, int na, const int32_t* b, int nb, int32_t* c) {
    int32_t borrow = 0;
    int i = 0;
    for (; i < nb; ++i) {
        const int32_t d = a[i] - b[i] - borrow;
        borrow = d < 0;
        c[i] = d + (borrow << 30);
    }
    for (; i < na; ++i) {
        const int32_t d = a[i] - borrow;
        borrow = d < 0;
        c[i] = d + (borrow << 30);
    }
    return normal_length(c, na);
}

namespace {

// Product scanning: column k of the product collects the digit products
// a(i) b(k - i) in a 64-bit accumulator together with the carry from column
// k - 1. Each product is below 2^60 and a column of two 7-digit factors has
// at most 7 of them, so the accumulator stays below 2^63. p must not overlap
// a or b; it receives na + nb digits. Returns the normalised count.
int mul_mag(const int32_t* a, int na, const int32_t* b, int nb, int32_t* p) {
    uint64_t acc = 0;
    const int top = na + nb - 1;
    for (int k = 0; k < top; ++k) {
        const int lo = k - nb + 1 > 0 ? k - nb + 1 : 0;
        const int hi = k < na - 1 ? k : na - 1;
        for (int i = lo; i <= hi; ++i)
            acc += static_cast<uint64_t>(a[i]) * static_cast<uint32_t>(b[k - i]);
        p[k] = static_cast<int32_t>(acc & MASK);
        acc >>= 30;
    }
    p[top] = static_cast<int32_t>(acc);
    return normal_length(p, top + 1);
}

// c = |a| x |b| with the given sign (+1 or -1) on the length word.
void multiply(const int32_t* a, const int32_t* b, int32_t* c, int32_t sign) {
    Wide p;
    const int n = mul_mag(a + 1, ndigits(a), b + 1, ndigits(b), p + 1);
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
