// The Hardy-Littlewood constant of a pattern of k offsets,
//   C_P = prod_p (1 - w(p)/p) / (1 - 1/p)^k,  w(p) = residues occupied mod p.
//
// Method. Choose N0 = max(64, 16 k) (so k/N0 <= 1/16). For p > d, the
// diameter, w(p) = k. The identity 1 - k z = prod_{s>=1} (1 - z^s)^M(k,s),
// |z| < 1/k, with the necklace numbers M(k,s) = (1/s) sum_{e|s} mu(e) k^(s/e)
// (M(k,1) = k), gives at z = 1/p
//   (1 - k/p) / (1 - 1/p)^k = prod_{s>=2} (1 - p^-s)^M(k,s),
// so that, with zeta_N0(s) = zeta(s) prod_{p<=N0} (1 - p^-s),
//   C_P = prod_{p<=N0} f(p) * prod_{N0<p<=d, w(p)<k} (p - w(p))/(p - k)
//         * exp(-sum_{s>=2} M(k,s) log zeta_N0(s)),
// f(p) = (p - w(p)) p^(k-1) / (p-1)^k, an exact ratio of integers.
//
// Error bound (relative, before C is rounded to its own precision), for the
// target W bits:
//  (a) finite part: n_f = 2 (pi(N0) + corrections) roundings at Q0 bits,
//      1.01 n_f 2^-Q0 <= 2^-(W+2) with Q0 = W + 3 + bitlength(n_f).
//  (b) truncation after s = S: M(k,s) <= k^s/s and
//      0 <= log zeta_N0(s) <= zeta_N0(s) - 1 <= sum_{n>N0} n^-s <= N0^(1-s)/(s-1),
//      so the dropped part is at most N0 (k/N0)^(S+1) / ((S+1) S (1 - k/N0));
//      S is the least value with that below 2^-(W+3).
//  (c) each log zeta_N0(s): zeta(s) correctly rounded at Q_s bits; each
//      factor 1 - p^-s from p^-s with absolute error <= 2^-(Q_s+1) (computed
//      at Q_s + 3 - floor(s log2 p) bits), rounded once at Q_s, multiplied in
//      with one more rounding: the product Z has relative error
//      <= 1.01 (4 pi(N0) + 1) 2^-Q_s, Z < 2, Z - 1 is exact, and log1p at
//      q_s = Q_s + 2 - floor((s-1) log2 N0) bits adds at most 2^-Q_s
//      absolute; so |error of log zeta_N0(s)| <= (8.1 pi(N0) + 3) 2^-Q_s. With
//      Q_s = W + 4 + ceil(s log2 k) + bitlength(S) + bitlength(8.1 pi(N0) + 3)
//      the sum over s of M(k,s) times that is below 2^-(W+4). This is where
//      the tail needs its extra digits: M(k,s) grows like k^s/s, so the
//      logarithms carry about S log10 k more digits than the result.
//  (d) the sum of the S - 1 positive terms M(k,s) log zeta_N0(s) (at most
//      k/15) at Wa = W + 6 + bitlength(S) + bitlength(k) bits: 2 S roundings,
//      below 2^-(W+5); exp and the last product at Wa: below 2^-(W+4).
// In all below 2^-W.
#include "qel.h"
#include "constellation_internal.h"
#include "mp_holders.h"
#include "zeta_int.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

mpfr_prec_t bit_length(unsigned long v) {
    mpfr_prec_t n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// mu(n) for n >= 1 by trial division.
int moebius(unsigned long n) {
    int mu = 1;
    for (unsigned long q = 2; q * q <= n; ++q) {
        if (n % q != 0) continue;
        n /= q;
        if (n % q == 0) return 0;
        mu = -mu;
    }
    return n > 1 ? -mu : mu;
}

// M(k,s) = (1/s) sum_{e|s} mu(e) k^(s/e), the number of aperiodic necklaces.
void necklaces(mpz_ptr M, unsigned long k, unsigned long s) {
    Mpz power;
    mpz_set_ui(M, 0);
    for (unsigned long e = 1; e <= s; ++e) {
        if (s % e != 0) continue;
        const int mu = moebius(e);
        if (mu == 0) continue;
        mpz_ui_pow_ui(power, k, s / e);
        if (mu > 0)
            mpz_add(M, M, power);
        else
            mpz_sub(M, M, power);
    }
    mpz_divexact_ui(M, M, s);
}

// The least S >= 1 with N0 (k/N0)^(S+1) / ((S+1) S (1 - k/N0)) <= 2^-(W+3),
// in logarithms base 2 (one bit of margin for the double arithmetic).
unsigned long tail_terms(unsigned long k, unsigned long N0, mpfr_prec_t W) {
    const double r = std::log2(static_cast<double>(k) / N0);
    const double head = std::log2(static_cast<double>(N0)) - std::log2(1.0 - double(k) / N0);
    for (unsigned long S = 1;; ++S) {
        const double b = head + r * double(S + 1) - std::log2(double(S + 1) * double(S));
        if (b <= -double(W + 4)) return S;
    }
}

// log zeta_N0(s) into lambda (precision set here), Z at Q bits.
void log_zeta_rough(mpfr_ptr lambda, unsigned long s, const std::vector<uint32_t>& primes,
                    unsigned long N0, mpfr_prec_t Q, mpfr_srcptr zeta_s) {
    Mpfr Z(Q), factor(Q), u(Q);
    mpfr_set(Z, zeta_s, MPFR_RNDN);
    for (uint32_t p : primes) {
        if (p > N0) break;
        const long lost = static_cast<long>(std::floor(double(s) * std::log2(double(p))));
        mpfr_set_prec(u, std::max<mpfr_prec_t>(Q + 3 - lost, 16));
        mpfr_ui_pow_ui(u, p, s, MPFR_RNDN);
        mpfr_ui_div(u, 1, u, MPFR_RNDN);
        mpfr_ui_sub(factor, 1, u, MPFR_RNDN);
        mpfr_mul(Z, Z, factor, MPFR_RNDN);
    }
    mpfr_sub_ui(Z, Z, 1, MPFR_RNDN); // exact
    const long small = static_cast<long>(std::floor(double(s - 1) * std::log2(double(N0))));
    mpfr_set_prec(lambda, std::max<mpfr_prec_t>(Q + 2 - small, 16));
    mpfr_log1p(lambda, Z, MPFR_RNDN);
}

} // namespace

