// Internal pieces of the primality tests shared between their sources and
// the tests; not installed.
#ifndef QEL_PRIME_INTERNAL_H
#define QEL_PRIME_INTERNAL_H

#include <gmp.h>
#include <stdint.h>

namespace qel {

// Number of entries of ulPrime16 and the index of its last prime, 65537.
constexpr int kPrimeTableSize = 6545;
constexpr int kPrimeTableTop = 6543;

// Builds ulPrime16 unless it is built already (cheap test of entry 6543).
void ensure_prime_table();

// n^-1 modulo 2^64 for odd n by Newton's iteration x' = x (2 - n x), which
// doubles the number of correct low bits: n is its own inverse modulo 8, so
// five steps give 3 * 2^5 >= 64 bits.
constexpr uint64_t inverse_mod_2_64(uint64_t n) {
    uint64_t inv = n;
    for (int i = 0; i < 5; ++i) inv *= 2 - n * inv;
    return inv;
}

// Divisibility by the odd prime p = ulPrime16[i] (2 <= i <= 6542) without
// division: multiplication by p^-1 modulo 2^64 maps the multiples of p onto
// 0 .. (2^64 - 1) / p and every other value above that bound.
struct OddPrimeDivisor {
    uint64_t inverse; // p^-1 mod 2^64
    uint64_t bound;   // (2^64 - 1) / p
};
extern const OddPrimeDivisor* const kOddPrimeDivisors;
inline bool prime_divides(uint64_t n, int i) {
    return n * kOddPrimeDivisors[i].inverse <= kOddPrimeDivisors[i].bound;
}

// A run of table primes for one single-limb division: the entries from
// first (>= 2) up to, not including, end, as long as the primes are at most
// top and their product fits an unsigned long; at least the entry first when
// it is at most top. The caller's N modulo product is divisible by each
// prime of the run exactly when N is.
struct PrimeRun {
    int end;
    unsigned long product;
};
PrimeRun prime_run(int first, uint32_t top);

// Residue workspace of one probable-prime test on N: every temporary is
// created once with room for twice the bit length of N plus two limbs, so
// that no product of two residues (and no sum of a few of them) reallocates.
// The chain and the ladder use a, b, c, t, u, w; k, U and V are left to the
// tests that call them.
struct PrimeWork {
    mpz_t a, b, c, t, u, w, k, U, V;
    explicit PrimeWork(mpz_srcptr N);
    ~PrimeWork();
    PrimeWork(const PrimeWork&) = delete;
    PrimeWork& operator=(const PrimeWork&) = delete;
};

// Outcome of the Selfridge search: found (D, Q = (1 - D) / 4) or a proper
// factor of N met on the way.
struct SelfridgeParams {
    bool factor_found;
    long D;
    long Q;
};

// Selfridge's search over D = 5, -7, 9, -11, ... for the first D with
// Jacobi symbol (D/N) = -1, starting at |D| = start_abs_d (5 for the tests;
// other starts only to exercise the overflow exit). Records every |D| moved
// to in ulDmax; past 2147483645 it ends the program with the overflow
// message. N odd, N > 2, not a square.
SelfridgeParams selfridge_search(mpz_srcptr N, long start_abs_d = 5);

// The overflow exit of the Selfridge search: message with N and |D| on
// standard error, exit status 1.
[[noreturn]] void selfridge_overflow(mpz_srcptr N, long abs_d);
// Raises ulDmax to abs_d if it is lower; safe from several threads.
void record_dmax(long abs_d);

// Right-to-left Lucas chain: U_k and V_k of the sequences with parameters
// P, Q (discriminant D = P^2 - 4Q) modulo N (odd, > 2), any k >= 0.
void lucas_chain_rl(mpz_ptr U, mpz_ptr V, mpz_srcptr k, unsigned long P, long Q, long D,
                    mpz_srcptr N, PrimeWork& w);

// Left-to-right ladder for V alone: V_k, V_(k+1) and Q^k modulo N (odd,
// > 2) for k >= 1. Uses w.t and w.u as scratch.
void lucas_v_ladder(mpz_ptr Vk, mpz_ptr Vk1, mpz_ptr Qk, mpz_srcptr k, unsigned long P, long Q,
                    mpz_srcptr N, PrimeWork& w);

// The same ladder for Q = 1 and a residue P modulo N (0 <= P < N): V_k and
// V_(k+1) for k >= 1. Uses w.t and w.u as scratch.
void lucas_v_ladder_unit(mpz_ptr Vk, mpz_ptr Vk1, mpz_srcptr k, mpz_srcptr P, mpz_srcptr N,
                         PrimeWork& w);

// Left-to-right ladder for U alone with P = 1: U_k and U_(k+1) modulo N
// (odd, > 2) for k >= 1 and any small Q. Uses w.t, w.u and w.w as scratch.
void lucas_u_ladder(mpz_ptr Uk, mpz_ptr Uk1, mpz_srcptr k, long Q, mpz_srcptr N, PrimeWork& w);

// The tests after the preliminaries (N odd and > 2), on a prepared
// workspace; the public entry points add the preliminaries and the
// workspace. The strong Lucas test includes its perfect-square test.
int miller_rabin_core(mpz_srcptr N, uint32_t base, PrimeWork& w);
int strong_lucas_core(mpz_srcptr N, PrimeWork& w);
int extra_strong_lucas_core(mpz_srcptr N, uint32_t B, PrimeWork& w);

// True when a table prime above done_up_to (and below a bound that grows
// with N) divides N and shows that 2^(N-1) is not 1 modulo N, so that the
// base-2 strong test would reject N. N odd, > 2.
bool base2_fails_modulo_factor(mpz_srcptr N, uint32_t done_up_to);

// The two paths of the 64-bit test after trial division (n odd, n > 2):
// base-2 strong test and strong Lucas test through GMP integers, and the
// same two tests in machine words (Montgomery arithmetic). Both give the
// same answer and move ulDmax in the same way for every such n.
int bpsw64_gmp(uint64_t n);
int bpsw64_word(uint64_t n);

// iIsPrime64 with the GMP path for the tests after trial division, as a
// reference for the machine-word path.
int is_prime64_gmp(uint64_t n, uint32_t m);

} // namespace qel

#endif
