// Size guard: estimates of a result's size made from its operands before the
// result is computed, so that an operation whose value could not be held is
// refused instead of being handed to GMP.
//
// Sizes are measured as log2 of the magnitude, so that a value fits, at most
// kMaxBits bits, exactly when its estimate is below kMaxBits. The estimates
// are upper bounds or as good as exact:
//   a * b    log2|a| + log2|b|, exact up to rounding
//   a ^ e    e * log2|a|, exact up to rounding (odd part and shift together)
//   n!       Stirling's series cut after its first correction, an upper
//            bound that exceeds log2 n! by less than 0.01, and by less than
//            1e-18 near the bound
//   n#       n / ln 2, from the first Chebyshev function staying below n for
//            every n up to 10^19 (far beyond a word); the true size is within
//            about 3 sqrt(n) bits below, a few parts in 10^5 near the bound
// Doubles carry 53 bits; with magnitudes near 2^32 the rounding is a few
// millionths of a bit, so only a value within that distance of the bound can
// be judged on the wrong side of it.
#include "expr_internal.h"

#include <cmath>
#include <numbers>

namespace qel::expr {

double log2_abs(mpz_srcptr a) {
    // |d| in [0.5, 1) with a = d * 2^exponent, d truncated to 53 bits
    long exponent = 0;
    const double d = mpz_get_d_2exp(&exponent, a);
    return static_cast<double>(exponent) + std::log2(std::fabs(d));
}

bool fits(double log2_magnitude) {
    return log2_magnitude < kMaxBits;
}

// ln n! < n ln n - n + ln(2 pi n) / 2 + 1 / (12 n) for n >= 1, while the
// same sum with 1 / (12 n + 1) is below ln n! (Robbins' bounds).
double log2_factorial(unsigned long n) {
    if (n < 2) return 0;
    const double x = static_cast<double>(n);
    const double ln =
        x * (std::log(x) - 1) + 0.5 * std::log(2 * std::numbers::pi * x) + 1 / (12 * x);
    return ln / std::numbers::ln2;
}

// ln n# is the first Chebyshev function theta(n), the sum of ln p over the
// primes p <= n; theta(n) < n has been proven for all n below 10^19.
double log2_primorial(unsigned long n) {
    return n < 2 ? 0 : static_cast<double>(n) / std::numbers::ln2;
}

} // namespace qel::expr
