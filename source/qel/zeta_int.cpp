// zeta(n) at integers for Gram's series, correctly rounded to the precision
// of the destination. zeta(n) - 1 lies between 2^-n and 2^-n (1 + 2 (2/3)^n),
// so at P bits it rounds to exactly 1 once n >= P + 2 (below half a unit in
// the last place of 1); smaller n are computed once per precision and kept.
#include "zeta_int.h"

#include <vector>

namespace qel {

namespace {

struct ZetaCache {
    mpfr_prec_t precision = 0;
    // values[n - 2] = zeta(n), or NaN while not computed; the structs move
    // bitwise when the vector grows, which MPFR allows.
    std::vector<__mpfr_struct> values;
};

// Never destroyed: it lives until the process ends, and a destructor run at
// exit would drop the only references to the MPFR limbs.
ZetaCache& cache = *new ZetaCache;

void reset(mpfr_prec_t precision) {
    for (auto& v : cache.values) mpfr_clear(&v);
    cache.values.clear();
    cache.precision = precision;
}

} // namespace

void zeta_int(mpfr_ptr rop, unsigned long n) {
    const mpfr_prec_t P = mpfr_get_prec(rop);
    if (n >= static_cast<unsigned long>(P) + 2) {
        mpfr_set_ui(rop, 1, MPFR_RNDN);
        return;
    }
    if (cache.precision != P) reset(P);
    while (cache.values.size() < n - 1) {
        cache.values.emplace_back();
        mpfr_init2(&cache.values.back(), P); // NaN until computed
    }
    mpfr_ptr v = &cache.values[n - 2];
    if (mpfr_nan_p(v)) mpfr_zeta_ui(v, n, MPFR_RNDN);
    mpfr_set(rop, v, MPFR_RNDN);
}

} // namespace qel
