// The strong probable-prime test to one base.
#include "qel.h"
#include "prime_internal.h"

namespace qel {

// N odd, N > 2. A base sharing a proper factor with N proves N composite; a
// base that N divides is moved up by one until it is prime to N (N = 3 with
// base 3 runs with base 4). Then, with N - 1 = d * 2^s and d odd, N passes
// when b^d = 1 or b^(d * 2^j) = N - 1 for some 0 <= j < s.
int miller_rabin_core(mpz_srcptr N, uint32_t base, PrimeWork& w) {
    // Held in 64 bits: moving up from 2^32 - 1 must not wrap to 0.
    unsigned long b = base < 2 ? 2 : base;
    for (;;) {
        const unsigned long g = mpz_gcd_ui(nullptr, N, b);
        if (g == 1) break;
        if (mpz_cmp_ui(N, g) > 0) return 0;
        ++b;
    }
    mpz_ptr nm1 = w.a, d = w.b, y = w.c, t = w.t;
    mpz_sub_ui(nm1, N, 1);
    const mp_bitcnt_t s = mpz_scan1(nm1, 0);
    mpz_tdiv_q_2exp(d, nm1, s);
    mpz_set_ui(t, b);
    mpz_powm(y, t, d, N);
    if (mpz_cmp_ui(y, 1) == 0 || mpz_cmp(y, nm1) == 0) return 1;
    for (mp_bitcnt_t j = 1; j < s; ++j) {
        mpz_mul(t, y, y);
        mpz_tdiv_r(y, t, N);
        if (mpz_cmp(y, nm1) == 0) return 1;
        // 1 is a fixed point of squaring: N - 1 cannot follow any more.
        if (mpz_cmp_ui(y, 1) == 0) return 0;
    }
    return 0;
}

} // namespace qel

int iMillerRabin(mpz_srcptr N, uint32_t base) {
    if (mpz_cmp_ui(N, 2) < 0) return 0;
    if (mpz_cmp_ui(N, 2) == 0) return 1;
    if (mpz_even_p(N)) return 0;
    qel::PrimeWork w(N);
    return qel::miller_rabin_core(N, base, w);
}
