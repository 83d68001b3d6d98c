// Test helpers for the accuracy of printed multiprecision values: the
// report's digit count and text, the distance of a printed text from a
// reference in units of the allowed distance, and errors in ulps.
#ifndef VOXA_TESTS_PRINTED_ERROR_H
#define VOXA_TESTS_PRINTED_ERROR_H

#include "qel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

constexpr mpfr_prec_t kErrorPrecision = 4096; // for measuring errors; far above every p

// D = floor(p log10 2) - 1, the fraction digits of a p-bit value.
inline int report_digits(int p) {
    return static_cast<int>(std::floor(p * std::log(2.0) / std::log(10.0))) - 1;
}

// The text the report prints for the p-bit value v (szMPFRtoE, D digits).
inline std::string report_printed(mpfr_srcptr v, int p) {
    std::vector<char> buffer(static_cast<size_t>(std::max(report_digits(p), 0)) + 32);
    return szMPFRtoE(buffer.data(), v, report_digits(p));
}

// |text - reference| in units of (half a unit of text's D-th fraction digit
// + slack * 2^-p |reference|): <= 1 keeps the promise of a correctly
// rounded p-bit value printed to D digits (slack 1).
inline double printed_error_ratio(const std::string& text, const std::string& reference, int p,
                                  double slack = 1.0) {
    mpfr_t a, b, bound, unit;
    for (mpfr_ptr t : {a, b, bound, unit}) mpfr_init2(t, kErrorPrecision);
    mpfr_set_str(a, text.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
    const long exponent = std::strtol(text.c_str() + text.find('e') + 1, nullptr, 10);
    mpfr_set_si(unit, exponent - report_digits(p), MPFR_RNDN);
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

// The same for the p-bit value v as the report prints it.
inline double printed_error_ratio(mpfr_srcptr v, const std::string& reference, int p,
                                  double slack = 1.0) {
    return printed_error_ratio(report_printed(v, p), reference, p, slack);
}

// |v - ref| in units in the last place of ref's binade at p bits: at most
// 1/2 when v is the correctly rounded value (a zero ref: 0 for a zero v,
// else 1e9).
inline double ulp_error(mpfr_srcptr v, mpfr_srcptr ref, int p) {
    if (mpfr_zero_p(ref)) return mpfr_zero_p(v) ? 0 : 1e9;
    mpfr_t d;
    mpfr_init2(d, kErrorPrecision);
    mpfr_sub(d, v, ref, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    mpfr_mul_2si(d, d, p - mpfr_get_exp(ref), MPFR_RNDN);
    const double ulps = mpfr_get_d(d, MPFR_RNDU);
    mpfr_clear(d);
    return ulps;
}

// The same against a reference text.
inline double ulp_error(mpfr_srcptr v, const std::string& reference, int p) {
    mpfr_t b;
    mpfr_init2(b, kErrorPrecision);
    mpfr_set_str(b, reference.c_str(), 10, MPFR_RNDN);
    const double ulps = ulp_error(v, b, p);
    mpfr_clear(b);
    return ulps;
}

#endif
