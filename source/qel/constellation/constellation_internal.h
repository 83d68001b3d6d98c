// Internal helpers of the prime-constellation module; not installed.
#ifndef QEL_CONSTELLATION_INTERNAL_H
#define QEL_CONSTELLATION_INTERNAL_H

#include <mpfr.h>

#include <cstdint>
#include <vector>

namespace qel {

// The number of binary digits of v (0 for 0).
inline mpfr_prec_t bit_length(unsigned long v) {
    mpfr_prec_t n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// The primes up to n (inclusive), ascending.
std::vector<uint32_t> primes_up_to(uint32_t n);

// w(p): how many residues mod p the offsets occupy.
unsigned occupied_residues(const uint32_t* offsets, int k, uint32_t p);

// Why the offsets are no pattern (nullptr when they are one): k members, 1
// to QEL_PATTERN_MAX_MEMBERS, the first 0, strictly ascending, the last at
// most QEL_PATTERN_MAX_DIAMETER.
const char* pattern_malformed(const uint32_t* offsets, int k);

// The least prime q <= k whose residues the offsets cover, or 0 when the
// pattern is admissible. The offsets must be well formed.
uint32_t covered_prime(const uint32_t* offsets, int k);

// The Hardy-Littlewood constant of a well-formed pattern into C, with a
// relative error below 2^-W before the final rounding to C's precision.
void pattern_constant(mpfr_ptr C, const uint32_t* offsets, int k, mpfr_prec_t W);
// The same through a cache of the last pattern's constant (at W + 8 bits);
// not reentrant.
void pattern_constant_cached(mpfr_ptr C, const uint32_t* offsets, int k, mpfr_prec_t W);

// I_k(x) for x > 2 finite and 1 <= k <= QEL_PATTERN_MAX_MEMBERS, to the
// precision p of the caller (within half a unit of I's last place plus
// 2^-(p+8) relative).
void pattern_integral(mpfr_ptr I, mpfr_srcptr x, int k, mpfr_prec_t p);

} // namespace qel

#endif
