// zeta(n) at integers n >= 2 for the high-precision R series.
#ifndef QEL_ZETA_INT_H
#define QEL_ZETA_INT_H

#include <gmp.h>
#include <mpfr.h>

namespace qel {

// The table of zeta(n) for n = 2 .. kZetaTableLast, each rounded to nearest at
// kZetaTableBits bits, is generated at build time (tools/gen_tables.cpp)
// into kZetaTable: row n - 2 holds the significand limbs in MPFR's order
// (least significant first); the exponent is 1, as zeta(n) lies in [1, 2).
// It serves the precisions up to kZetaTableMaxPrecision, where n runs up to
// P + 1 (from P + 2 on zeta(n) rounds to 1).
constexpr mpfr_prec_t kZetaTableBits = 1280;
constexpr mpfr_prec_t kZetaTableMaxPrecision = 768;
constexpr unsigned long kZetaTableLast = kZetaTableMaxPrecision + 1;
constexpr int kZetaTableLimbs = kZetaTableBits / GMP_NUMB_BITS;
static_assert(kZetaTableBits % GMP_NUMB_BITS == 0, "whole limbs per table row");
extern const mp_limb_t kZetaTable[kZetaTableLast - 1][kZetaTableLimbs];

// The stored zeta(n), 2 <= n <= kZetaTableLast, as a read-only MPFR value of
// kZetaTableBits bits (valid until the next call).
mpfr_srcptr zeta_table_value(unsigned long n);

// rop = zeta(n), n >= 2, correctly rounded to the precision of rop.
void zeta_int(mpfr_ptr rop, unsigned long n);

} // namespace qel

#endif
