// The report's text of a binary value: the exponent form of C's %e, correctly
// rounded from the exact value.
#include "qel.h"

#include <cstdio>

// MPFR's formatted output converts the exact binary value to decimal and
// rounds it once, to nearest with ties to even, at the requested digit
// (MPFR_RNDN is the default rounding of its R conversions): no error beyond
// half a unit of the last printed digit. Its exponent field is C's: the sign
// and at least two digits. A zero is printed from +0, so that -0 carries no
// sign (as the GMP floats the report printed through before had none); NaN
// and the infinities get their names, as MPFR writes them ("nan", "inf",
// "-inf").
char* szMPFRtoE(char* buffer, mpfr_srcptr x, int digits) {
    if (digits < 0) digits = 0;
    if (mpfr_nan_p(x)) {
        std::snprintf(buffer, 4, "nan");
    } else if (mpfr_inf_p(x)) {
        std::snprintf(buffer, 5, "%s", mpfr_signbit(x) ? "-inf" : "inf");
    } else if (mpfr_zero_p(x)) {
        mpfr_t zero;
        mpfr_init2(zero, MPFR_PREC_MIN);
        mpfr_set_zero(zero, 1);
        mpfr_sprintf(buffer, "%.*Re", digits, zero);
        mpfr_clear(zero);
    } else {
        mpfr_sprintf(buffer, "%.*Re", digits, x);
    }
    return buffer;
}
