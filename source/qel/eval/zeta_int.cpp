// zeta(n) at integers for Gram's series, correctly rounded to the precision
// P of the destination.
//
// Large n: zeta(n) - 1 = 2^-n + 3^-n + ... < 2^-n (1 + 2 (2/3)^n), so once
// n >= P + 2 it is below a quarter unit in the last place of 1 and zeta(n)
// rounds to exactly 1.
//
// Smaller n: a table of zeta(n) rounded to nearest at T = 1280 bits is built
// into the library (generated at build time with mpfr_zeta_ui). Rounding a
// stored value s = RN_T(z) once more to P < T bits gives RN_P(z) unless a
// P-bit midpoint lies between z and s; as every such midpoint is itself a
// T-bit number and rounding is monotone, that can only happen when s is
// exactly a midpoint, that is when the last 1 bit of s sits at position P + 1.
// zeta(n) = 1 + 2^-n + 3^-n + ... has bits down to about 1.6 n (its 3^-n
// part), so T must reach well beyond 1.6 P for the rows near n = P: with
// T = 1280 the table serves P up to 768, and no stored value is a midpoint at
// any P <= 768 where its row is used (the tests scan every row at every such
// P). A single mpfr_set is then the correctly rounded zeta(n). Beyond 768 bits
// the values are computed with mpfr_zeta_ui, once per precision.
#include "zeta_int.h"
#include "gram_tables.h"

#include <vector>

namespace qel {

namespace {

struct ZetaCache {
    mpfr_prec_t precision = 0;
    // values[n - 2] = zeta(n), or NaN while not computed; the structs move
    // bitwise when the vector grows, which MPFR allows.
    std::vector<__mpfr_struct> values;
};

// Lives until the process ends and is never destroyed: a destructor at exit
// would drop the vector but not the values it holds.
ZetaCache& cache = *new ZetaCache;

void reset(mpfr_prec_t precision) {
    for (auto& v : cache.values) mpfr_clear(&v);
    cache.values.clear();
    cache.precision = precision;
}

// zeta(n) above the table's precision.
void zeta_computed(mpfr_ptr rop, unsigned long n, mpfr_prec_t P) {
    if (cache.precision != P) reset(P);
    while (cache.values.size() < n - 1) {
        cache.values.emplace_back();
        mpfr_init2(&cache.values.back(), P); // NaN until computed
    }
    mpfr_ptr v = &cache.values[n - 2];
    if (mpfr_nan_p(v)) mpfr_zeta_ui(v, n, MPFR_RNDN);
    mpfr_set(rop, v, MPFR_RNDN);
}

} // namespace

mpfr_srcptr zeta_table_value(unsigned long n) {
    static mpfr_t view;
    // MPFR only reads a source operand, so the table can stay const.
    mpfr_custom_init_set(view, MPFR_REGULAR_KIND, 1, kZetaTableBits,
                         const_cast<mp_limb_t*>(kZetaTable[n - 2]));
    return view;
}

void zeta_int(mpfr_ptr rop, unsigned long n) {
    const mpfr_prec_t P = mpfr_get_prec(rop);
    if (n >= static_cast<unsigned long>(P) + 2) {
        mpfr_set_ui(rop, 1, MPFR_RNDN);
    } else if (P <= kZetaTableMaxPrecision) { // then n <= P + 1 <= kZetaTableLast
        mpfr_set(rop, zeta_table_value(n), MPFR_RNDN);
    } else {
        zeta_computed(rop, n, P);
    }
}

} // namespace qel

namespace qel {

mpfr_srcptr zeta_defect_value(unsigned long n) {
    static mpfr_t view;
    mpfr_custom_init_set(view, MPFR_REGULAR_KIND, kZetaDefectExponents[n - 2], kDefectBits,
                         const_cast<mp_limb_t*>(kZetaDefectTable[n - 2]));
    return view;
}

mpfr_srcptr ln_ln2_value() {
    static mpfr_t view;
    mpfr_custom_init_set(view, -MPFR_REGULAR_KIND, -1, kEulerBits,
                         const_cast<mp_limb_t*>(kLnLn2Table));
    return view;
}

mpfr_srcptr euler_gamma_value() {
    static mpfr_t view;
    mpfr_custom_init_set(view, MPFR_REGULAR_KIND, 0, kEulerBits,
                         const_cast<mp_limb_t*>(kEulerTable));
    return view;
}

} // namespace qel
