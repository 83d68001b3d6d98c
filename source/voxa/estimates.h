// The five estimates at an integer x, at the working precision, through the
// library's mpfrVOXA (each within about half a unit in its last place).
#ifndef VOXA_ESTIMATES_H
#define VOXA_ESTIMATES_H

#include "mp_holders.h"

#include <gmp.h>
#include <mpfr.h>

struct Estimates {
    explicit Estimates(int precision);
    // li(x), HL2(x), HL3(x), HL4(x), R(x); x is rounded to the precision
    // first (exact below 2^precision).
    void at(mpz_srcptr x);
    int precision;
    qel::Mpfr x, li, hl2, hl3, hl4, r;
};

#endif
