// Primality of a 64-bit value: trial division by the table's primes, then
// the Baillie-PSW pair, run in machine words.
#include "qel.h"
#include "prime_internal.h"

#include <algorithm>

namespace {

// The trial-division phase: 1 when n is proven prime, 0 when a table prime
// divides it, -1 when the walk reached a prime above the limit first. The
// walk tests each prime p in the order p > floor(sqrt(n)), p > limit, p | n;
// so the primes up to min(r, limit) are tried as divisors, and the first
// prime above that bound decides between the two other outcomes.
int trial_division(uint64_t n, uint32_t m, bool word_divisors) {
    qel::ensure_prime_table();
    const uint32_t limit = m <= 1 ? 1000 : std::min<uint32_t>(m, 65536);
    const uint32_t r = ulSqrt(n);
    const uint32_t bound = std::min(r, limit);
    const uint32_t* end = std::upper_bound(ulPrime16 + 2, ulPrime16 + qel::kPrimeTableTop, bound);
    const int stop = static_cast<int>(end - ulPrime16);
    if (word_divisors) {
        for (int i = 2; i < stop; ++i) {
            if (qel::prime_divides(n, i)) return 0;
        }
    } else {
        for (int i = 2; i < stop; ++i) {
            if (n % ulPrime16[i] == 0) return 0;
        }
    }
    return ulPrime16[stop] > r ? 1 : -1;
}

} // namespace

namespace qel {

// The GMP path: the base-2 strong test and the strong Lucas test through
// iPrP (no further trial division).
int bpsw64_gmp(uint64_t n) {
    mpz_t z;
    mpz_init2(z, 64);
    __mpz_set_ull(z, n);
    const int result = iPrP(z, 1, 2);
    mpz_clear(z);
    return result;
}

int is_prime64_gmp(uint64_t n, uint32_t m) {
    if (n <= 2 || (n & 1) == 0) return n == 2;
    const int td = trial_division(n, m, false);
    return td >= 0 ? td : bpsw64_gmp(n);
}

} // namespace qel

int iIsPrime64(uint64_t n, uint32_t m) {
    if (n <= 2 || (n & 1) == 0) return n == 2;
    const int td = trial_division(n, m, true);
    return td >= 0 ? td : qel::bpsw64_word(n);
}
