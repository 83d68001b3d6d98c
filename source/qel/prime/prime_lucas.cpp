// The Lucas probable-prime tests: with Selfridge's parameters (plain and
// strong) and the extra-strong test with Q = 1.
//
// For a prime N not dividing Q D, with e = (D/N): N divides U_(N-e); writing
// N - e = d * 2^s with d odd, either N divides U_d or it divides one of
// V_(d * 2^r), 0 <= r < s (the strong form). With Q = 1 and e the symbol,
// also U_d = 0 comes with V_d = +-2, and V_(d * 2^r) = 0 for r < s - 1 (the
// extra-strong form). A composite N that passes is a pseudoprime of the kind.
#include "qel.h"
#include "prime_internal.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>

namespace {

// The preliminaries all tests share: -1 when the test has to go on.
int preliminaries(mpz_srcptr N) {
    if (mpz_cmp_ui(N, 2) < 0) return 0;
    if (mpz_cmp_ui(N, 2) == 0) return 1;
    if (mpz_even_p(N)) return 0;
    return -1;
}

// N divides U_k, given V_k, V_(k+1) and gcd(N, D) = 1: from
// 2 V_(k+1) = P V_k + D U_k, N divides U_k exactly when it divides
// 2 V_(k+1) - P V_k.
bool divides_u(mpz_srcptr Vk, mpz_srcptr Vk1, unsigned long P, mpz_srcptr N, mpz_ptr t) {
    mpz_mul_2exp(t, Vk1, 1);
    mpz_submul_ui(t, Vk, P);
    return mpz_divisible_p(t, N) != 0;
}

} // namespace

