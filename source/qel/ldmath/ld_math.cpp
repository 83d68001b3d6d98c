// Checked elementary functions on long double, each a thin layer over the
// x87 instructions. Domain failures end the program by the fatal-error
// convention; the checks are ordered comparisons, so NaNs pass them.
#include "qel.h"
#include "qel_internal.h"
#include "x87.h"

#include <cfloat>

using namespace qel;

long double __FABSL(long double x) {
    return x >= 0 ? x : -x;
}

long double __CEILL(long double x) {
    return x87::round_in_mode(x, x87::kRoundUp);
}

long double __FLOORL(long double x) {
    return x87::round_in_mode(x, x87::kRoundDown);
}

long double __NEARBYINTL(long double x) {
    return x87::round_in_mode(x, x87::kRoundNearest);
}

// At an infinite exponent t the split into integer and fraction would give
// inf - inf; the limits +inf and 0 are the meaningful answers there.
static long double exp2_checked(long double t) {
    if (t == __builtin_infl()) return t;
    if (t == -__builtin_infl()) return 0.0L;
    return x87::exp2_split(t);
}

long double __EXPL(long double x) {
    return exp2_checked(x * x87::log2_e());
}

long double __POWL(long double x, long double y) {
    if (x <= 0) fatal_signal("\n ERROR: Non-positive base passed to __POWL.\n");
    return exp2_checked(x87::yl2x(y, x));
}

// fprem reduces the exponent difference by at most 63 per step; repeat until
// the remainder is below the divisor. An infinite x or a NaN gives a NaN at
// the first step, which ends the loop.
long double __FMODL(long double x, long double y) {
    if (y == 0) fatal_signal("\n ERROR: Zero modulus passed to __FMODL.\n");
    long double r = x;
    do {
        r = x87::prem(r, y);
    } while (__FABSL(r) > __FABSL(y));
    return r;
}

long double __LOGL(long double x) {
    if (x <= 0) fatal_signal("\n ERROR: Non-positive argument passed to __LOGL.\n");
    return x87::yl2x(x87::ln2(), x);
}

long double __LOG10L(long double x) {
    if (x <= 0) fatal_signal("\n ERROR: Non-positive argument passed to __LOG10L.\n");
    return x87::yl2x(x87::log10_2(), x);
}

long double __LOG2L(long double x) {
    if (x <= 0) fatal_signal("\n ERROR: Non-positive argument passed to __LOG2L.\n");
    return x87::yl2x(1.0L, x);
}

long double __SQRTL(long double x) {
    if (x < 0) fatal_signal("\n ERROR: Negative argument passed to __SQRTL.\n");
    return x87::sqrt(x);
}

// The neighbour by repeated small steps: h = |x| * 1e-20 is below half of
// any gap between normal long doubles near x, and the gap itself is at most
// 2^-63 |x|, so the first k * h that moves x (k <= 6 for normal x) lands on
// the adjacent value and never beyond it.
long double __NEXTTOWARDL(long double x, long double y) {
    if (x == 0) {
        if (y > 0) return LDBL_MIN;
        if (y < 0) return -LDBL_MIN;
    }
    long double s;
    if (y > x)
        s = 1.0L;
    else if (y < x)
        s = -1.0L;
    else
        return x;
    // From an infinity the steps would give a NaN; the neighbour is the
    // largest finite value of that sign.
    if (x == __builtin_infl()) return LDBL_MAX;
    if (x == -__builtin_infl()) return -LDBL_MAX;
    const long double h = __FABSL(x) * 1e-20L;
    for (int k = 1; k <= 99; ++k) {
        long double r = x + (s * k) * h;
        if (r != x) return r; // a NaN counts as different
    }
    return x;
}
