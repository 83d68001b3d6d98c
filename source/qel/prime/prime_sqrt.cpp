// Integer square root of a 64-bit value.
#include "qel.h"

// Newton's iteration x' = (x + n / x) / 2 from x = n / 2. Every iterate after
// the first is at least s = floor(sqrt(n)), since (x + n/x) / 2 >= sqrt(n),
// and the sequence falls until it reaches s or s + 1. It stops once x' and
// the quotient q = n / x are within one of each other; then s is x' unless
// x' * x' exceeds n, in which case s is q. Inputs at or above (2^32 - 1)^2
// are answered directly, which keeps x' * x' below 2^64.
uint32_t ulSqrt(uint64_t n) {
    if (n == 0) return 0;
    if (n <= 3) return 1;
    if (n <= 8) return 2;
    if (n > UINT64_C(0xFFFFFFFE00000000)) return 0xFFFFFFFFu;
    uint64_t x = n >> 1;
    uint64_t q, x1;
    for (;;) {
        q = n / x;
        x1 = (x + q) >> 1;
        if (x1 <= q + 1 && q <= x1 + 1) break;
        x = x1;
    }
    if (x1 * x1 > n) return static_cast<uint32_t>(q);
    return static_cast<uint32_t>(x1);
}
