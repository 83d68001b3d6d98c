// The digits of the report: every line of voxa x [BitsPrec], x, (MPFR) and
// (LD), is its exact binary value correctly rounded to the printed digits.
// The values are computed again here, in this process, from the same text
// and precision, and rounded with integers only (exact_decimal.h); a few
// lines are also pinned to the digits of the true values (mpmath).
#include "exact_decimal.h"
#include "qel.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

int report_digits(int p) {
    return static_cast<int>(std::floor(p * std::log(2.0) / std::log(10.0))) - 1;
}

std::string line_text(const char* label, const std::string& value, const char* tag) {
    return std::string("\n") + label + value + " " + tag;
}

// The report that correctly rounded digits give for x at p bits.
std::string expected_report(const std::string& text, int p) {
    mpfr_set_default_prec(p);
    mpfr_t x, out[5], ld;
    mpfr_init2(x, p);
    mpfr_init2(ld, p); // the driver's temporary: long doubles rounded to p bits below 64
    for (auto& v : out) mpfr_init2(v, p), mpfr_set_zero(v, 1);
    mpfr_set_str(x, text.c_str(), 10, MPFR_RNDN);
    const int D = report_digits(p);
    std::string r = line_text(" x  =", exact_e_form(x, D), "(MPFR)");
    mpfrVOXA(x, out[0], out[1], out[2], out[3], out[4], p);
    const long double xl = ___strtold(text.c_str(), nullptr);
    long double hl[3];
    const long double lds[5] = {ldLogInt(xl, &hl[0], &hl[1], &hl[2]), hl[0], hl[1], hl[2],
                                ldRPCF(xl)};
    const char* const labels[5] = {" Li =", " HL2=", " HL3=", " HL4=", " R  ="};
    for (int i = 0; i < 5; ++i) {
        r += line_text(labels[i], exact_e_form(out[i], D), "(MPFR)");
        mpfr_set_ld(ld, lds[i], MPFR_RNDN);
        r += line_text(labels[i], std::isinf(lds[i]) ? "inf" : exact_e_form(ld, 18), "(LD)");
    }
    mpfr_clear(x);
    mpfr_clear(ld);
    for (auto& v : out) mpfr_clear(v);
    return r + "\n";
}

void expect_correctly_rounded(const std::string& text, int p) {
    const ProgramResult run = run_program(VOXA_BINARY, {text, std::to_string(p)});
    ASSERT_EQ(run.status, 0) << text;
    EXPECT_EQ(run.out, expected_report(text, p)) << "x = " << text << ", p = " << p;
}

// The line of the report that starts with `start` (after its newline).
std::string line_of(const std::string& out, const std::string& start) {
    const size_t at = out.find("\n" + start);
    if (at == std::string::npos) return {};
    const size_t end = out.find('\n', at + 1);
    return out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Lines that a truncating output got one unit low, against the digits of
// the true values (mpmath at 110 digits from the exact binary x).
TEST(VoxaRounding, LinesThatWereTruncated) {
    const struct {
        const char *x, *p, *start, *tail;
    } cases[] = {
        {"1e-19", "128", " x  =", "1.0000000000000000000000000000000000000e-19 (MPFR)"},
        // true HL3: 6.6783306159344279173797722285573181270796e-20
        {"2.00000000000000000000778115917758", "128", " HL3=", "181271e-20 (MPFR)"},
        // true
        // li: 7.4758260582899714216837396436276039598619516275335505753179154250016460576799926e19
        {"3635002048464753937260", "259", " Li =", "576800e+19 (MPFR)"},
        // the long double's exact value is 2.03092952891409639049...e18
        {"3635002048464753937260", "259", " HL2=2.030929528914096390e+18 (LD)", ""},
        // true li ...5529904916e38, true R ...0356727978e38
        {"39295490117152872236733047712326119033638", "258", " Li =", "529905e+38 (MPFR)"},
        {"39295490117152872236733047712326119033638", "258", " R  =", "567280e+38 (MPFR)"},
    };
    for (const auto& c : cases) {
        const ProgramResult run = run_program(VOXA_BINARY, {c.x, c.p});
        ASSERT_EQ(run.status, 0);
        const std::string line = line_of(run.out, c.start);
        EXPECT_FALSE(line.empty()) << c.x << ": no line " << c.start << " in" << run.out;
        EXPECT_TRUE(ends_with(line, c.tail)) << c.x << " at " << c.p << ": " << line;
        expect_correctly_rounded(c.x, std::atoi(c.p));
    }
}

// Random x at the precisions where the old output erred, x whose binary
// exponent is a multiple of 64 (and beside one), and x just above 2, where
// the integrals are of the size 2^-64 and 2^-128.
TEST(VoxaRounding, EveryLineCorrectlyRounded) {
    std::mt19937_64 g(319);
    const int precisions[] = {32, 64, 65, 66, 127, 128, 129, 256, 257, 258, 259, 319, 320};
    for (int p : precisions) {
        for (int i = 0; i < 4; ++i) {
            std::ostringstream x;
            x << (1 + g() % 9) << "." << g() << g() << "e" << (g() % 60);
            expect_correctly_rounded(x.str(), p);
        }
        for (int e : {64, 128, 192, 256}) {
            const int shift = static_cast<int>(g() % 3) - 1;
            std::ostringstream x; // (1 + f) 2^(e + shift), an exact decimal
            mpz_t z;
            mpz_init_set_ui(z, g() | 1);
            mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(e + shift - 63));
            char* s = mpz_get_str(nullptr, 10, z);
            x << s;
            void (*gmp_free)(void*, size_t);
            mp_get_memory_functions(nullptr, nullptr, &gmp_free);
            gmp_free(s, std::strlen(s) + 1);
            mpz_clear(z);
            expect_correctly_rounded(x.str(), p);
        }
        expect_correctly_rounded("2.0000000000000000000" + std::to_string(g() % 100000), p);
        expect_correctly_rounded(
            "2.00000000000000000000000000000000000001" + std::to_string(g() % 1000), p);
    }
}

// Zeros, negative values, tiny and huge exponents keep the layout.
TEST(VoxaRounding, SpecialLinesKeepTheirForm) {
    for (const char* x : {"0", "-0", "-1e400", "1e-1000", "1.5", "2", "1e5000"})
        for (int p : {32, 64, 128}) expect_correctly_rounded(x, p);
    const ProgramResult run = run_program(VOXA_BINARY, {"-0", "32"});
    EXPECT_EQ(line_of(run.out, " x  ="), " x  =0.00000000e+00 (MPFR)");
}

} // namespace
