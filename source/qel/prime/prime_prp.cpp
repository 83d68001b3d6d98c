// The probable-prime driver: trial division, then the Baillie-PSW pair (the
// base-2 strong test and the strong Lucas test with Selfridge's parameters),
// then on request strong tests to further prime bases with an extra-strong
// Lucas test after every fifth of them.
#include "qel.h"
#include "prime_internal.h"

#include <algorithm>

namespace {

// 2^e mod p for p < 2^16.
uint32_t pow2_mod(uint64_t e, uint32_t p) {
    uint64_t result = 1, base = 2 % p;
    for (; e != 0; e >>= 1) {
        if (e & 1) result = result * base % p;
        base = base * base % p;
    }
    return static_cast<uint32_t>(result);
}

} // namespace

namespace qel {

// A shortcut that never changes an answer: true when a table prime p above
// the trial-division limit divides N and 2^(N-1) is not 1 modulo p. Then
// 2^(N-1) is not 1 modulo N either, and the base-2 strong test, which
// implies 2^(N-1) = 1 (mod N), rejects N; false sends N on to that test as
// before. By Fermat 2^(N-1) = 2^((N-1) mod (p-1)) (mod p). The primes are
// taken in runs whose product fits a limb, one single-limb division per run.
bool base2_fails_modulo_factor(mpz_srcptr N, uint32_t done_up_to) {
    // The exponentiation costs about bits^2 per prime it is spared, the scan
    // about bits per run of primes: the bound balances the two.
    const uint64_t bits = mpz_sizeinbase(N, 2);
    const uint64_t wanted = bits * bits / 64;
    const uint32_t top = static_cast<uint32_t>(std::min<uint64_t>(wanted, 65536));
    if (top <= done_up_to) return false;
    qel::ensure_prime_table();
    int i = static_cast<int>(
        std::upper_bound(ulPrime16 + 2, ulPrime16 + qel::kPrimeTableTop, done_up_to) - ulPrime16);
    while (i < qel::kPrimeTableTop && ulPrime16[i] <= top) {
        const qel::PrimeRun run = qel::prime_run(i, top);
        const unsigned long rest = mpz_fdiv_ui(N, run.product);
        for (; i < run.end; ++i) {
            if (!qel::prime_divides(rest, i)) continue;
            const uint32_t p = ulPrime16[i];
            const uint64_t e = (mpz_fdiv_ui(N, p - 1) + p - 2) % (p - 1);
            if (pow2_mod(e, p) != 1) return true;
        }
    }
    return false;
}

} // namespace qel

int iPrP(mpz_srcptr N, uint32_t t, uint32_t m) {
    if (mpz_cmp_ui(N, 2) < 0) return 0;
    if (mpz_cmp_ui(N, 2) == 0) return 1;
    if (mpz_even_p(N)) return 0;
    uint32_t tried = 2; // every prime up to this bound is known not to divide N
    if (m != 2) {
        // ulPrmDiv reads a limit below 2 as 1000.
        const uint32_t f = ulPrmDiv(N, m);
        if (f == 1) return 1;
        if (f >= 2) return 0;
        tried = m < 2 ? 1000 : m;
    }
    if (qel::base2_fails_modulo_factor(N, tried)) return 0;
    // One workspace for every test of the run: nothing is allocated below.
    qel::PrimeWork w(N);
    if (!qel::miller_rabin_core(N, 2, w)) return 0;
    if (!qel::strong_lucas_core(N, w)) return 0;
    if (t <= 1) return 1;
    const uint32_t n = t < 6543 ? t : 6543;
    qel::ensure_prime_table();
    for (uint32_t i = 2; i <= n; ++i) {
        if (!qel::miller_rabin_core(N, ulPrime16[i], w)) return 0;
        if (i % 5 == 0 && !qel::extra_strong_lucas_core(N, ulPrime16[i / 5 + 1], w)) return 0;
    }
    return 1;
}
