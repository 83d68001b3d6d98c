// Tables for Riemann's R written as li(x) plus a small rest (mpfr_riemann.cpp):
// the zeta defects D(n) = 1 - 1/zeta(n) and Euler's constant, generated at
// build time by tools/gen_tables.cpp.
#ifndef QEL_GRAM_TABLES_H
#define QEL_GRAM_TABLES_H

#include <gmp.h>
#include <mpfr.h>

namespace qel {

// D(n) = 1 - 1/zeta(n) = (zeta(n) - 1) / zeta(n) for n = 2 .. kDefectLast,
// row n - 2, rounded to kDefectBits bits from the 1280-bit zeta(n) of the
// zeta table: zeta(n) - 1 is exact there and carries an absolute error below
// 2^-1280, that is a relative one below 2^(n - 1280), so each row is within
// 2^-512 + 2^(n - 1279) <= 2^-508 relative of the true D(n). D(n) lies in
// (2^-n, 3 * 2^-n]; the exponents are stored beside the significands.
constexpr unsigned long kDefectLast = 769;
constexpr mpfr_prec_t kDefectBits = 512;
constexpr int kDefectLimbs = kDefectBits / GMP_NUMB_BITS;
extern const mp_limb_t kZetaDefectTable[kDefectLast - 1][kDefectLimbs];
extern const mpfr_exp_t kZetaDefectExponents[kDefectLast - 1];

// Euler's constant, correctly rounded at kEulerBits bits (mpfr_const_euler);
// it lies in [1/2, 1), exponent 0.
constexpr mpfr_prec_t kEulerBits = 1024;
constexpr int kEulerLimbs = kEulerBits / GMP_NUMB_BITS;
extern const mp_limb_t kEulerTable[kEulerLimbs];

// ln(ln 2) = -0.3665..., from ln 2 at kEulerBits bits (within 2^-1020
// relative): the magnitude
// in [1/4, 1/2), exponent -1. It turns the ln(L / ln 2) of the I4 series into
// ln L for the rest of R.
extern const mp_limb_t kLnLn2Table[kEulerLimbs];

// Read-only MPFR views of the stored values (valid until the next call).
mpfr_srcptr zeta_defect_value(unsigned long n);
mpfr_srcptr euler_gamma_value();
mpfr_srcptr ln_ln2_value();

} // namespace qel

#endif