void pattern_constant(mpfr_ptr C, const uint32_t* offsets, int k, mpfr_prec_t W) {
    const unsigned long uk = static_cast<unsigned long>(k);
    const uint32_t d = offsets[k - 1];
    const unsigned long N0 = std::max<unsigned long>(64, 16 * uk);
    const std::vector<uint32_t> primes =
        primes_up_to(static_cast<uint32_t>(std::max<unsigned long>(N0, d)));

    // (a) the finite part.
    unsigned long n_small = 0, corrections = 0;
    std::vector<unsigned> w(primes.size());
    for (size_t i = 0; i < primes.size(); ++i) {
        w[i] = occupied_residues(offsets, k, primes[i]);
        if (primes[i] <= N0) {
            if (w[i] == primes[i]) { // inadmissible: a factor is 0
                mpfr_set_zero(C, 1);
                return;
            }
            ++n_small;
        } else if (w[i] < uk) {
            ++corrections;
        }
    }
    const mpfr_prec_t Q0 = W + 3 + bit_length(2 * (n_small + corrections));
    Mpfr F(Q0);
    Mpz num, den;
    mpfr_set_ui(F, 1, MPFR_RNDN);
    for (size_t i = 0; i < primes.size(); ++i) {
        const unsigned long p = primes[i];
        if (p <= N0) {
            mpz_ui_pow_ui(num, p, uk - 1);
            mpz_mul_ui(num, num, p - w[i]);
            mpz_ui_pow_ui(den, p - 1, uk);
            mpfr_mul_z(F, F, num, MPFR_RNDN);
            mpfr_div_z(F, F, den, MPFR_RNDN);
        } else if (w[i] < uk) {
            mpfr_mul_ui(F, F, p - w[i], MPFR_RNDN);
            mpfr_div_ui(F, F, p - uk, MPFR_RNDN);
        }
    }
    if (k == 1) { // every factor is 1
        mpfr_set(C, F, MPFR_RNDN);
        return;
    }

    // (b), (c), (d): the tail.
    const unsigned long S = tail_terms(uk, N0, W);
    const mpfr_prec_t qbits = bit_length(static_cast<unsigned long>(8.1 * double(n_small) + 3));
    const double log2k = std::log2(double(uk));
    auto Q_of = [&](unsigned long s) {
        return W + 4 + static_cast<mpfr_prec_t>(std::ceil(double(s) * log2k)) + bit_length(S) +
               qbits;
    };
    const mpfr_prec_t Wa = W + 6 + bit_length(S) + bit_length(uk);
    // zeta(s) at one precision for all s, so that values beyond the table
    // are computed (and kept) only once.
    Mpfr zeta_s(Q_of(S)), lambda(Wa), term(Wa), sum(Wa);
    Mpz M;
    mpfr_set_zero(sum, 1);
    for (unsigned long s = 2; s <= S; ++s) {
        zeta_int(zeta_s, s);
        log_zeta_rough(lambda, s, primes, N0, Q_of(s), zeta_s);
        necklaces(M, uk, s);
        mpfr_mul_z(term, lambda, M, MPFR_RNDN);
        mpfr_add(sum, sum, term, MPFR_RNDN);
    }
    mpfr_neg(sum, sum, MPFR_RNDN);
    mpfr_exp(sum, sum, MPFR_RNDN);
    mpfr_mul(sum, sum, F, MPFR_RNDN);
    mpfr_set(C, sum, MPFR_RNDN);
}

} // namespace qel

int mpfrPatternConstant(mpfr_ptr C, const uint32_t* offsets, int k, int precision) {
    if (qel::pattern_malformed(offsets, k)) {
        mpfr_set_nan(C);
        return 0;
    }
    const mpfr_prec_t p = precision < 32 ? 128 : precision > 320 ? 320 : precision;
    qel::pattern_constant(C, offsets, k, std::max(p, mpfr_get_prec(C)) + 12);
    return 1;
}
