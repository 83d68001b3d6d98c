// The x87 primitives behind the long-double functions, as inline assembly:
// the last bits of every long-double result in the library depend on these
// exact instructions, so none of them goes through libm.
#ifndef QEL_X87_H
#define QEL_X87_H

namespace qel::x87 {

// Rounding-control field of the x87 control word (bits 10 and 11).
constexpr unsigned short kRoundMask = 0x0C00;
constexpr unsigned short kRoundNearest = 0x0000;
constexpr unsigned short kRoundDown = 0x0400;
constexpr unsigned short kRoundUp = 0x0800;

// The processor's built-in constants, rounded to nearest in the default mode.
inline long double ln2() {
    long double r;
    asm("fldln2" : "=t"(r));
    return r;
}
inline long double log10_2() {
    long double r;
    asm("fldlg2" : "=t"(r));
    return r;
}
inline long double log2_e() {
    long double r;
    asm("fldl2e" : "=t"(r));
    return r;
}

// y * log2(x) in one instruction (the scaled base-2 logarithm).
inline long double yl2x(long double y, long double x) {
    long double r;
    asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// 2^f - 1 for f in [-1, 1].
inline long double f2xm1(long double f) {
    asm("f2xm1" : "+t"(f));
    return f;
}

// m * 2^trunc(n), exact apart from overflow and underflow.
inline long double scale(long double m, long double n) {
    long double r;
    asm("fscale" : "=t"(r) : "0"(m), "u"(n));
    return r;
}

// One partial-remainder step of x by y (quotient truncated toward zero).
inline long double prem(long double x, long double y) {
    long double r;
    asm("fprem" : "=t"(r) : "0"(x), "u"(y));
    return r;
}

inline long double sqrt(long double x) {
    asm("fsqrt" : "+t"(x));
    return x;
}

// Round to an integer under the rounding mode `mode`, restoring the caller's
// control word afterwards. The three instructions sit in one asm block so the
// compiler cannot move the rounding outside the changed mode.
inline long double round_in_mode(long double x, unsigned short mode) {
    unsigned short saved;
    asm volatile("fnstcw %0" : "=m"(saved));
    unsigned short changed = static_cast<unsigned short>((saved & ~kRoundMask) | mode);
    long double r;
    asm volatile("fldcw %2\n\t"
                 "frndint\n\t"
                 "fldcw %3"
                 : "=t"(r)
                 : "0"(x), "m"(changed), "m"(saved));
    return r;
}

// 2^t for a finite t: split t into floor(t) and a fraction in [0, 1), raise
// 2 to the fraction with f2xm1 and scale by the integer part.
inline long double exp2_split(long double t) {
    long double n = round_in_mode(t, kRoundDown);
    long double f = t - n;
    return scale(f2xm1(f) + 1.0L, n);
}

} // namespace qel::x87

#endif
