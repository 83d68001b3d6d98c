// Divisibility by the table's odd primes without division.
#include "qel.h"
#include "prime_internal.h"

namespace qel {
namespace {

struct DivisorTable {
    OddPrimeDivisor d[kPrimeTableTop];
};

// Sieves the odd primes below 2^16 at compile time, in the order of
// ulPrime16 from entry 2, and inverts each modulo 2^64.
constexpr DivisorTable make_divisors() {
    DivisorTable t{};
    bool composite[65536] = {};
    int i = 2;
    for (uint32_t c = 3; c < 65536; c += 2) {
        if (composite[c]) continue;
        for (uint32_t k = c * c; k < 65536; k += 2 * c) composite[k] = true;
        t.d[i++] = {inverse_mod_2_64(c), UINT64_MAX / c};
    }
    return t;
}

constexpr DivisorTable kTable = make_divisors();
static_assert(kTable.d[2].inverse * 3 == 1 && kTable.d[2].bound == UINT64_MAX / 3);
static_assert(kTable.d[kPrimeTableTop - 1].bound == UINT64_MAX / 65521);

} // namespace

const OddPrimeDivisor* const kOddPrimeDivisors = kTable.d;

PrimeRun prime_run(int first, uint32_t top) {
    unsigned long product = 1, next;
    int end = first;
    while (end < kPrimeTableTop && ulPrime16[end] <= top &&
           !__builtin_mul_overflow(product, ulPrime16[end], &next)) {
        product = next;
        ++end;
    }
    return {end, product};
}

} // namespace qel
