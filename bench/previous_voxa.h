// The high-precision evaluator as it was before the asymptotic path and the
// low-precision rest of R: the convergent I4 series and Gram's series at every
// x, with the same guard bits. Kept for the benchmarks only, to compare with
// in the same run. Header-only; everything lives in namespace previous.
#ifndef VOXA_BENCH_PREVIOUS_VOXA_H
#define VOXA_BENCH_PREVIOUS_VOXA_H

#include "qel.h"
#include "qel_internal.h"
#include "mpfr_constants.h"
#include "zeta_int.h"

#include <algorithm>

namespace previous {

using namespace qel;

namespace {

// Constants that do not depend on x. They are built once at 1024 bits (more
// if a caller's default precision asks for more), so that every working
// precision reads them from the same values and a result depends on the
// arguments alone. At 1024 bits they are copied from the table that the build
// computed (the same computation), which spares a first call computing ln 2.
constexpr mpfr_prec_t kCachePrecision = kConstantTableBits;

int iFirst = 1;
mpfr_prec_t cachePrecision = 0;
mpfr_t mpfrLI2, mpfrLN2, mpfrLN2_24, mpfrLN2_2, mpfr1_LN2, mpfr1_LN2_2, mpfr1_LN2_3;
mpfr_t mpfrC2, mpfrC3, mpfrC4;

// Work variables, re-sized to the working precision of each call.
mpfr_t mpfrLogx, mpfrLogx2, mpfrLogx3, mpfrI2, mpfrI3, mpfrI4, mpfr1, mpfrTerm1, mpfrTerm2;
mpfr_t mpfrDelta, mpfrt, mpfrFactor, mpfrZeta, mpfrEpsilon, mpfrOut;
long epsilonShift = 0; // mpfrEpsilon = 2^-epsilonShift

mpfr_ptr const kCache[] = {mpfrLI2,     mpfrLN2,     mpfrLN2_24, mpfrLN2_2, mpfr1_LN2,
                           mpfr1_LN2_2, mpfr1_LN2_3, mpfrC2,     mpfrC3,    mpfrC4};
mpfr_ptr const kWork[] = {mpfrLogx, mpfrLogx2,  mpfrLogx3, mpfrI2,      mpfrI3,
                          mpfrI4,   mpfr1,      mpfrTerm1, mpfrTerm2,   mpfrDelta,
                          mpfrt,    mpfrFactor, mpfrZeta,  mpfrEpsilon, mpfrOut};

void build_cache(mpfr_prec_t prec) {
    if (iFirst) {
        for (mpfr_ptr v : kCache) mpfr_init2(v, prec);
        for (mpfr_ptr v : kWork) mpfr_init2(v, prec);
        iFirst = 0;
    } else {
        for (mpfr_ptr v : kCache) mpfr_set_prec(v, prec);
    }
    cachePrecision = prec;
    if (prec == kConstantTableBits) {
        for (int i = 0; i < kConstantCount; ++i) {
            mpfr_t stored; // a read-only view of the table row
            mpfr_custom_init_set(stored, MPFR_REGULAR_KIND, kConstantExponents[i],
                                 kConstantTableBits, const_cast<mp_limb_t*>(kConstantTable[i]));
            mpfr_set(kCache[i], stored, MPFR_RNDN); // exact
        }
    } else {
        compute_constants(kCache);
    }
}

// Number of bits needed for the value v >= 0.
mpfr_prec_t bit_length(unsigned long v) {
    mpfr_prec_t n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// Guard bits for x > 2 (see the head of the file).
mpfr_prec_t guard_bits(mpfr_srcptr x) {
    const mpfr_exp_t ex = mpfr_get_exp(x); // x in [2^(ex-1), 2^ex)
    mpfr_prec_t g = 16 + 2 * bit_length(static_cast<unsigned long>(ex));
    if (ex <= 2) { // x < 4: x - 2 is exact at the precision of x
        Mpfr d(mpfr_get_prec(x));
        mpfr_sub_ui(d, x, 2, MPFR_RNDN);
        const mpfr_exp_t ed = mpfr_get_exp(d);
        if (ed < 5) g += static_cast<mpfr_prec_t>(5 - ed);
    }
    return g;
}

void set_work_precision(mpfr_prec_t prec) {
    for (mpfr_ptr v : kWork) mpfr_set_prec(v, prec);
}

// mpfr1 = 1 / (2 y), the doubling exact.
void inverse_of_double(mpfr_srcptr y) {
    mpfr_mul_2ui(mpfr1, y, 1, MPFR_RNDN);
    mpfr_ui_div(mpfr1, 1, mpfr1, MPFR_RNDN);
}

// I4 into mpfrI4: the closed part, then the series.
void integral_I4() {
    mpfr_mul_ui(mpfrI4, mpfrLogx3, 3, MPFR_RNDN);
    mpfr_si_div(mpfrI4, -1, mpfrI4, MPFR_RNDN);
    mpfr_div_ui(mpfr1, mpfr1_LN2_3, 3, MPFR_RNDN);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    inverse_of_double(mpfrLogx2);
    mpfr_sub(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    inverse_of_double(mpfrLN2_2);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    inverse_of_double(mpfrLogx);
    mpfr_sub(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    inverse_of_double(mpfrLN2);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);
    mpfr_div(mpfr1, mpfrLogx, mpfrLN2, MPFR_RNDN);
    mpfr_log(mpfr1, mpfr1, MPFR_RNDN);
    mpfr_div_ui(mpfr1, mpfr1, 6, MPFR_RNDN);
    mpfr_add(mpfrI4, mpfrI4, mpfr1, MPFR_RNDN);

    // Term1 and Term2 at index j are L^j / (j (j+3)!) and ln^j 2 / (j (j+3)!);
    // consecutive terms differ by the factor L j / ((j+1)(j+4)).
    mpfr_div_ui(mpfrTerm1, mpfrLogx, 24, MPFR_RNDN);
    mpfr_set(mpfrTerm2, mpfrLN2_24, MPFR_RNDN);
    for (unsigned long j = 1;; ++j) {
        mpfr_add(mpfrI4, mpfrI4, mpfrTerm1, MPFR_RNDN);
        mpfr_sub(mpfrI4, mpfrI4, mpfrTerm2, MPFR_RNDN);
        // eps is a power of two: Delta = eps I4 is an exact shift.
        mpfr_mul_2si(mpfrDelta, mpfrI4, -epsilonShift, MPFR_RNDN);
        mpfr_abs(mpfrDelta, mpfrDelta, MPFR_RNDN);
        // r = j / ((j+1)(j+4)), the denominator an exact integer: the same
        // correctly rounded quotient as a division by it set exactly.
        mpfr_set_ui(mpfr1, j, MPFR_RNDN);
        mpfr_div_ui(mpfr1, mpfr1, (j + 1) * (j + 4), MPFR_RNDN);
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
}

// out = value * c * m / 2^s, computed at the working precision, rounded once.
void scaled_output(mpfr_ptr out, mpfr_srcptr value, mpfr_srcptr c, unsigned long m,
                   unsigned long s) {
    mpfr_mul(mpfrOut, value, c, MPFR_RNDN);
    if (m != 1) mpfr_mul_ui(mpfrOut, mpfrOut, m, MPFR_RNDN);
    if (s != 0) {
        mpfr_div_2ui(mpfrOut, mpfrOut, s, MPFR_RNDN);
    }
    mpfr_set(out, mpfrOut, MPFR_RNDN);
}

// acc = acc + x / L^k - 2 c: the rest of the step from I(k+1) to Ik, once acc
// holds k I(k+1).
void by_parts(mpfr_ptr acc, mpfr_srcptr x, mpfr_srcptr logpow, mpfr_srcptr c) {
    mpfr_div(mpfr1, x, logpow, MPFR_RNDN);
    mpfr_add(acc, acc, mpfr1, MPFR_RNDN);
    mpfr_mul_2ui(mpfr1, c, 1, MPFR_RNDN);
    mpfr_sub(acc, acc, mpfr1, MPFR_RNDN);
}

// Gram's series into mpfrOut; Factor at index k is L^k / (k k!).
void riemann_R() {
    mpfr_set(mpfrt, mpfrLogx, MPFR_RNDN);
    mpfr_set(mpfrFactor, mpfrLogx, MPFR_RNDN);
    zeta_int(mpfrZeta, 2);
    mpfr_div(mpfrOut, mpfrFactor, mpfrZeta, MPFR_RNDN);
    for (unsigned long k = 2;; ++k) {
        mpfr_mul(mpfrFactor, mpfrFactor, mpfrt, MPFR_RNDN);
        mpfr_mul_ui(mpfrFactor, mpfrFactor, k - 1, MPFR_RNDN);
        mpfr_div_ui(mpfrFactor, mpfrFactor, k * k, MPFR_RNDN); // k^2 exact
        // Past the precision zeta(k+1) rounds to 1 and the quotient is exact.
        zeta_int(mpfrZeta, k + 1);
        if (mpfr_cmp_ui(mpfrZeta, 1) == 0)
            mpfr_set(mpfrTerm1, mpfrFactor, MPFR_RNDN);
        else
            mpfr_div(mpfrTerm1, mpfrFactor, mpfrZeta, MPFR_RNDN);
        mpfr_add(mpfrOut, mpfrOut, mpfrTerm1, MPFR_RNDN);
        // Stop once Term1 / R < eps, tested as Term1 < eps R with eps R an
        // exact shift of R: the same test without rounding the quotient.
        mpfr_mul_2si(mpfrTerm2, mpfrOut, -epsilonShift, MPFR_RNDN);
        if (mpfr_less_p(mpfrTerm1, mpfrTerm2)) break;
    }
    mpfr_add_ui(mpfrOut, mpfrOut, 1, MPFR_RNDN);
}

// The five values for a finite x > 2.
void evaluate(mpfr_srcptr x, mpfr_ptr Li, mpfr_ptr HL2, mpfr_ptr HL3, mpfr_ptr HL4, mpfr_ptr R,
              mpfr_prec_t base_precision) {
    const mpfr_prec_t W = base_precision + guard_bits(x);
    if (iFirst || cachePrecision < W) build_cache(std::max(W, kCachePrecision));
    set_work_precision(W);
    epsilonShift = static_cast<long>(W) + 3;
    mpfr_set_ui_2exp(mpfrEpsilon, 1, -epsilonShift, MPFR_RNDN);

    mpfr_log(mpfrLogx, x, MPFR_RNDN);
    mpfr_sqr(mpfrLogx2, mpfrLogx, MPFR_RNDN);
    mpfr_mul(mpfrLogx3, mpfrLogx2, mpfrLogx, MPFR_RNDN);

    integral_I4();
    scaled_output(HL4, mpfrI4, mpfrC4, 27, 1);

    mpfr_mul_ui(mpfrI3, mpfrI4, 3, MPFR_RNDN);
    by_parts(mpfrI3, x, mpfrLogx3, mpfr1_LN2_3);
    scaled_output(HL3, mpfrI3, mpfrC3, 9, 1);

    mpfr_mul_2ui(mpfrI2, mpfrI3, 1, MPFR_RNDN);
    by_parts(mpfrI2, x, mpfrLogx2, mpfr1_LN2_2);
    scaled_output(HL2, mpfrI2, mpfrC2, 2, 0);

    // Li = x/L + I2 - 2/ln 2 + li(2); mpfrI2 is done with, so it accumulates.
    mpfr_div(mpfr1, x, mpfrLogx, MPFR_RNDN);
    mpfr_add(mpfrI2, mpfr1, mpfrI2, MPFR_RNDN);
    mpfr_mul_2ui(mpfr1, mpfr1_LN2, 1, MPFR_RNDN);
    mpfr_sub(mpfrI2, mpfrI2, mpfr1, MPFR_RNDN);
    mpfr_add(mpfrI2, mpfrI2, mpfrLI2, MPFR_RNDN);
    mpfr_set(Li, mpfrI2, MPFR_RNDN);

    riemann_R();
    mpfr_set(R, mpfrOut, MPFR_RNDN);
}

} // namespace

inline void mpfr_voxa(mpfr_srcptr x, mpfr_ptr Li, mpfr_ptr HL2, mpfr_ptr HL3, mpfr_ptr HL4,
                      mpfr_ptr R, int precision) {
    const mpfr_prec_t p = precision < 32 ? 128 : precision > 320 ? 320 : precision;
    const mpfr_prec_t f = mpfr_get_default_prec();
    if (f < p) mpfr_set_default_prec(p);

    mpfr_set_str(Li, kLi2Text, 10, MPFR_RNDN);
    mpfr_set_zero(HL2, 1);
    mpfr_set_zero(HL3, 1);
    mpfr_set_zero(HL4, 1);
    mpfr_set_str(R, kR2Text, 10, MPFR_RNDN);

    const int c = mpfr_cmp_ui(x, 2); // 0 for NaN as well
    if (c < 0) {
        mpfr_set_zero(Li, 1);
        mpfr_set_zero(R, 1);
    } else if (c > 0 && mpfr_inf_p(x)) {
        // The series would not end; every value is +inf.
        for (mpfr_ptr v : {Li, HL2, HL3, HL4, R}) mpfr_set_inf(v, 1);
    } else if (c > 0) {
        evaluate(x, Li, HL2, HL3, HL4, R, std::max(f, p));
    }
    if (f < p) mpfr_set_default_prec(f);
}

} // namespace previous

#endif
