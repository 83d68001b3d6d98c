// Test helpers for the prime-constellation tests: the printed-digit bound of
// the report and a pattern from its text.
#ifndef VOXA_TESTS_PATTERN_SUPPORT_H
#define VOXA_TESTS_PATTERN_SUPPORT_H

#include "qel.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// D = floor(p log10 2) - 1, the fraction digits of a p-bit value.
inline int pattern_digits(int p) {
    return static_cast<int>(std::floor(p * std::log(2.0) / std::log(10.0))) - 1;
}

// v printed correctly rounded to D fraction digits in e-notation.
inline std::string pattern_printed(mpfr_srcptr v, int p) {
    char* s = nullptr;
    mpfr_asprintf(&s, "%.*Re", pattern_digits(p), v);
    std::string out(s);
    mpfr_free_str(s);
    return out;
}

// |printed(v) - reference| in units of (half a unit of the last printed digit
// + slack * 2^-p |reference|); <= 1 keeps the accuracy promise (slack 1).
inline double pattern_error_ratio(mpfr_srcptr v, const std::string& reference, int p,
                                  double slack = 1.0) {
    const mpfr_prec_t high = 4096;
    mpfr_t a, b, bound, unit;
    for (mpfr_ptr t : {a, b, bound, unit}) mpfr_init2(t, high);
    const std::string text = pattern_printed(v, p);
    mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
    const long exponent = std::strtol(text.c_str() + text.find('e') + 1, nullptr, 10);
    mpfr_set_si(unit, exponent - pattern_digits(p), MPFR_RNDN);
    mpfr_exp10(unit, unit, MPFR_RNDN);
    mpfr_div_2ui(unit, unit, 1, MPFR_RNDN);
    mpfr_abs(bound, b, MPFR_RNDN);
    mpfr_mul_d(bound, bound, slack, MPFR_RNDN);
    mpfr_div_2ui(bound, bound, static_cast<unsigned long>(p), MPFR_RNDN);
    mpfr_add(bound, bound, unit, MPFR_RNDN);
    mpfr_sub(a, a, b, MPFR_RNDN);
    mpfr_abs(a, a, MPFR_RNDN);
    mpfr_div(a, a, bound, MPFR_RNDN);
    const double ratio = mpfr_get_d(a, MPFR_RNDU);
    for (mpfr_ptr t : {a, b, bound, unit}) mpfr_clear(t);
    return ratio;
}

inline std::vector<uint32_t> pattern_of(const std::string& text) {
    std::vector<uint32_t> o(QEL_PATTERN_MAX_MEMBERS);
    char message[QEL_PATTERN_MESSAGE_SIZE];
    o.resize(static_cast<size_t>(iPatternParse(text.c_str(), o.data(), message)));
    return o;
}

#endif