namespace qel {

// The strong conditions for P = 1 and Q != -1 prime to N, d = w.k > 1 odd,
// N + 1 = d * 2^s, through the sequences with P' = P^2 / Q - 2 = 1/Q - 2
// and Q' = 1 modulo N, whose roots are a/b and b/a when a, b are those of
// (P, Q). Every factor removed below is a unit modulo N, so each equivalence
// is exact (no answer changes):
//     V'_m = V_2m / Q^m,  U'_m = U_2m / (P Q^(m-1)) = U_2m / Q^(m-1).
// With d = 2e + 1 and P = 1, U_d = U_(2e+2) + Q U_2e and
// V_d = V_(2e+2) + Q V_2e, so
//     V_d = Q^(e+1) (V'_e + V'_(e+1)),   U_d = Q^e (U'_e + U'_(e+1)),
// and D' (U'_e + U'_(e+1)) = (P' + 2) (V'_(e+1) - V'_e) with D' = D / Q^2
// (D is prime to N, its symbol being -1) and P' + 2 = 1/Q. Hence
//     U_d = 0  <=>  V'_e = V'_(e+1),    V_d = 0  <=>  V'_e + V'_(e+1) = 0,
// and for r >= 1, V_(d 2^r) = Q^(d 2^(r-1)) V'_(d 2^(r-1)), where
// V'_d = V'_e V'_(e+1) - P' and V'_2m = V'_m^2 - 2 with no power of Q.
// The ladder for V' costs one square and one product per bit where the U
// ladder costs three squares.
static int strong_lucas_unit(mpz_srcptr N, long Q, mp_bitcnt_t s, PrimeWork& w) {
    mpz_ptr Pp = w.a, Ve = w.V, Ve1 = w.U, W = w.b, t = w.t;
    mpz_set_si(t, Q);
    mpz_invert(Pp, t, N);
    mpz_sub_ui(Pp, Pp, 2);
    if (mpz_sgn(Pp) < 0) mpz_add(Pp, Pp, N);
    mpz_tdiv_q_2exp(w.c, w.k, 1); // e >= 1
    lucas_v_ladder_unit(Ve, Ve1, w.c, Pp, N, w);
    if (mpz_cmp(Ve, Ve1) == 0) return 1;
    mpz_add(t, Ve, Ve1);
    if (mpz_cmp(t, N) == 0 || mpz_sgn(t) == 0) return 1;
    mpz_mul(t, Ve, Ve1);
    mpz_sub(t, t, Pp);
    mpz_mod(W, t, N);
    for (mp_bitcnt_t r = 1; r < s; ++r) {
        if (r > 1) {
            mpz_mul(t, W, W);
            mpz_sub_ui(t, t, 2);
            mpz_mod(W, t, N);
        }
        if (mpz_sgn(W) == 0) return 1;
    }
    return 0;
}

// Strong test with Selfridge's P = 1, Q = (1 - D) / 4 and the index
// N + 1 = d * 2^s. For Q = -1 (D = 5) V_d and V_(d+1) come from the V
// ladder, with Q^d = -1; the symbol -1 makes D prime to N, so U_d follows
// from them. For other Q the U ladder gives U_d and U_(d+1), whence
// V_d = 2 U_(d+1) - U_d and Q^d = (V_d^2 - D U_d^2) / 4.
int strong_lucas_core(mpz_srcptr N, PrimeWork& w) {
    if (mpz_perfect_square_p(N)) return 0;
    const SelfridgeParams sp = selfridge_search(N);
    if (sp.factor_found) return 0;
    mpz_add_ui(w.k, N, 1);
    const mp_bitcnt_t s = mpz_scan1(w.k, 0);
    mpz_tdiv_q_2exp(w.k, w.k, s);
    mpz_ptr V = w.V, Qd = w.a, T = w.b, t = w.t;
    if (sp.Q == -1) {
        mpz_ptr V1 = w.U;
        lucas_v_ladder(V, V1, Qd, w.k, 1, sp.Q, N, w);
        if (mpz_sgn(V) == 0 || divides_u(V, V1, 1, N, t)) return 1;
    } else if (mpz_cmp_ui(w.k, 1) > 0 && mpz_gcd_ui(nullptr, N, std::labs(sp.Q)) == 1) {
        return strong_lucas_unit(N, sp.Q, s, w);
    } else {
        mpz_ptr U = w.U, U1 = w.c;
        lucas_u_ladder(U, U1, w.k, sp.Q, N, w);
        if (mpz_sgn(U) == 0) return 1;
        mpz_mul_2exp(t, U1, 1);
        mpz_sub(t, t, U);
        mpz_mod(V, t, N);
        if (mpz_sgn(V) == 0) return 1;
        // 4 Q^d, then two halvings modulo N.
        mpz_mul(t, V, V);
        mpz_mul(w.u, U, U);
        mpz_mul_si(w.u, w.u, sp.D);
        mpz_sub(t, t, w.u);
        mpz_mod(Qd, t, N);
        for (int i = 0; i < 2; ++i) {
            if (mpz_odd_p(Qd)) mpz_add(Qd, Qd, N);
            mpz_tdiv_q_2exp(Qd, Qd, 1);
        }
    }
    // V_(2m) = V_m^2 - 2 Q^m, with m = d * 2^(r-1) and the power squared
    // along.
    mpz_mul_2exp(T, Qd, 1);
    for (mp_bitcnt_t r = 1; r < s; ++r) {
        mpz_mul(t, V, V);
        mpz_sub(t, t, T);
        mpz_mod(V, t, N);
        if (mpz_sgn(V) == 0) return 1;
        if (r + 1 < s) {
            mpz_mul(t, Qd, Qd);
            mpz_mod(Qd, t, N);
            mpz_mul_2exp(T, Qd, 1);
        }
    }
    return 0;
}

// Extra-strong test. P starts at B (B > 2 as a signed 32-bit value, else 3)
// and moves up only while N divides D = P^2 - 4, which is held in 64 bits
// and so exact for every P that can arise. The symbol decides between the
// indices N + 1 and N - 1; no further P with symbol -1 is sought.
int extra_strong_lucas_core(mpz_srcptr N, uint32_t B, PrimeWork& w) {
    uint64_t P = static_cast<int32_t>(B) > 2 ? B : 3;
    int iJ;
    for (;;) {
        const uint64_t D = P * P - 4;
        const unsigned long g = mpz_gcd_ui(nullptr, N, static_cast<unsigned long>(D));
        if (g != 1) {
            if (mpz_cmp_ui(N, g) > 0) return 0;
            ++P;
            continue;
        }
        iJ = mpz_ui_kronecker(static_cast<unsigned long>(D), N);
        assert(iJ != 0);
        break;
    }
    if (iJ == -1)
        mpz_add_ui(w.k, N, 1);
    else
        mpz_sub_ui(w.k, N, 1);
    const mp_bitcnt_t s = mpz_scan1(w.k, 0);
    mpz_tdiv_q_2exp(w.k, w.k, s);
    mpz_ptr V = w.V, V1 = w.U, Qk = w.a, t = w.t;
    lucas_v_ladder(V, V1, Qk, w.k, static_cast<unsigned long>(P), 1, N, w);
    if (mpz_sgn(V) == 0) return 1;
    if (divides_u(V, V1, static_cast<unsigned long>(P), N, t)) {
        mpz_sub_ui(t, V, 2);
        if (mpz_divisible_p(t, N)) return 1;
        mpz_add_ui(t, V, 2);
        if (mpz_divisible_p(t, N)) return 1;
    }
    for (mp_bitcnt_t r = 1; r + 1 < s; ++r) {
        mpz_mul(t, V, V);
        mpz_sub_ui(t, t, 2);
        mpz_mod(V, t, N);
        if (mpz_sgn(V) == 0) return 1;
    }
    return 0;
}

} // namespace qel

// Plain Lucas test with Selfridge's parameters by the right-to-left chain:
// N passes when it divides U_(N+1).
int iLucasSelfridge(mpz_srcptr N) {
    const int pre = preliminaries(N);
    if (pre >= 0) return pre;
    if (mpz_perfect_square_p(N)) return 0;
    qel::PrimeWork w(N);
    const qel::SelfridgeParams sp = qel::selfridge_search(N);
    if (sp.factor_found) return 0;
    mpz_add_ui(w.k, N, 1);
    qel::lucas_chain_rl(w.U, w.V, w.k, 1, sp.Q, sp.D, N, w);
    return mpz_sgn(w.U) == 0;
}

int iStrongLucasSelfridge(mpz_srcptr N) {
    const int pre = preliminaries(N);
    if (pre >= 0) return pre;
    qel::PrimeWork w(N);
    return qel::strong_lucas_core(N, w);
}

int iExtraStrongLucas(mpz_srcptr N, uint32_t B) {
    const int pre = preliminaries(N);
    if (pre >= 0) return pre;
    qel::PrimeWork w(N);
    return qel::extra_strong_lucas_core(N, B, w);
}
