// Selfridge's choice of Lucas parameters and its record ulDmax.
#include "qel.h"
#include "qel_internal.h"
#include "prime_internal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

uint32_t ulDmax;

namespace qel {

// Raised with a relaxed compare-and-swap, so searches on several threads
// keep the largest value without a data race.
void record_dmax(long abs_d) {
    std::atomic_ref<uint32_t> dmax(ulDmax);
    uint32_t seen = dmax.load(std::memory_order_relaxed);
    const uint32_t d = static_cast<uint32_t>(abs_d);
    while (d > seen && !dmax.compare_exchange_weak(seen, d, std::memory_order_relaxed)) {
    }
}

void selfridge_overflow(mpz_srcptr N, long abs_d) {
    fatal_exit_format(
        "\n ERROR: D overflows signed long in Lucas-Selfridge test.\n N=%Zd\n |D|=%ld\n\n", N,
        abs_d);
}

// Candidates D = 5, -7, 9, -11, ...: the sign is + exactly when |D| = 1
// (mod 4), so every candidate is 1 (mod 4) and Q = (1 - D) / 4 is exact. A
// gcd of N and |D| strictly between 1 and N is a factor. A gcd equal to N
// (N is itself |D|, as for N = 5) gives the symbol 0, and the search moves on.
// For a non-square N a D with symbol -1 comes early; a square never has one,
// which is why the callers reject squares first.
SelfridgeParams selfridge_search(mpz_srcptr N, long start_abs_d) {
    long abs_d = start_abs_d;
    for (;;) {
        const long D = (abs_d & 3) == 1 ? abs_d : -abs_d;
        const unsigned long g = mpz_gcd_ui(nullptr, N, static_cast<unsigned long>(abs_d));
        if (g > 1 && mpz_cmp_ui(N, g) > 0) return {true, 0, 0};
        if (mpz_si_kronecker(D, N) == -1) return {false, D, (1 - D) / 4};
        abs_d += 2;
        record_dmax(abs_d);
        if (abs_d > 2147483645) selfridge_overflow(N, abs_d);
    }
}

} // namespace qel
