// Riemann's R(x) in long double by Gram's series
//   R(x) = 1 + sum_{k>=1} L^k / (k k! zeta(k+1)),  L = ln x.
// The terms peak near k = L and the loop ends when a term falls below 2^-63
// of the sum. For the largest long double (L near 11357) that takes about
// 12300 terms, so the term limit sits above that; only +inf and NaN, whose
// ratio test never succeeds, run up to it.
//
// Two shortcuts keep every bit of the plain loop. zeta(k+1) is what ldZeta
// returns at an integer: the stored kZetaLd[k+1] up to 65 and exactly 1
// beyond, where the division is the identity. And the stopping test
// t / sum < 2^-63 on the rounded quotient is decided without the division
// except in a narrow band (see ratio_below_stop).
#include "qel.h"
#include "ld_constants.h"
#include "ld_zeta_table.h"

using namespace qel;

namespace {

// RN(t / sum) < 2^-63 for sum > 0. Scaling by a power of two is exact and
// rounding is monotonic with 2^-63 representable, so t >= sum 2^-63 gives a
// quotient of at least 2^-63 and t < sum 2^-64 one below 2^-63; only ratios
// in between need the rounded quotient. NaNs fall through to the division.
inline bool ratio_below_stop(long double t, long double sum) {
    if (t >= sum * ldc::kStop) return false;
    if (t < sum * (ldc::kStop / 2)) return true;
    return t / sum < ldc::kStop;
}

} // namespace

long double ldRPCF(long double x) {
    static const unsigned long ulMaxNumTerms = 20000;
    if (x < 2) return 0;
    if (x == 2) return ldc::kR2;
    const long double L = __LOGL(x);
    long double term = L;
    long double sum = L / kZetaLd[2];
    unsigned long k = 2;
    for (; k <= 64 && k < ulMaxNumTerms; ++k) {
        const long double kk = static_cast<long double>(k);
        term = (((L / kk) / kk) * (kk - 1)) * term;
        const long double t = term / kZetaLd[k + 1];
        sum = sum + t;
        if (ratio_below_stop(t, sum)) return sum + 1;
    }
    for (; k < ulMaxNumTerms; ++k) { // zeta(k + 1) is exactly 1 here
        const long double kk = static_cast<long double>(k);
        term = (((L / kk) / kk) * (kk - 1)) * term;
        sum = sum + term;
        if (ratio_below_stop(term, sum)) break;
    }
    return sum + 1;
}
