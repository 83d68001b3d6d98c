// Riemann's zeta function in long double, and the table ldZ of zeta(k).
#include "qel.h"
#include "qel_internal.h"
#include "ld_zeta_table.h"

using namespace qel;

long double ldZ[66];

void vDefineZetaArray(void) {
    if (!(ldZ[0] == 0)) return; // already defined (a NaN counts as defined)
    ldZ[0] = -0.5L;
    for (int k = 2; k <= 65; ++k) ldZ[k] = kZetaLd[k];
}

// zeta(x) is evaluated at 128 bits and rounded to long double. At an integer
// k >= 2 that value is the stored kZetaLd[k] for k <= 65 and exactly 1 beyond
// (zeta(k) - 1 is below 2^-65 there, under half a unit in the last place of
// 1, and 128 bits keep it below the halfway point), so integers skip MPFR.
long double ldZeta(long double x) {
    // With the handler in force: a returning handler lets the evaluation go on.
    if (x == 1)
        signal_in_force("\n ERROR: ldZeta called with illegal argument x=1 (singularity)\n");
    if (x < 0 && x / 2 == __FLOORL(x / 2)) return 0.0L; // trivial zeros, and -inf
    if (x == 0) return -0.5L;
    if (x >= 2 && x == __FLOORL(x)) return x <= 65 ? kZetaLd[static_cast<int>(x)] : 1.0L;
    Mpfr t(128);
    mpfr_set_ld(t, x, MPFR_RNDN);
    mpfr_zeta(t, t, MPFR_RNDN);
    return mpfr_get_ld(t, MPFR_RNDN);
}
