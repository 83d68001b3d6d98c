// Divisibility by the table's odd primes without division.
#include "prime_internal.h"

namespace qel {
namespace {

struct DivisorTable {
    OddPrimeDivisor d[kPrimeTableTop];
};

// Sieves the odd primes below 2^16 at compile time, in the order of
// ulPrime16 from entry 2, and inverts each modulo 2^64 by Newton's
// iteration x' = x (2 - p x), which doubles the number of correct low bits
// (p is its own inverse modulo 8).
constexpr DivisorTable make_divisors() {
    DivisorTable t{};
    bool composite[65536] = {};
    int i = 2;
    for (uint32_t c = 3; c < 65536; c += 2) {
        if (composite[c]) continue;
        for (uint32_t k = c * c; k < 65536; k += 2 * c) composite[k] = true;
        uint64_t inv = c;
        for (int j = 0; j < 5; ++j) inv *= 2 - c * inv;
        t.d[i++] = {inv, UINT64_MAX / c};
    }
    return t;
}

constexpr DivisorTable kTable = make_divisors();
static_assert(kTable.d[2].inverse * 3 == 1 && kTable.d[2].bound == UINT64_MAX / 3);
static_assert(kTable.d[kPrimeTableTop - 1].bound == UINT64_MAX / 65521);

} // namespace

const OddPrimeDivisor* const kOddPrimeDivisors = kTable.d;

} // namespace qel
