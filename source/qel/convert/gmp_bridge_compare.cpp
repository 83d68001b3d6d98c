// Comparison of a GMP integer with a long double rounded to a whole number.
#include "qel.h"
#include "qel_internal.h"

// The signs decide first where they can; otherwise x is rounded to a whole
// number as __mpz_set_ld rounds it (halves away from zero) and compared
// exactly. z = 0 with a negative x goes to the exact comparison as z = 0
// with a positive x does: x in (-1/2, 0) rounds to 0 and equals z.
int __mpz_cmp_ld(mpz_srcptr z, long double x) {
    if (!(x - x == 0)) qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_cmp_ld.\n\n");
    const int sz = mpz_sgn(z);
    if (sz < 0 && x >= 0) return -1; // x = -0 included
    if (sz > 0 && x < 0) return 1;
    if (x == 0) return sz; // z = 0 gives 0, z > 0 gives +1

    // The capacity of the temporary is a hint: ceil(log10 |x|) + 1 limbs,
    // at least one.
    const long double L = __LOG10L(__FABSL(x));
    const long double limbs = __CEILL(L) + 1;
    mpz_t rounded;
    mpz_init2(rounded,
              limbs >= 1 ? static_cast<mp_bitcnt_t>(limbs) * GMP_LIMB_BITS : GMP_LIMB_BITS);
    __mpz_set_ld(rounded, x);
    const int result = mpz_cmp(z, rounded);
    mpz_clear(rounded);
    return result;
}
