// The start p1 of a record: a size bound of its text, taken before anything
// is evaluated, then its value by the library's evaluator, and its exact
// count of decimal digits.
#include "gapcheck_internal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qel::gapcheck {

namespace {

constexpr double kUnbounded = -1;

bool is_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// A number literal as the evaluator reads it (letters and digits, in base 0:
// 0x hexadecimal, 0b binary, a leading 0 octal): at most 4 bits a
// character, and its value when it fits 64 bits.
struct Literal {
    size_t end;
    double bits;
    bool fits;
    uint64_t value;
};

Literal literal(std::string_view s, size_t i) {
    size_t end = i;
    while (end < s.size() && is_alnum(s[end])) ++end;
    const std::string token(s.substr(i, end - i));
    bool decimal = true;
    for (char c : token) decimal = decimal && std::isdigit(static_cast<unsigned char>(c));
    const double bits = static_cast<double>(token.size()) * (decimal ? std::log2(10.0) : 4.0);
    errno = 0;
    char* stop = nullptr;
    const unsigned long long v = std::strtoull(token.c_str(), &stop, 0);
    const bool fits = errno == 0 && stop != nullptr && *stop == '\0';
    return {end, bits + 1, fits, fits ? v : 0};
}

size_t skip_blanks(std::string_view s, size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
}

// log2 n! < (n ln n - n + ln(2 pi n) / 2 + 1 / (12 n)) / ln 2 (Robbins);
// log2 n# = theta(n) / ln 2 < n / ln 2 for n below 10^19.
double factorial_bits(uint64_t n) {
    if (n < 2) return 1;
    const double x = static_cast<double>(n);
    return (x * (std::log(x) - 1) + 0.5 * std::log(2 * std::numbers::pi * x) + 1 / (12 * x)) /
               std::numbers::ln2 +
           1;
}

double primorial_bits(uint64_t n) {
    return static_cast<double>(n) / std::numbers::ln2 + 1;
}

bool is_function_name(std::string_view word) {
    for (const function_entry* f = fns; f->op != 0; ++f)
        if (word == f->name) return true;
    return false;
}

} // namespace

// Every value met in evaluating + - * / % (and the word operators) of
// operands of at most b1, ..., bk bits has at most b1 + ... + bk + k bits:
// a product adds the sizes, a sum adds one bit, a quotient, remainder or
// modular result is no larger than its operands. So the sum over the
// literals, each with its postfix "!" or "#" and its power by a literal
// exponent, bounds them all. Named functions (fib, pow, nextprime, ...)
// and "^", "!", "#" after a parenthesis or a further power are not
// followed: the bound is then unknown.
double start_bits_bound(std::string_view text) {
    std::string s(text);
    for (size_t at = s.find("**"); at != std::string::npos; at = s.find("**", at + 2)) {
        s[at] = ' ';
        s[at + 1] = '^';
    }
    double total = 64;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            const Literal lit = literal(s, i);
            double bits = lit.bits;
            size_t j = lit.end;
            int bangs = 0, hashes = 0;
            while (j < s.size() && s[j] == '!') ++bangs, ++j;
            while (j < s.size() && s[j] == '#') ++hashes, ++j;
            if (bangs + hashes > 1) return kUnbounded;
            if (bangs + hashes == 1) {
                if (!lit.fits || lit.value > (uint64_t{1} << 40)) return kUnbounded;
                bits = bangs ? factorial_bits(lit.value) : primorial_bits(lit.value);
            }
            j = skip_blanks(s, j);
            if (j < s.size() && s[j] == '^') {
                const size_t e = skip_blanks(s, j + 1);
                if (e >= s.size() || !std::isdigit(static_cast<unsigned char>(s[e])))
                    return kUnbounded;
                const Literal exponent = literal(s, e);
                size_t k = exponent.end;
                if (k < s.size() && (s[k] == '!' || s[k] == '#')) return kUnbounded;
                k = skip_blanks(s, k);
                if (k < s.size() && s[k] == '^') return kUnbounded;
                if (!exponent.fits) return kUnbounded;
                bits *= static_cast<double>(exponent.value);
                j = k;
            }
            total += bits + 1;
            i = j;
        } else if (c == ')') {
            const size_t j = skip_blanks(s, i + 1);
            if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '#')) return kUnbounded;
            if (j < s.size() && s[j] == '^') return kUnbounded;
            ++i;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < s.size() && is_alnum(s[j])) ++j;
            const size_t k = skip_blanks(s, j);
            if (k < s.size() && s[k] == '(' && is_function_name(s.substr(i, j - i)))
                return kUnbounded;
            i = j;
        } else {
            ++i;
        }
    }
    return total;
}

} // namespace qel::gapcheck

using namespace qel::gapcheck;

int64_t lGapStartDigitsBound(const char* szStart) {
    const double bits = start_bits_bound(szStart);
    if (bits < 0) return -1;
    const double digits = std::ceil(bits * std::numbers::ln2 / std::numbers::ln10) + 1;
    return digits >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(digits);
}

uint64_t ulDecimalDigits(mpz_srcptr N) {
    // mpz_sizeinbase is exact or one too many: compare with 10^(d-1).
    const size_t d = mpz_sizeinbase(N, 10);
    if (d <= 1) return 1;
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, d - 1);
    const bool below = mpz_cmpabs(N, power) < 0;
    mpz_clear(power);
    return below ? d - 1 : d;
}

int iGapStartValue(mpz_ptr p1, const char* szStart, int64_t max_digits, char* szReason,
                   size_t capacity) {
    put_reason(szReason, capacity, "");
    const int64_t bound = lGapStartDigitsBound(szStart);
    if (bound < 0) {
        mpz_set_ui(p1, 0);
        put_reason(szReason, capacity,
                   "start: not evaluated: its size is not bounded (a named function, or a "
                   "power, ! or # of a parenthesis)");
        return -1;
    }
    if (bound > max_digits) {
        mpz_set_ui(p1, 0);
        put_reason(szReason, capacity,
                   "start: not evaluated: up to " + decimal(bound) +
                       " digits, above the limit of " + decimal(max_digits));
        return -1;
    }
    if (iEvalExprMPZ(p1, szStart) != 0) {
        put_reason(szReason, capacity, "start: not an integer expression");
        return 0;
    }
    if (iGlobalError) {
        put_reason(szReason, capacity, std::string("start: evaluation failed: ") + error);
        return 0;
    }
    if (mpz_cmp_ui(p1, 2) < 0) {
        put_reason(szReason, capacity, "start: below 2");
        return 0;
    }
    return 1;
}
