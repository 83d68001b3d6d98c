// Test helper: the text of C's %e conversion of a binary value m 2^e,
// rounded to `digits` fraction digits in exact integer arithmetic, without
// any library's decimal output. The reference for the correctly rounded
// texts of the report and of __szLD.
#ifndef VOXA_TESTS_EXACT_DECIMAL_H
#define VOXA_TESTS_EXACT_DECIMAL_H

#include <gmp.h>
#include <mpfr.h>

#include <cstdlib>
#include <string>

enum class Ties { ToEven, AwayFromZero };

// |m| 2^e = N 10^t exactly: N = |m| 2^e, t = 0 for e >= 0; N = |m| 5^-e,
// t = e otherwise. The n leading digits R of N, rounded, and the exponent
// of R's first digit: |m| 2^e ~ R 10^(exponent - n + 1).
inline std::string exact_e_form(mpz_srcptr m, long e, int digits, Ties ties) {
    const int n = digits + 1;
    mpz_t N, scale, rest;
    mpz_inits(N, scale, rest, nullptr);
    mpz_abs(N, m);
    long t = 0;
    if (e >= 0) {
        mpz_mul_2exp(N, N, static_cast<mp_bitcnt_t>(e));
    } else {
        mpz_ui_pow_ui(scale, 5, static_cast<unsigned long>(-e));
        mpz_mul(N, N, scale);
        t = e;
    }
    std::string text = mpz_sgn(m) < 0 ? "-" : "";
    std::string R;
    long exponent = 0;
    if (mpz_sgn(N) == 0) {
        text.clear();
        R.assign(static_cast<size_t>(n), '0');
    } else {
        char* s = mpz_get_str(nullptr, 10, N);
        std::string all(s);
        void (*gmp_free)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &gmp_free);
        gmp_free(s, all.size() + 1);
        const long length = static_cast<long>(all.size());
        exponent = length - 1 + t;
        if (length <= n) {
            R = all + std::string(static_cast<size_t>(n - length), '0');
        } else {
            const long q = length - n;
            mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(q));
            mpz_tdiv_qr(N, rest, N, scale);
            mpz_mul_2exp(rest, rest, 1);
            const int c = mpz_cmp(rest, scale);
            const bool up = c > 0 || (c == 0 && (ties == Ties::AwayFromZero || mpz_odd_p(N)));
            if (up) mpz_add_ui(N, N, 1);
            char* r = mpz_get_str(nullptr, 10, N);
            R = r;
            gmp_free(r, R.size() + 1);
            if (static_cast<long>(R.size()) > n) { // 99..9 carried into 10..0
                R.pop_back();
                ++exponent;
            }
        }
    }
    text.push_back(R[0]);
    if (digits > 0) {
        text.push_back('.');
        text.append(R, 1, std::string::npos);
    }
    const long a = std::labs(exponent);
    text += exponent < 0 ? "e-" : "e+";
    if (a < 10) text += "0";
    text += std::to_string(a);
    mpz_clears(N, scale, rest, nullptr);
    return text;
}

// The same for an MPFR number (finite), ties to even as MPFR rounds.
inline std::string exact_e_form(mpfr_srcptr x, int digits, Ties ties = Ties::ToEven) {
    mpz_t m;
    mpz_init(m);
    long e = 0;
    if (!mpfr_zero_p(x)) e = mpfr_get_z_2exp(m, x);
    const std::string text = exact_e_form(m, e, digits, ties);
    mpz_clear(m);
    return text;
}

#endif
