// The bare report, voxa x [BitsPrec]: li(x), the Hardy-Littlewood integrals
// HL2, HL3, HL4 and Riemann's R(x), each at the working precision (MPFR
// lines) and in 80-bit long double (LD lines).
#include "modes.h"
#include "mp_holders.h"
#include "output.h"
#include "qel.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

constexpr int kDefaultPrecision = 128;
constexpr int kMaxDigits = 95; // the fraction digits of the (MPFR) lines at 320 bits

// atoi's reading of the operand, without its undefined behaviour on
// overflow; anything outside 32..320 gives the default.
int precision_from(const char* text) {
    const long v = std::strtol(text, nullptr, 10);
    return (v >= 32 && v <= 320) ? static_cast<int>(v) : kDefaultPrecision;
}

std::string trimmed(const char* text) {
    std::string s(text);
    const auto first = s.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\v\f\r");
    return s.substr(first, last - first + 1);
}

// True when the whole text is one number as MPFR reads it in base 10;
// overflow tells a finite number beyond MPFR's exponent range from an
// infinity written out.
bool parses_wholly(const std::string& text, mpfr_ptr x, bool& overflow) {
    if (text.empty()) return false;
    char* end = nullptr;
    mpfr_clear_overflow();
    mpfr_strtofr(x, text.c_str(), &end, 10, MPFR_RNDN);
    overflow = mpfr_inf_p(x) && mpfr_overflow_p();
    return end == text.c_str() + text.size();
}

// One report line: prefix, the value correctly rounded to `digits` fraction
// digits in the %e form (or inf, -inf, nan), the tag.
void print_line(const char* prefix, mpfr_srcptr value, int digits, const char* tag) {
    char text[kMaxDigits + 32];
    std::printf("\n%s%s %s", prefix, szMPFRtoE(text, value, digits), tag);
}

void print_mp(const char* prefix, mpfr_srcptr value, int digits) {
    print_line(prefix, value, digits, "(MPFR)");
}

// A long double goes through the p-bit temporary: exact from 64 bits on,
// rounded to p bits below.
void print_ld(const char* prefix, long double value, mpfr_ptr tmp) {
    mpfr_set_ld(tmp, value, MPFR_RNDN);
    print_line(prefix, tmp, 18, "(LD)");
}

} // namespace

int run_report(int argc, char** argv) {
    // The widest exponent range MPFR offers: x up to about 10^(1.3e18).
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_set_emin(mpfr_get_emin_min());
    const int p = argc > 2 ? precision_from(argv[2]) : kDefaultPrecision;
    mpfr_set_default_prec(p);

    // The variables are released on every return, so that the sanitized
    // build sees no leak; the report does not depend on it.
    qel::Mpfr x(p), Li(p), HL2(p), HL3(p), HL4(p), R(p), tmp(p);
    for (mpfr_ptr v : {x.v, Li.v, HL2.v, HL3.v, HL4.v, R.v, tmp.v}) mpfr_set_zero(v, 1);
    const int D = digits_for(p);

    const std::string text = trimmed(argv[1]);
    bool overflow = false;
    if (!parses_wholly(text, x, overflow) || mpfr_nan_p(x.v)) {
        std::fprintf(stderr, "\n ERROR: x is not a number: %s\n", argv[1]);
        return 1;
    }
    if (overflow) {
        std::fprintf(stderr, "\n ERROR: x is too large: %s\n", argv[1]);
        return 1;
    }
    if (mpfr_inf_p(x.v) && !mpfr_signbit(x.v)) {
        std::fputs("\n ERROR: x must be finite.\n", stderr);
        return 1;
    }

    print_mp(" x  =", x, D);
    mpfrVOXA(x, Li, HL2, HL3, HL4, R, p);

    const long double xl = ___strtold(text.c_str(), nullptr);
    long double hl2, hl3, hl4;
    const long double li = ldLogInt(xl, &hl2, &hl3, &hl4);

    print_mp(" Li =", Li, D);
    print_ld(" Li =", li, tmp);
    print_mp(" HL2=", HL2, D);
    print_ld(" HL2=", hl2, tmp);
    print_mp(" HL3=", HL3, D);
    print_ld(" HL3=", hl3, tmp);
    print_mp(" HL4=", HL4, D);
    print_ld(" HL4=", hl4, tmp);
    print_mp(" R  =", R, D);
    print_ld(" R  =", ldRPCF(xl), tmp);
    std::putchar('\n');
    return 0;
}
