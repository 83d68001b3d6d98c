// The table of the primes below 2^16 with its sentinels, built once on first
// use by trial division of each odd candidate by the primes found so far.
// The build runs once, as the initialiser of a local static (the runtime's
// thread-safe initialisation does what std::call_once does; call_once itself
// would make the shared library export a symbol of a libstdc++ template),
// so threads that meet the table unbuilt at the same moment wait for one
// build and then read it.
#include "qel.h"
#include "prime_internal.h"

uint32_t ulPrime16[qel::kPrimeTableSize];

namespace {

void build_table() {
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

void build_once() {
    static const bool built = (build_table(), true);
    (void)built;
}

} // namespace

void vGenPrimes16(void) {
    build_once();
}

namespace qel {

void ensure_prime_table() {
    build_once();
}

} // namespace qel
