#include "estimates.h"

#include "qel.h"

Estimates::Estimates(int p) : precision(p), x(p), li(p), hl2(p), hl3(p), hl4(p), r(p) {}

void Estimates::at(mpz_srcptr value) {
    mpfr_set_z(x, value, MPFR_RNDN);
    mpfrVOXA(x, li, hl2, hl3, hl4, r, precision);
}
