// The straightforward version of the report's computation, kept as the
// benchmarks' baseline: the high-precision evaluator run literally at the p
// bits asked for, with a multiprecision zeta evaluation (mpfr_zeta of the
// exact integer) for every term of Gram's series, and the long-double R with
// its original limit of 1000 terms and one 128-bit zeta evaluation per term.
// Header-only, so that each benchmark program can include it.
#ifndef VOXA_BENCH_BASELINE_REPORT_H
#define VOXA_BENCH_BASELINE_REPORT_H

#include "mpfr_constants.h"
#include "qel.h"

#include <csignal>
#include <utility>
#include <cstdio>

namespace baseline {

// The texts of li(2), R(2), C2, C3 and C4 (100 digits) are the evaluator's
// own, from mpfr_constants.h.

// Gram's series and the li series at p bits, the constant cache built on the
// first call at that call's precision, every step as written: no guard bits,
// no zeta table.
inline void mpfr_report(mpfr_srcptr x, mpfr_ptr Li, mpfr_ptr HL2, mpfr_ptr HL3, mpfr_ptr HL4,
                        mpfr_ptr R, int precision) {
    static int iFirst = 1;
    static mpfr_t mpfrLI2, mpfrLN2, mpfrLN2_24, mpfrLN2_2, mpfr1_LN2, mpfr1_LN2_2, mpfr1_LN2_3;
    static mpfr_t mpfrC2, mpfrC3, mpfrC4;
    static mpfr_t mpfrLogx, mpfrLogx2, mpfrLogx3, mpfrI2, mpfrI3, mpfrI4, mpfr1, mpfrTerm1,
        mpfrTerm2, mpfrDelta, mpfrt, mpfrFactor, mpfrZeta, mpfrEpsilon;

    const mpfr_prec_t p = precision < 32 ? 128 : precision > 320 ? 320 : precision;
    const mpfr_prec_t f = mpfr_get_default_prec();
    if (f < p) mpfr_set_default_prec(p);
    if (iFirst) {
        for (mpfr_ptr v : {mpfrLI2, mpfrLN2, mpfrLN2_24, mpfrLN2_2, mpfr1_LN2, mpfr1_LN2_2,
                           mpfr1_LN2_3, mpfrC2, mpfrC3, mpfrC4})
            mpfr_init(v);
        mpfr_set_str(mpfrLI2, qel::kLi2Text, 10, MPFR_RNDN);
        mpfr_const_log2(mpfrLN2, MPFR_RNDN);
        mpfr_div_ui(mpfrLN2_24, mpfrLN2, 24, MPFR_RNDN);
        mpfr_sqr(mpfrLN2_2, mpfrLN2, MPFR_RNDN);
        mpfr_ui_div(mpfr1_LN2, 1, mpfrLN2, MPFR_RNDN);
        mpfr_sqr(mpfr1_LN2_2, mpfr1_LN2, MPFR_RNDN);
        mpfr_mul(mpfr1_LN2_3, mpfr1_LN2_2, mpfr1_LN2, MPFR_RNDN);
        mpfr_set_str(mpfrC2, qel::kC2Text, 10, MPFR_RNDN);
        mpfr_set_str(mpfrC3, qel::kC3Text, 10, MPFR_RNDN);
        mpfr_set_str(mpfrC4, qel::kC4Text, 10, MPFR_RNDN);
        for (mpfr_ptr v : {mpfrLogx, mpfrLogx2, mpfrLogx3, mpfrI2, mpfrI3, mpfrI4, mpfr1, mpfrTerm1,
                           mpfrTerm2, mpfrDelta, mpfrt, mpfrFactor, mpfrZeta})
            mpfr_init_set_ui(v, 0, MPFR_RNDN);
        mpfr_init(mpfrEpsilon);
        iFirst = 0;
    }
    mpfr_set_prec(mpfrEpsilon, mpfr_get_default_prec()); // re-created every call
    mpfr_set_ui_2exp(mpfrEpsilon, 1, -static_cast<mpfr_exp_t>(p + 3), MPFR_RNDN);

    mpfr_set_str(Li, qel::kLi2Text, 10, MPFR_RNDN);
    mpfr_set_zero(HL2, 1);
    mpfr_set_zero(HL3, 1);
    mpfr_set_zero(HL4, 1);
    mpfr_set_str(R, qel::kR2Text, 10, MPFR_RNDN);
    const int c = mpfr_cmp_ui(x, 2);
    if (c <= 0 || mpfr_inf_p(x)) {
        if (c < 0) mpfr_set_zero(Li, 1), mpfr_set_zero(R, 1);
        if (f < p) mpfr_set_default_prec(f);
        return;
    }
    mpfr_log(mpfrLogx, x, MPFR_RNDN);
    mpfr_sqr(mpfrLogx2, mpfrLogx, MPFR_RNDN);
    mpfr_mul(mpfrLogx3, mpfrLogx2, mpfrLogx, MPFR_RNDN);

    mpfr_mul_ui(mpfrI4, mpfrLogx3, 3, MPFR_RNDN);
    mpfr_si_div(mpfrI4, -1, mpfrI4, MPFR_RNDN);
    mpfr_div_ui(mpfr1, mpfr1_LN2_3, 3, MPFR_RNDN);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    for (auto [y, sign] :
         {std::pair<mpfr_ptr, int>{mpfrLogx2, -1}, {mpfrLN2_2, 1}, {mpfrLogx, -1}, {mpfrLN2, 1}}) {
        mpfr_mul_2ui(mpfr1, y, 1, MPFR_RNDN);
        mpfr_ui_div(mpfr1, 1, mpfr1, MPFR_RNDN);
        if (sign < 0)
            mpfr_sub(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
        else
            mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    }
    mpfr_div(mpfr1, mpfrLogx, mpfrLN2, MPFR_RNDN);
    mpfr_log(mpfr1, mpfr1, MPFR_RNDN);
    mpfr_div_ui(mpfr1, mpfr1, 6, MPFR_RNDN);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);

    mpfr_div_ui(mpfrTerm1, mpfrLogx, 24, MPFR_RNDN);
    mpfr_set(mpfrTerm2, mpfrLN2_24, MPFR_RNDN);
    for (unsigned long j = 1;; ++j) {
        mpfr_add(mpfrI4, mpfrI4, mpfrTerm1, MPFR_RNDN);
        mpfr_sub(mpfrI4, mpfrI4, mpfrTerm2, MPFR_RNDN);
        mpfr_mul(mpfrDelta, mpfrEpsilon, mpfrI4, MPFR_RNDN);
        mpfr_abs(mpfrDelta, mpfrDelta, MPFR_RNDN);
        mpfr_set_ui(mpfr1, j + 1, MPFR_RNDN);
        mpfr_mul_ui(mpfr1, mpfr1, j + 4, MPFR_RNDN);
        mpfr_ui_div(mpfr1, j, mpfr1, MPFR_RNDN);
        mpfr_mul(mpfrTerm1, mpfrTerm1, mpfr1, MPFR_RNDN);
        mpfr_mul(mpfrTerm1, mpfrTerm1, mpfrLogx, MPFR_RNDN);
        if (mpfr_less_p(mpfrTerm1, mpfrDelta)) break;
        if (mpfr_lessequal_p(mpfrTerm2, mpfrDelta)) {
            mpfr_set_zero(mpfrTerm2, 1);
        } else {
            mpfr_mul(mpfrTerm2, mpfrTerm2, mpfrLN2, MPFR_RNDN);
            mpfr_mul(mpfrTerm2, mpfrTerm2, mpfr1, MPFR_RNDN);
        }
    }
    mpfr_mul(HL4, mpfrI4, mpfrC4, MPFR_RNDN);
    mpfr_mul_ui(HL4, HL4, 27, MPFR_RNDN);
    mpfr_div_2ui(HL4, HL4, 1, MPFR_RNDN);

    mpfr_mul_ui(mpfrI3, mpfrI4, 3, MPFR_RNDN);
    mpfr_div(mpfr1, x, mpfrLogx3, MPFR_RNDN);
    mpfr_add(mpfrI3, mpfrI3, mpfr1, MPFR_RNDN);
    mpfr_mul_2ui(mpfr1, mpfr1_LN2_3, 1, MPFR_RNDN);
    mpfr_sub(mpfrI3, mpfrI3, mpfr1, MPFR_RNDN);
    mpfr_mul(HL3, mpfrI3, mpfrC3, MPFR_RNDN);
    mpfr_mul_ui(HL3, HL3, 9, MPFR_RNDN);
    mpfr_div_2ui(HL3, HL3, 1, MPFR_RNDN);

    mpfr_mul_2ui(mpfrI2, mpfrI3, 1, MPFR_RNDN);
    mpfr_div(mpfr1, x, mpfrLogx2, MPFR_RNDN);
    mpfr_add(mpfrI2, mpfrI2, mpfr1, MPFR_RNDN);
    mpfr_mul_2ui(mpfr1, mpfr1_LN2_2, 1, MPFR_RNDN);
    mpfr_sub(mpfrI2, mpfrI2, mpfr1, MPFR_RNDN);
    mpfr_mul(HL2, mpfrI2, mpfrC2, MPFR_RNDN);
    mpfr_mul_2ui(HL2, HL2, 1, MPFR_RNDN);

    mpfr_div(Li, x, mpfrLogx, MPFR_RNDN);
    mpfr_add(Li, Li, mpfrI2, MPFR_RNDN);
    mpfr_mul_2ui(mpfr1, mpfr1_LN2, 1, MPFR_RNDN);
    mpfr_sub(Li, Li, mpfr1, MPFR_RNDN);
    mpfr_add(Li, Li, mpfrLI2, MPFR_RNDN);

    mpfr_set(mpfrt, mpfrLogx, MPFR_RNDN);
    mpfr_set(mpfrFactor, mpfrLogx, MPFR_RNDN);
    mpfr_set_ui(mpfrZeta, 2, MPFR_RNDN);
    mpfr_zeta(mpfrZeta, mpfrZeta, MPFR_RNDN);
    mpfr_div(R, mpfrFactor, mpfrZeta, MPFR_RNDN);
    for (unsigned long k = 2;; ++k) {
        mpfr_mul(mpfrFactor, mpfrFactor, mpfrt, MPFR_RNDN);
        mpfr_mul_ui(mpfrFactor, mpfrFactor, k - 1, MPFR_RNDN);
        mpfr_set_ui(mpfr1, k, MPFR_RNDN);
        mpfr_sqr(mpfr1, mpfr1, MPFR_RNDN);
        mpfr_div(mpfrFactor, mpfrFactor, mpfr1, MPFR_RNDN);
        mpfr_set_ui(mpfrZeta, k + 1, MPFR_RNDN);
        mpfr_zeta(mpfrZeta, mpfrZeta, MPFR_RNDN);
        mpfr_div(mpfrTerm1, mpfrFactor, mpfrZeta, MPFR_RNDN);
        mpfr_add(R, R, mpfrTerm1, MPFR_RNDN);
        mpfr_div(mpfrTerm2, mpfrTerm1, R, MPFR_RNDN);
        if (mpfr_less_p(mpfrTerm2, mpfrEpsilon)) break;
    }
    mpfr_add_ui(R, R, 1, MPFR_RNDN);
    if (f < p) mpfr_set_default_prec(f);
}

// zeta(x) in long double through a 128-bit MPFR evaluation, for every x.
inline long double ld_zeta(long double x) {
    if (x == 1) {
        std::fputs("\n ERROR: ldZeta called with illegal argument x=1 (singularity)\n", stderr);
        std::raise(SIGFPE);
    }
    if (x < 0 && x / 2 == __FLOORL(x / 2)) return 0.0L;
    if (x == 0) return -0.5L;
    mpfr_t t;
    mpfr_init2(t, 128);
    mpfr_set_ld(t, x, MPFR_RNDN);
    mpfr_zeta(t, t, MPFR_RNDN);
    const long double z = mpfr_get_ld(t, MPFR_RNDN);
    mpfr_clear(t);
    return z;
}

// Gram's series in long double, at most 999 terms, each with ld_zeta.
inline long double ld_rpcf(long double x) {
    static const unsigned long ulMaxNumTerms = 1000;
    if (x < 2) return 0;
    if (x == 2) return 1.5410090161871318833L;
    const long double L = __LOGL(x);
    long double term = L;
    long double sum = L / ld_zeta(2);
    for (unsigned long k = 2; k < ulMaxNumTerms; ++k) {
        const long double kk = static_cast<long double>(k);
        term = (((L / kk) / kk) * (kk - 1)) * term;
        const long double t = term / ld_zeta(kk + 1);
        sum = sum + t;
        if (t / sum < 0x1p-63L) break;
    }
    return sum + 1;
}

} // namespace baseline

#endif
