// li(x) and the Hardy-Littlewood integrals in long double.
//
// With L = ln x and In = integral from 2 to x of dt / ln^n t, integration by
// parts gives I3 = x/L^3 - 2/ln^3 2 + 3 I4 and I2 = x/L^2 - 2/ln^2 2 + 2 I3,
// and with u = ln t
//   I4 = [1/(3 ln^3 2) - 1/(3L^3)] + [1/(2 ln^2 2) - 1/(2L^2)]
//      + [1/(2 ln 2) - 1/(2L)] + ln(L / ln 2)/6
//      + sum_{j>=1} (L^j - ln^j 2) / (j (j+3)!).
// The series terms peak near j = L; the loop stops when the next term falls
// below 2^-63 of the sum. The order of the operations fixes the last bits.
#include "qel.h"
#include "ld_constants.h"
#include "x87.h"

using namespace qel;

long double ldLogInt(long double x, long double* HL2, long double* HL3, long double* HL4) {
    *HL2 = 0;
    *HL3 = 0;
    if (x < 2) {
        *HL4 = 0;
        return 0;
    }
    if (x == 2) {
        *HL4 = 0;
        return ldc::kLi2;
    }
    // The series would never end for +inf or NaN: every value is the argument.
    if (x != x || x == __builtin_infl()) {
        *HL4 = *HL3 = *HL2 = x;
        return x;
    }
    const long double ln2 = x87::ln2();
    const long double L = __LOGL(x);
    const long double L2 = L * L;
    const long double L3 = L2 * L;

    long double S = -1 / (3 * L3);
    S = S + ldc::kInv3Ln2Cubed;
    S = S - 1 / (L2 + L2);
    S = S + ldc::kInv2Ln2Sq;
    S = S - 1 / (L + L);
    S = S + ldc::kInv2Ln2;
    S = S + __LOGL(L / ln2) / 6;

    long double h = L / 24;
    long double g = ldc::kLn2Over24;
    for (unsigned long j = 1;; ++j) {
        S = S + (h - g);
        const long double m = static_cast<long double>(j) /
                              ((static_cast<long double>(j) + 4) * static_cast<long double>(j + 1));
        const long double e = ldc::kStop * S;
        h = h * (L * m);
        if (e > h) break;
        if (g > e)
            g = g * (m * ln2);
        else
            g = 0;
    }

    *HL4 = ldc::kHL4Factor * S;
    const long double T3 = (x / L3 + S * 3) - ldc::k2OverLn2Cubed;
    *HL3 = ldc::kHL3Factor * T3;
    const long double T2 = (x / L2 + (T3 + T3)) - ldc::k2OverLn2Sq;
    *HL2 = ldc::kHL2Factor * T2;
    return ((T2 + x / L) - ldc::k2OverLn2) + ldc::kLi2;
}

long double ldLi(long double x) {
    long double hl2, hl3, hl4;
    return ldLogInt(x, &hl2, &hl3, &hl4);
}
