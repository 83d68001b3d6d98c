// Riemann's R(x) in long double by Gram's series
//   R(x) = 1 + sum_{k>=1} L^k / (k k! zeta(k+1)),  L = ln x.
// The terms peak near k = L and the loop ends when a term falls below 2^-63
// of the sum. For the largest long double (L near 11357) that takes about
// 12400 terms, so the term limit sits above that; only +inf and NaN, whose
// ratio test never succeeds, run up to it.
#include "qel.h"
#include "ld_constants.h"

using namespace qel;

long double ldRPCF(long double x) {
    static const unsigned long ulMaxNumTerms = 20000;
    if (x < 2) return 0;
    if (x == 2) return ldc::kR2;
    const long double L = __LOGL(x);
    long double term = L;
    long double sum = L / ldZeta(2);
    for (unsigned long k = 2; k < ulMaxNumTerms; ++k) {
        const long double kk = static_cast<long double>(k);
        term = (((L / kk) / kk) * (kk - 1)) * term;
        const long double t = term / ldZeta(kk + 1);
        sum = sum + t;
        if (t / sum < ldc::kStop) break;
    }
    return sum + 1;
}
