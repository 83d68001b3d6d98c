// zeta(k) rounded to the nearest long double, k = 0..65 (index 1, the pole,
// holds 0). From k = 41 to 63 the value is exactly 1 + 2^-k; zeta(64) rounds
// up to 1 + 2^-63 and zeta(65) down to 1. Generated at build time by
// tools/gen_tables.cpp from mpfr_zeta_ui, correctly rounded to 64 bits.
#ifndef QEL_LD_ZETA_TABLE_H
#define QEL_LD_ZETA_TABLE_H

namespace qel {

constexpr int kZetaLdLast = 65;
extern const long double kZetaLd[kZetaLdLast + 1];

} // namespace qel

#endif
