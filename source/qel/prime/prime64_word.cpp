// The Baillie-PSW pair for odd 64-bit n in machine words: the base-2 strong
// test and the strong Lucas test with Selfridge's parameters, in Montgomery
// arithmetic with 128-bit products. Every step mirrors the GMP path (the
// same preliminaries, the same Selfridge search with its ulDmax record and
// its overflow exit, the same residues), so both give the same answer.
#include "qel.h"
#include "prime_internal.h"

#include <cmath>

namespace {

using u128 = unsigned __int128;

// Residues x R mod n with R = 2^64, n odd. mul() is Montgomery's reduction of
// the 128-bit product t = a b: with m = lo(t) n^-1 mod 2^64 the low words of
// t and m n agree, so (t - m n) / 2^64 = hi(t) - hi(m n), which lies in
// (-n, n) for a, b < n; adding n to a negative difference gives a b / R mod n
// in [0, n).
struct Mont {
    uint64_t n;
    uint64_t ninv; // n^-1 mod 2^64
    uint64_t one;  // R mod n

    explicit Mont(uint64_t modulus)
        : n(modulus), ninv(qel::inverse_mod_2_64(modulus)), one((0 - modulus) % modulus) {}
    uint64_t mul(uint64_t a, uint64_t b) const {
        const u128 t = static_cast<u128>(a) * b;
        const uint64_t m = static_cast<uint64_t>(t) * ninv;
        const uint64_t mn_hi = static_cast<uint64_t>((static_cast<u128>(m) * n) >> 64);
        const uint64_t hi = static_cast<uint64_t>(t >> 64);
        return hi >= mn_hi ? hi - mn_hi : hi - mn_hi + n;
    }
    uint64_t add(uint64_t a, uint64_t b) const {
        const uint64_t s = a + b; // may wrap past 2^64; then s - n is right
        return (s < a || s >= n) ? s - n : s;
    }
    uint64_t sub(uint64_t a, uint64_t b) const { return a >= b ? a - b : a - b + n; }
    // Montgomery form v R mod n of a signed value.
    uint64_t from_signed(int64_t v) const {
        const uint64_t a =
            v >= 0 ? static_cast<uint64_t>(v) % n
                   : (n - (static_cast<uint64_t>(0) - static_cast<uint64_t>(v)) % n) % n;
        return static_cast<uint64_t>((static_cast<u128>(a) << 64) % n);
    }
};

// Strong test to base 2: 2^d by left-to-right squaring, the multiplications
// by 2 being doublings.
bool strong_base2(const Mont& M, uint64_t n) {
    const uint64_t nm1 = n - 1;
    const int s = __builtin_ctzll(nm1);
    const uint64_t d = nm1 >> s;
    const uint64_t minus_one = M.n - M.one;
    int bit = 63 - __builtin_clzll(d);
    uint64_t y = M.add(M.one, M.one); // 2, for the top bit of d
    while (bit-- > 0) {
        y = M.mul(y, y);
        if ((d >> bit) & 1) y = M.add(y, y);
    }
    if (y == M.one || y == minus_one) return true;
    for (int j = 1; j < s; ++j) {
        y = M.mul(y, y);
        if (y == minus_one) return true;
        if (y == M.one) return false;
    }
    return false;
}

uint64_t gcd64(uint64_t a, uint64_t b) {
    while (b != 0) {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Jacobi symbol (a / n) for odd n, 0 <= a: the binary algorithm. Factors 2
// of a contribute (2/n) = -1 for n = 3, 5 (mod 8); swapping a and n flips
// the sign when both are 3 (mod 4).
int jacobi64(uint64_t a, uint64_t n) {
    a %= n;
    int j = 1;
    while (a != 0) {
        const int z = __builtin_ctzll(a);
        a >>= z;
        if ((z & 1) && ((n & 7) == 3 || (n & 7) == 5)) j = -j;
        if ((a & 3) == 3 && (n & 3) == 3) j = -j;
        const uint64_t t = a;
        a = n % t;
        n = t;
    }
    return n == 1 ? j : 0;
}

// (D / n) for a signed D: (-1 / n) = -1 exactly for n = 3 (mod 4).
int jacobi_signed(int64_t D, uint64_t n) {
    if (D >= 0) return jacobi64(static_cast<uint64_t>(D), n);
    const int j = jacobi64(static_cast<uint64_t>(0) - static_cast<uint64_t>(D), n);
    return (n & 3) == 3 ? -j : j;
}

bool is_square64(uint64_t n) {
    // Squares are 0, 1, 4 or 9 modulo 16; the root settles the rest.
    const unsigned r16 = n & 15;
    if (r16 != 0 && r16 != 1 && r16 != 4 && r16 != 9) return false;
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
    while (r * r > n) --r;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= n) ++r;
    return r * r == n;
}

// The Selfridge search as on GMP integers: false when a proper factor of n
// turns up.
bool selfridge64(uint64_t n, int64_t* D_out) {
    long abs_d = 5;
    for (;;) {
        const int64_t D = (abs_d & 3) == 1 ? abs_d : -abs_d;
        const uint64_t g = gcd64(n, static_cast<uint64_t>(abs_d));
        if (g > 1 && g < n) return false;
        if (jacobi_signed(D, n) == -1) {
            *D_out = D;
            return true;
        }
        abs_d += 2;
        qel::record_dmax(abs_d);
        if (abs_d > 2147483645) {
            mpz_t z;
            mpz_init2(z, 64);
            __mpz_set_ull(z, n);
            qel::selfridge_overflow(z, abs_d);
        }
    }
}

// Strong Lucas test with P = 1: the ladder for V_k, V_(k+1) and Q^k (see
// lucas_v_ladder) on Montgomery residues, then U_d from
// 2 V_(d+1) - V_d = D U_d, D being prime to n.
bool strong_lucas64(const Mont& M, uint64_t n) {
    if (is_square64(n)) return false;
    int64_t D;
    if (!selfridge64(n, &D)) return false;
    const int64_t Q = (1 - D) / 4;
    // n + 1 = d * 2^s, without forming n + 1 (n may be 2^64 - 1).
    uint64_t d = (n >> 1) + 1;
    int s = 1 + __builtin_ctzll(d);
    d >>= s - 1;

    const uint64_t one = M.one;
    const uint64_t q = M.from_signed(Q);
    const uint64_t two_q = M.add(q, q);
    uint64_t V = one;                // V_1 = P
    uint64_t V1 = M.sub(one, two_q); // V_2 = P^2 - 2Q
    uint64_t Qk = q;                 // Q^1
    for (int bit = 63 - __builtin_clzll(d); bit-- > 0;) {
        if (!((d >> bit) & 1)) {
            V1 = M.sub(M.mul(V, V1), Qk);
            V = M.sub(M.mul(V, V), M.add(Qk, Qk));
            Qk = M.mul(Qk, Qk);
        } else {
            const uint64_t Qk1 = M.mul(Qk, q);
            V = M.sub(M.mul(V, V1), Qk);
            V1 = M.sub(M.mul(V1, V1), M.add(Qk1, Qk1));
            Qk = M.mul(Qk, Qk1);
        }
    }
    if (V == 0 || M.sub(M.add(V1, V1), V) == 0) return true;
    for (int r = 1; r < s; ++r) {
        V = M.sub(M.mul(V, V), M.add(Qk, Qk));
        if (V == 0) return true;
        if (r + 1 < s) Qk = M.mul(Qk, Qk);
    }
    return false;
}

} // namespace

namespace qel {

int bpsw64_word(uint64_t n) {
    const Mont M(n);
    if (!strong_base2(M, n)) return 0;
    return strong_lucas64(M, n) ? 1 : 0;
}

} // namespace qel
