// The residue workspace of the probable-prime tests.
#include "prime_internal.h"

namespace qel {

PrimeWork::PrimeWork(mpz_srcptr N) {
    // A product of two residues has at most twice the bits of N; two spare
    // limbs hold the small sums and multiples formed before a reduction.
    const mp_bitcnt_t bits = 2 * mpz_sizeinbase(N, 2) + 2 * GMP_NUMB_BITS;
    mpz_init2(a, bits);
    mpz_init2(b, bits);
    mpz_init2(c, bits);
    mpz_init2(t, bits);
    mpz_init2(u, bits);
    mpz_init2(w, bits);
    mpz_init2(k, bits);
    mpz_init2(U, bits);
    mpz_init2(V, bits);
}

PrimeWork::~PrimeWork() {
    mpz_clear(a);
    mpz_clear(b);
    mpz_clear(c);
    mpz_clear(t);
    mpz_clear(u);
    mpz_clear(w);
    mpz_clear(k);
    mpz_clear(U);
    mpz_clear(V);
}

} // namespace qel
