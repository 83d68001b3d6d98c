// Slow, independent references for the primality tests: each computes its
// definition directly with GMP calls and shares no code with the library
// beyond its holder for GMP integers.
// Lucas sequences come from powers of the 2x2 matrix [[P, -Q], [1, 0]],
// whose k-th power is [[U_(k+1), -Q U_k], [U_k, -Q U_(k-1)]].
#ifndef TEST_PRIME_REFERENCE_H
#define TEST_PRIME_REFERENCE_H

#include "test_mpz.h"

#include <gmp.h>

#include <cstdint>
#include <vector>

namespace ref {

using test::Z;

inline void set_u64(mpz_ptr z, uint64_t x) {
    mpz_set_ui(z, static_cast<unsigned long>(x >> 32));
    mpz_mul_2exp(z, z, 32);
    mpz_add_ui(z, z, static_cast<unsigned long>(x & 0xFFFFFFFFu));
}

// is_prime[n] for 0 <= n <= limit.
inline std::vector<bool> sieve(uint32_t limit) {
    std::vector<bool> p(limit + 1, true);
    p[0] = false;
    if (limit >= 1) p[1] = false;
    for (uint64_t i = 2; i * i <= limit; ++i)
        if (p[i])
            for (uint64_t j = i * i; j <= limit; j += i) p[j] = false;
    return p;
}

// U_k and V_k modulo N (N odd > 1) for integer parameters P, Q and k >= 0.
inline void lucas_uv(mpz_ptr U, mpz_ptr V, mpz_srcptr N, mpz_srcptr P, mpz_srcptr Q, mpz_srcptr k) {
    // Result R = I, base B = [[P, -Q], [1, 0]]; square and multiply.
    Z r00(1), r01(0), r10(0), r11(1), b00, b01, b10(1), b11(0);
    mpz_mod(b00, P, N);
    mpz_neg(b01, Q);
    mpz_mod(b01, b01, N);
    Z t00, t01, t10, t11;
    auto mul = [&](mpz_ptr a00, mpz_ptr a01, mpz_ptr a10, mpz_ptr a11, mpz_srcptr c00,
                   mpz_srcptr c01, mpz_srcptr c10, mpz_srcptr c11) {
        mpz_mul(t00, a00, c00);
        mpz_addmul(t00, a01, c10);
        mpz_mul(t01, a00, c01);
        mpz_addmul(t01, a01, c11);
        mpz_mul(t10, a10, c00);
        mpz_addmul(t10, a11, c10);
        mpz_mul(t11, a10, c01);
        mpz_addmul(t11, a11, c11);
        mpz_mod(a00, t00, N);
        mpz_mod(a01, t01, N);
        mpz_mod(a10, t10, N);
        mpz_mod(a11, t11, N);
    };
    const size_t bits = mpz_sizeinbase(k, 2);
    for (size_t i = 0; i < bits; ++i) {
        if (mpz_tstbit(k, i)) mul(r00, r01, r10, r11, b00, b01, b10, b11);
        // All four products are formed before any entry is written.
        mul(b00, b01, b10, b11, b00, b01, b10, b11);
    }
    // U_k = r10, U_(k+1) = r00, V_k = 2 U_(k+1) - P U_k.
    mpz_set(U, r10);
    mpz_mul_2exp(V, r00, 1);
    mpz_submul(V, P, r10);
    mpz_mod(V, V, N);
}

inline void lucas_uv(mpz_ptr U, mpz_ptr V, mpz_srcptr N, long P, long Q, mpz_srcptr k) {
    Z p(P), q(Q);
    lucas_uv(U, V, N, p, q, k);
}

// -1: N < 2 or even (answer 0), 1: N = 2, 0: go on.
inline int pre(mpz_srcptr N, int* answer) {
    if (mpz_cmp_ui(N, 2) < 0 || (mpz_cmp_ui(N, 2) > 0 && mpz_even_p(N))) {
        *answer = 0;
        return 1;
    }
    if (mpz_cmp_ui(N, 2) == 0) {
        *answer = 1;
        return 1;
    }
    return 0;
}

// Strong test with the base rule: 0 and 1 mean 2; a base N divides moves up.
// The composites it passes are OEIS A001262 for base 2, A020229 for base 3.
inline int sprp(mpz_srcptr N, unsigned long base) {
    int a;
    if (pre(N, &a)) return a;
    unsigned long b = base < 2 ? 2 : base;
    Z g, B;
    for (;;) {
        mpz_set_ui(B, b);
        mpz_gcd(g, N, B);
        if (mpz_cmp_ui(g, 1) == 0) break;
        if (mpz_cmp(g, N) < 0) return 0;
        ++b;
    }
    Z nm1, d, e, y;
    mpz_sub_ui(nm1, N, 1);
    mpz_set(d, nm1);
    unsigned s = 0;
    while (mpz_even_p(d)) {
        mpz_tdiv_q_2exp(d, d, 1);
        ++s;
    }
    mpz_powm(y, B, d, N);
    if (mpz_cmp_ui(y, 1) == 0) return 1;
    for (unsigned r = 0; r < s; ++r) {
        mpz_mul_2exp(e, d, r);
        mpz_powm(y, B, e, N);
        if (mpz_cmp(y, nm1) == 0) return 1;
    }
    return 0;
}

// Selfridge's D, or 0 when a proper factor of N turns up (N odd, not square).
inline long selfridge_d(mpz_srcptr N) {
    for (long a = 5, sign = 1;; a += 2, sign = -sign) {
        Z g, A(a), D(sign * a);
        mpz_gcd(g, N, A);
        if (mpz_cmp_ui(g, 1) > 0 && mpz_cmp(g, N) < 0) return 0;
        if (mpz_jacobi(D, N) == -1) return sign * a;
    }
}

// d and s of W = d * 2^s.
inline unsigned split2(mpz_ptr d, mpz_srcptr W) {
    mpz_set(d, W);
    unsigned s = 0;
    while (mpz_even_p(d)) {
        mpz_tdiv_q_2exp(d, d, 1);
        ++s;
    }
    return s;
}

// Lucas test with Selfridge's parameters, U_(N+1) = 0: the composites it
// passes are OEIS A217120.
inline int lucas_selfridge(mpz_srcptr N) {
    int a;
    if (pre(N, &a)) return a;
    if (mpz_perfect_square_p(N)) return 0;
    const long D = selfridge_d(N);
    if (D == 0) return 0;
    Z k, U, V;
    mpz_add_ui(k, N, 1);
    lucas_uv(U, V, N, 1, (1 - D) / 4, k);
    return mpz_sgn(U) == 0;
}

// Strong Lucas test with Selfridge's parameters: the composites it passes are
// OEIS A217255.
inline int strong_lucas_selfridge(mpz_srcptr N) {
    int a;
    if (pre(N, &a)) return a;
    if (mpz_perfect_square_p(N)) return 0;
    const long D = selfridge_d(N);
    if (D == 0) return 0;
    const long Q = (1 - D) / 4;
    Z W, d, e, U, V;
    mpz_add_ui(W, N, 1);
    const unsigned s = split2(d, W);
    lucas_uv(U, V, N, 1, Q, d);
    if (mpz_sgn(U) == 0) return 1;
    for (unsigned r = 0; r < s; ++r) {
        mpz_mul_2exp(e, d, r);
        lucas_uv(U, V, N, 1, Q, e);
        if (mpz_sgn(V) == 0) return 1;
    }
    return 0;
}

// Extra-strong test as defined for the library: P from B (B <= 2 as a signed
// 32-bit value means 3), moved up while N divides P^2 - 4; index N + 1 or
// N - 1 by the symbol; V_d = 0, or U_d = 0 with V_d = +-2, or
// V_(d * 2^r) = 0 for 1 <= r <= s - 2.
inline int extra_strong(mpz_srcptr N, uint32_t B) {
    int a;
    if (pre(N, &a)) return a;
    Z P(static_cast<int32_t>(B) > 2 ? static_cast<long>(B) : 3L), D, g;
    int J;
    for (;;) {
        mpz_mul(D, P, P);
        mpz_sub_ui(D, D, 4);
        mpz_gcd(g, N, D);
        if (mpz_cmp_ui(g, 1) == 0) {
            J = mpz_jacobi(D, N);
            break;
        }
        if (mpz_cmp(g, N) < 0) return 0;
        mpz_add_ui(P, P, 1);
    }
    Z W, d, e, U, V, one(1), x;
    if (J == -1)
        mpz_add_ui(W, N, 1);
    else
        mpz_sub_ui(W, N, 1);
    const unsigned s = split2(d, W);
    lucas_uv(U, V, N, P, one, d);
    if (mpz_sgn(V) == 0) return 1;
    if (mpz_sgn(U) == 0) {
        mpz_sub_ui(x, V, 2);
        if (mpz_divisible_p(x, N)) return 1;
        mpz_add_ui(x, V, 2);
        if (mpz_divisible_p(x, N)) return 1;
    }
    for (unsigned r = 1; r + 2 <= s; ++r) {
        mpz_mul_2exp(e, d, r);
        lucas_uv(U, V, N, P, one, e);
        if (mpz_sgn(V) == 0) return 1;
    }
    return 0;
}

// Exact primality of a 64-bit n: strong tests to the primes 2 .. 37, which
// together admit no composite below 3.3 * 10^24.
inline bool is_prime_u64(uint64_t n) {
    static const unsigned bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (unsigned p : bases) {
        if (n == p) return true;
        if (n % p == 0) return false;
    }
    Z N;
    set_u64(N, n);
    for (unsigned p : bases)
        if (!sprp(N, p)) return false;
    return true;
}

// A 64-bit pseudo-random generator (splitmix64) for reproducible inputs.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += UINT64_C(0x9E3779B97F4A7C15));
        z = (z ^ (z >> 30)) * UINT64_C(0xBF58476D1CE4E5B9);
        z = (z ^ (z >> 27)) * UINT64_C(0x94D049BB133111EB);
        return z ^ (z >> 31);
    }
};

} // namespace ref

#endif
