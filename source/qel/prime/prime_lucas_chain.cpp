// Lucas sequences modulo N: the right-to-left chain for U_k and V_k, and two
// left-to-right ladders, one for V_k alone and one for U_k with P = 1.
//
// With parameters P, Q and discriminant D = P^2 - 4Q the sequences start
// U_0 = 0, U_1 = 1, V_0 = 2, V_1 = P and obey
//     U_2m = U_m V_m,                 V_2m = V_m^2 - 2 Q^m,
//     U_(m+n) = (U_m V_n + U_n V_m) / 2,
//     V_(m+n) = (V_m V_n + D U_m U_n) / 2,
//     V_(m+n) = V_m V_n - Q^n V_(m-n)  (m >= n),
//     U_(2m+1) = U_(m+1)^2 - Q U_m^2,    V_m = 2 U_(m+1) - P U_m,
//     V_m^2 - D U_m^2 = 4 Q^m.
// The residues modulo N are those of the integer sequences, so they do not
// depend on the way they are computed. N is odd: halving modulo N adds N to
// an odd value and shifts, and no modular inverse is needed anywhere.
#include "prime_internal.h"

namespace qel {
namespace {

// r = x mod N in [0, N).
inline void reduce(mpz_ptr r, mpz_srcptr x, mpz_srcptr N) {
    mpz_tdiv_r(r, x, N);
    if (mpz_sgn(r) < 0) mpz_add(r, r, N);
}

// r = x / 2 mod N in [0, N): an odd x takes N first, which makes it even
// without changing its residue.
inline void halve(mpz_ptr r, mpz_ptr x, mpz_srcptr N) {
    if (mpz_odd_p(x)) mpz_add(x, x, N);
    mpz_fdiv_q_2exp(x, x, 1);
    reduce(r, x, N);
}

// x = v mod N for a signed word.
inline void set_residue(mpz_ptr x, long v, mpz_srcptr N) {
    mpz_set_si(x, v);
    reduce(x, x, N);
}

} // namespace

// The chain keeps the pair (U, V) for the bits of k scanned so far and the
// pair (U2, V2) = (U_(2^j), V_(2^j)) with Qp = Q^(2^(j-1)) for the bit j at
// hand: U2 and V2 double with Qp, then a set bit adds 2^j to the index of
// (U, V) by the addition formulas. The Q power is not squared after the last
// position, where it would not be used.
void lucas_chain_rl(mpz_ptr U, mpz_ptr V, mpz_srcptr k, unsigned long P, long Q, long D,
                    mpz_srcptr N, PrimeWork& w) {
    mpz_ptr U2 = w.a, V2 = w.b, Qp = w.c, t = w.t, u = w.u, x = w.w;
    if (mpz_tstbit(k, 0)) {
        mpz_set_ui(U, 1);
        mpz_set_ui(V, P);
        reduce(V, V, N);
    } else {
        mpz_set_ui(U, 0);
        mpz_set_ui(V, 2);
        reduce(V, V, N);
    }
    if (mpz_sgn(k) == 0) return;
    mpz_set_ui(U2, 1);
    mpz_set_ui(V2, P);
    reduce(V2, V2, N);
    set_residue(Qp, Q, N);
    const mp_bitcnt_t bits = mpz_sizeinbase(k, 2);
    for (mp_bitcnt_t j = 1; j < bits; ++j) {
        mpz_mul(t, U2, V2);
        reduce(U2, t, N);
        mpz_mul(t, V2, V2);
        mpz_submul_ui(t, Qp, 2);
        reduce(V2, t, N);
        if (mpz_tstbit(k, j)) {
            mpz_mul(t, U2, V);
            mpz_mul(u, U, V2);
            mpz_add(t, t, u);
            mpz_mul(u, V2, V);
            mpz_mul(x, U2, U);
            mpz_mul_si(x, x, D);
            mpz_add(u, u, x);
            halve(U, t, N);
            halve(V, u, N);
        }
        if (j + 1 < bits) {
            mpz_mul(t, Qp, Qp);
            reduce(Qp, t, N);
        }
    }
}

// From (V_m, V_(m+1)) with Q^m the ladder steps to m' = 2m or 2m + 1:
//     bit 0:  V_2m = V_m^2 - 2 Q^m,         V_(2m+1) = V_m V_(m+1) - P Q^m,
//     bit 1:  V_(2m+1) = V_m V_(m+1) - P Q^m, V_(2m+2) = V_(m+1)^2 - 2 Q^(m+1),
// and Q^m' = (Q^m)^2, times Q for a set bit. Two products per bit, and a
// third (the square of Q^m) only where Q is not +1 or -1: for Q = 1 the power
// is 1 and for Q = -1 it is a sign. Products are reduced in full each time.
void lucas_v_ladder(mpz_ptr Vk, mpz_ptr Vk1, mpz_ptr Qk, mpz_srcptr k, unsigned long P, long Q,
                    mpz_srcptr N, PrimeWork& w) {
    mpz_ptr t = w.t, u = w.u;
    const bool unit_q = Q == 1 || Q == -1;
    // Sign of Q^m while Q is a unit; the residue Qk otherwise.
    int qs = Q == 1 ? 1 : -1;
    mpz_set_ui(Vk, P);
    reduce(Vk, Vk, N);
    mpz_mul(t, Vk, Vk);
    mpz_set_si(u, Q);
    mpz_submul_ui(t, u, 2);
    reduce(Vk1, t, N);
    set_residue(Qk, Q, N);

    // P Q^m is subtracted from a product: +-P while Q is a unit.
    auto sub_pq = [&](mpz_ptr r) {
        if (!unit_q)
            mpz_submul_ui(r, Qk, P);
        else if (qs > 0)
            mpz_sub_ui(r, r, P);
        else
            mpz_add_ui(r, r, P);
    };

    for (mp_bitcnt_t i = mpz_sizeinbase(k, 2) - 1; i-- > 0;) {
        if (!mpz_tstbit(k, i)) {
            mpz_mul(t, Vk, Vk1);
            sub_pq(t);
            mpz_mul(u, Vk, Vk);
            if (unit_q) {
                if (qs > 0)
                    mpz_sub_ui(u, u, 2);
                else
                    mpz_add_ui(u, u, 2);
            } else {
                mpz_submul_ui(u, Qk, 2);
            }
            reduce(Vk1, t, N);
            reduce(Vk, u, N);
            if (unit_q) {
                qs = 1;
            } else {
                mpz_mul(t, Qk, Qk);
                reduce(Qk, t, N);
            }
        } else {
            mpz_mul(t, Vk, Vk1);
            sub_pq(t);
            mpz_mul(u, Vk1, Vk1);
            // 2 Q^(m+1) = 2Q * Q^m.
            if (unit_q) {
                if (qs * Q > 0)
                    mpz_sub_ui(u, u, 2);
                else
                    mpz_add_ui(u, u, 2);
            } else if (Q > 0) {
                mpz_submul_ui(u, Qk, 2 * static_cast<unsigned long>(Q));
            } else {
                mpz_addmul_ui(u, Qk, 2 * (0 - static_cast<unsigned long>(Q)));
            }
            reduce(Vk, t, N);
            reduce(Vk1, u, N);
            if (unit_q) {
                qs = Q;
            } else {
                mpz_mul(t, Qk, Qk);
                mpz_mul_si(t, t, Q);
                reduce(Qk, t, N);
            }
        }
    }
    if (unit_q) set_residue(Qk, qs, N);
}

// With P = 1, from (U_m, U_(m+1)) the ladder steps to m' = 2m or 2m + 1 by
//     U_2m = U_m (2 U_(m+1) - U_m) = U_(m+1)^2 - (U_(m+1) - U_m)^2,
//     U_(2m+1) = U_(m+1)^2 - Q U_m^2,   U_(2m+2) = U_(2m+1) - Q U_2m:
// three squares and two reductions per bit, and no power of Q, whatever Q
// is. The small multiples of Q are taken before the reduction.
void lucas_u_ladder(mpz_ptr Uk, mpz_ptr Uk1, mpz_srcptr k, long Q, mpz_srcptr N, PrimeWork& w) {
    mpz_ptr A = w.t, B = w.u, C = w.w;
    mpz_set_ui(Uk, 1);
    mpz_set_ui(Uk1, 1);
    for (mp_bitcnt_t i = mpz_sizeinbase(k, 2) - 1; i-- > 0;) {
        mpz_mul(A, Uk1, Uk1);
        mpz_sub(B, Uk1, Uk);
        mpz_mul(C, B, B);
        mpz_sub(B, A, C); // U_2m
        mpz_mul(C, Uk, Uk);
        if (Q > 0)
            mpz_submul_ui(A, C, static_cast<unsigned long>(Q));
        else
            mpz_addmul_ui(A, C, 0 - static_cast<unsigned long>(Q)); // A = U_(2m+1)
        if (mpz_tstbit(k, i)) {
            reduce(Uk, A, N);
            if (Q > 0)
                mpz_submul_ui(A, B, static_cast<unsigned long>(Q));
            else
                mpz_addmul_ui(A, B, 0 - static_cast<unsigned long>(Q));
            reduce(Uk1, A, N);
        } else {
            reduce(Uk, B, N);
            reduce(Uk1, A, N);
        }
    }
}

} // namespace qel

