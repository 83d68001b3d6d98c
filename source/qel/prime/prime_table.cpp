// The table of the primes below 2^16 with its sentinels, built once on first
// use by trial division of each odd candidate by the primes found so far.
#include "qel.h"
#include "prime_internal.h"

uint32_t ulPrime16[qel::kPrimeTableSize];

void vGenPrimes16(void) {
    if (ulPrime16[qel::kPrimeTableTop] == 65537) return;
    ulPrime16[0] = 1;
    ulPrime16[1] = 2;
    ulPrime16[2] = 3;
    int next = 3;
    for (uint32_t c = 5; c <= 65537; c += 2) {
        // c is prime once a quotient falls below its divisor: every prime up
        // to sqrt(c) has been tried by then. The table always holds a prime
        // above sqrt(c), so the walk ends inside it.
        for (int i = 2;; ++i) {
            const uint32_t p = ulPrime16[i];
            const uint32_t q = c / p;
            if (q < p) {
                ulPrime16[next++] = c;
                break;
            }
            if (q * p == c) break;
        }
    }
    ulPrime16[qel::kPrimeTableTop + 1] = 0;
}

namespace qel {

void ensure_prime_table() {
    if (ulPrime16[kPrimeTableTop] != 65537) vGenPrimes16();
}

} // namespace qel
