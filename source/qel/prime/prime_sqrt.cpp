// Integer square root of a 64-bit value.
#include "qel.h"

#include <cmath>

// The double nearest n is within n 2^-53 of it, and its correctly rounded
// square root is within about 1.5 units of 2^-53 relative of sqrt(n), that
// is within 2^-20 absolutely below 2^64. Truncated, the estimate r is s =
// floor(sqrt(n)) or one off (where sqrt(n) lies within 2^-20 of an
// integer). The two loops step r to s: down while r^2 > n, up while
// (r + 1)^2 <= n. r stays at most 2^32 - 1, so neither square overflows.
uint32_t ulSqrt(uint64_t n) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
    while (r * r > n) --r;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
    return static_cast<uint32_t>(r);
}