namespace qel {

// The ladder of lucas_v_ladder for Q = 1 and a parameter P that is a full
// residue modulo N: with Q^m = 1 the steps are
//     V_2m = V_m^2 - 2,  V_(2m+1) = V_m V_(m+1) - P,  V_(2m+2) = V_(m+1)^2 - 2,
// one square and one product per bit, and P is only subtracted.
void lucas_v_ladder_unit(mpz_ptr Vk, mpz_ptr Vk1, mpz_srcptr k, mpz_srcptr P, mpz_srcptr N,
                         PrimeWork& w) {
    mpz_ptr t = w.t, u = w.u;
    reduce(Vk, P, N);
    mpz_mul(t, Vk, Vk);
    mpz_sub_ui(t, t, 2);
    reduce(Vk1, t, N);
    for (mp_bitcnt_t i = mpz_sizeinbase(k, 2) - 1; i-- > 0;) {
        mpz_mul(t, Vk, Vk1);
        mpz_sub(t, t, P);
        if (!mpz_tstbit(k, i)) {
            mpz_mul(u, Vk, Vk);
            mpz_sub_ui(u, u, 2);
            reduce(Vk1, t, N);
            reduce(Vk, u, N);
        } else {
            mpz_mul(u, Vk1, Vk1);
            mpz_sub_ui(u, u, 2);
            reduce(Vk, t, N);
            reduce(Vk1, u, N);
        }
    }
}

} // namespace qel
