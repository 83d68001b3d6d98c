// li(x) and the integrals I2, I3, I4 at large x from the asymptotic series
// of the exponential integral, with L = ln x and a = ln 2 (li(x) = Ei(L)):
//
//   Ei(L) = (x/L) (sum_{j=0}^{n-1} j!/L^j + e_n),
//   |e_n| <= (1 + chi(n+1)) n!/L^n          (DLMF 6.12.2, every L > 0, n >= 0),
//
// chi(m) = sqrt(pi) Gamma(m/2 + 1) / Gamma(m/2 + 1/2) <= sqrt(pi (m/2 + 1))
// (Wendel's inequality), so 1 + chi(n+1) <= 1 + 1.26 sqrt(n + 3)
// < 2^(2 + ceil(bitlength(n+3) / 2)) =: 2^s(n).
//
// Integration by parts, In = x/L^n - 2/a^n + n I(n+1) with I1 = li(x) - li(2),
// peels the first terms off the same sum, exactly and with no cancellation:
//
//   li(x) = (x/L)      (T1 + e_n),
//   I2    = (x/L)      (T2 + e_n) + 2/a - li(2),
//   I3    = (x/(2L))   (T3 + e_n) + (2/a + 2/a^2 - li(2)) / 2,
//   I4    = (x/(6L))   (T4 + e_n) + (2/a + 2/a^2 + 4/a^3 - li(2)) / 6,
//   Tk    = sum_{j=k-1}^{n-1} t_j,   t_j = j!/L^j.
//
// The constants are positive (1.84, 3.00, 3.00). For L >= 3 the terms
// t_0 >= t_1 >= t_2 >= t_3 decrease and Tk >= t_3, so the relative error of
// every Tk from the truncation is at most 2^s(n) t_n / t_3. The sum stops at
// the first n with exponent(t_n) + s(n) <= exponent(t_3) - 1 - (W + 3), which
// makes that error at most 2^-(W+3) (up to the rounding of the tested t_n,
// a factor 1 + 2^-(W-12)); it gives up when a term stops decreasing (n >= L)
// or after max_terms.
//
// Rounding at W bits: 1/L is within 2 2^-W of 1/ln x, each t_j = t_(j-1) j
// (1/L) adds at most 4 2^-W, so t_j is within 4j 2^-W; the n additions of
// positive terms add n 2^-W: every Tk is within (5n + 1) 2^-W. The caller's
// few products and the quotient x/L (x itself is exact: e^L is never
// formed, so no error of L is magnified) add about 10 2^-W.
#include "mpfr_paths.h"

#include <cmath>

namespace qel {

namespace {

unsigned long bit_length(unsigned long v) {
    unsigned long n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// s(n) of the head of the file.
long chi_shift(unsigned long n) {
    return 2 + static_cast<long>((bit_length(n + 3) + 1) / 2);
}

} // namespace

unsigned long asymptotic_terms(double L, mpfr_prec_t W, unsigned long max_terms) {
    if (!(L >= 8)) return 0;
    const double log2L = std::log2(L);
    const double lt3 = std::log2(6.0) - 3 * log2L; // log2 t_3
    double lt = lt3;
    for (unsigned long n = 4; n <= max_terms; ++n) {
        if (static_cast<double>(n) >= L) return 0;
        lt += std::log2(static_cast<double>(n)) - log2L;
        // two bits more than the test of asymptotic_sums, for the estimate
        if (lt + static_cast<double>(chi_shift(n)) + 2 <= lt3 - 1 - static_cast<double>(W + 3))
            return n;
    }
    return 0;
}

bool asymptotic_sums(mpfr_srcptr L, mpfr_ptr const T[4], unsigned long max_terms) {
    static int iInit = 1;
    static mpfr_t t, invL;
    const mpfr_prec_t W = mpfr_get_prec(T[0]);
    if (iInit) {
        mpfr_init2(t, W);
        mpfr_init2(invL, W);
        iInit = 0;
    } else {
        mpfr_set_prec(t, W);
        mpfr_set_prec(invL, W);
    }
    if (mpfr_cmp_ui(L, 8) < 0) return false;
    mpfr_ui_div(invL, 1, L, MPFR_RNDN);     // t_1
    mpfr_mul_2ui(T[2], invL, 1, MPFR_RNDN); // T[2] holds t_2 for now
    mpfr_mul(T[2], T[2], invL, MPFR_RNDN);
    mpfr_mul_ui(T[3], T[2], 3, MPFR_RNDN); // T4 = t_3, then more terms
    mpfr_mul(T[3], T[3], invL, MPFR_RNDN);
    const mpfr_exp_t limit = mpfr_get_exp(T[3]) - 1 - static_cast<mpfr_exp_t>(W + 3);
    mpfr_set(t, T[3], MPFR_RNDN);
    for (unsigned long n = 4;; ++n) {
        if (n > max_terms || mpfr_cmp_ui(L, n) <= 0) return false;
        mpfr_mul_ui(t, t, n, MPFR_RNDN);
        mpfr_mul(t, t, invL, MPFR_RNDN);
        if (mpfr_get_exp(t) + chi_shift(n) <= limit) break;
        mpfr_add(T[3], T[3], t, MPFR_RNDN);
    }
    mpfr_add(T[2], T[3], T[2], MPFR_RNDN);
    mpfr_add(T[1], T[2], invL, MPFR_RNDN);
    mpfr_add_ui(T[0], T[1], 1, MPFR_RNDN);
    return true;
}

} // namespace qel
