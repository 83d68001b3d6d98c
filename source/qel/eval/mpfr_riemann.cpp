// Riemann's R(x) as li(x) plus a rest, with L = ln x and t_k = L^k / (k k!).
//
// li(x) = Ei(L) = gamma + ln L + sum_{k>=1} t_k and Gram's series
// R(x) = 1 + sum_{k>=1} t_k / zeta(k+1) give, with D(s) = 1 - 1/zeta(s),
//
//   rho = R(x) - li(x) = 1 - gamma - ln L - sum_{k>=1} t_k D(k+1).
//
// Bound of the rest. 0 < D(s) <= zeta(s) - 1 <= 2^-s + int_2^inf u^-s du
// = 2^-s (1 + 2/(s-1)) <= 3 2^-s for s >= 2, so
//   0 < sum t_k D(k+1) <= (3/2) sum (L/2)^k / (k k!) = (3/2)(Ei(L/2) - gamma - ln(L/2))
//                      <= (3/2) Ei(L/2).
// For y >= 2, Ei(y) = Ei(2) + int_2^y e^u/u du and (e^u/u)' >= (1/2) e^u/u
// there, so Ei(y) <= Ei(2) + 2 e^y/y < 4.96 + 2 e^y/y. With L/2 >= 2:
//   |rho| <= |1 - gamma - ln L| + 1.5 (4.96 + 4 sqrt(x)/L) <= ln L + 8 + 6 sqrt(x)/L.
//
// Where the rest is negligible: let ex be the exponent of x (2^(ex-1) <= x
// < 2^ex) with ex >= 64. Then ln L + 8 <= sqrt(x)/L, so |rho| < 2^(ex/2 + 3)/L,
// while R(x) >= li(x) - |rho| and li(x) >= x/L (for x >= 10, as
// li(x) - x/L = li(2) - 2/a + I2 and I2 > 2/a - li(2) = 1.84 there), so
// R(x) > 2^(ex-2)/L. Once ex >= 2W + 14, |rho| <= 2^-(W+3) R(x) and R(x) is
// li(x) to the working precision.
//
// Elsewhere rho is summed at a precision V of its own. The sum
// S = sum t_k D(k+1) is below 0.75 li(x) at every x >= 2 (gamma + ln L > 0
// for L >= ln 2, so li(x) >= sum L^k/(k k!) >= 2 sum (L/2)^k/(k k!)), and for
// ex >= 20 below 2^(ex/2+3)/L while li(x) > 2^(ex-1)/L, that is below
// 2^(4-ex/2) li(x). The terms come from t_k = t_(k-1) L (k-1)/k^2 at V bits
// (L rounded to V bits), within 4k 2^-V each, D(k+1) from the table (2^-508
// relative, gram_tables.h); with at most K = 3000 positive terms the sum is
// within 5K 2^-V < 2^(14-V) relative, and V = W + 20 - max(0, floor(ex/2) - 4)
// keeps that below 2^-(W+6) li(x). The tail after the term K with K + 1 >= L:
// the ratio of consecutive (L/2)^k/(k k!) is at most L/(2(k+1)) <= 1/2 there,
// so the tail is at most 3 t_K 2^-K; the sum stops once that is below
// 2^-(W+6) li(x). ln L comes at W bits from the caller, within
// 2^-W (1 + |ln L|) (its roundings and L's own error); |ln L| < li(x) and
// li(x) > 1, so rho is within 2^-(W-1) li(x) in all; R = li + rho then holds the 2^-(p+6)
// of the evaluator, as every path has W >= p + 20.
#include "gram_tables.h"
#include "mpfr_paths.h"

#include <algorithm>

namespace qel {

bool riemann_rest_negligible(mpfr_exp_t ex, mpfr_prec_t W) {
    return ex >= 64 && ex >= 2 * static_cast<mpfr_exp_t>(W) + 14;
}

bool riemann_rest(mpfr_ptr rho, mpfr_srcptr L, mpfr_srcptr lnL, mpfr_prec_t W, mpfr_exp_t ex,
                  mpfr_exp_t li_exp) {
    constexpr unsigned long kMaxTerms = 3000;
    const mpfr_prec_t V = W + 30 - std::max<mpfr_prec_t>(0, static_cast<mpfr_prec_t>(ex / 2) - 10);
    if (V > kDefectBits - 8) return false;
    const mpfr_prec_t Vr = std::max<mpfr_prec_t>(V, 24);
    static int iInit = 1;
    static mpfr_t l, t, v, sum;
    if (iInit) {
        for (mpfr_ptr p : {l, t, v, sum}) mpfr_init2(p, Vr);
        iInit = 0;
    } else {
        for (mpfr_ptr p : {l, t, v, sum}) mpfr_set_prec(p, Vr);
    }
    mpfr_set(l, L, MPFR_RNDN);
    const mpfr_exp_t stop = li_exp - static_cast<mpfr_exp_t>(W) - 7; // 2^stop <= 2^-(W+6) li
    mpfr_set(t, l, MPFR_RNDN);                                       // t_1
    mpfr_mul(sum, t, zeta_defect_value(2), MPFR_RNDN);
    for (unsigned long k = 2;; ++k) {
        if (k + 1 > kDefectLast || k > kMaxTerms) return false;
        mpfr_mul(t, t, l, MPFR_RNDN);
        mpfr_mul_ui(t, t, k - 1, MPFR_RNDN);
        mpfr_div_ui(t, t, k * k, MPFR_RNDN);
        if (mpfr_cmp_ui(l, k + 1) <= 0 && mpfr_get_exp(t) + 2 - static_cast<mpfr_exp_t>(k) <= stop)
            break;
        mpfr_mul(v, t, zeta_defect_value(k + 1), MPFR_RNDN);
        mpfr_add(sum, sum, v, MPFR_RNDN);
    }
    // rho = (1 - gamma) - ln L - sum
    mpfr_add(rho, lnL, sum, MPFR_RNDN);
    mpfr_ui_sub(v, 1, euler_gamma_value(), MPFR_RNDN);
    mpfr_sub(rho, v, rho, MPFR_RNDN);
    return true;
}

} // namespace qel
