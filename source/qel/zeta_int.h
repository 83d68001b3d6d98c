// zeta(n) at an integer n >= 2 for the high-precision series.
#ifndef QEL_ZETA_INT_H
#define QEL_ZETA_INT_H

#include <mpfr.h>

namespace qel {

// rop = zeta(n) correctly rounded to the precision of rop.
void zeta_int(mpfr_ptr rop, unsigned long n);

} // namespace qel

#endif
