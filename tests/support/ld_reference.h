// Test helper: a long-double reference value computed by MPFR.
#ifndef VOXA_TESTS_LD_REFERENCE_H
#define VOXA_TESTS_LD_REFERENCE_H

#include <mpfr.h>

// f(x) by MPFR at bits bits (f as mpfr_log: result, operand, rounding),
// then rounded to long double; at 64 bits correctly rounded to its
// significand.
template <typename F> long double mpfr_ld_reference(F f, long double x, mpfr_prec_t bits = 64) {
    mpfr_t a;
    mpfr_init2(a, bits);
    mpfr_set_ld(a, x, MPFR_RNDN);
    f(a, a, MPFR_RNDN);
    const long double r = mpfr_get_ld(a, MPFR_RNDN);
    mpfr_clear(a);
    return r;
}

#endif
