// The named functions of expressions and the postfix factorial and
// primorial, applied to operand values already evaluated. Size limits keep
// arguments within a 32-bit word W where GMP takes a word, and the results
// of factorials, primorials and lcm within the size bound kMaxBits; the
// value of an operand is a when it is the only one.
#include "expr_internal.h"

namespace qel::expr {

namespace {

constexpr unsigned long kMaxIndex = 1000000000ul; // fib and random

// The lowest 32-bit word of |a|.
unsigned long low_word(mpz_srcptr a) {
    return mpz_get_ui(a) & kWord;
}

bool in_index_range(mpz_srcptr a) {
    return mpz_cmp_ui(a, 1) >= 0 && mpz_cmp_ui(a, kMaxIndex) <= 0;
}

// compute(r, n) for n = |a|, which must fit a word, and only when the
// result's size by the upper bound log2_size(n) fits the size bound; else
// the error too_large.
void word_indexed(mpz_ptr r, mpz_srcptr a, const char* too_large,
                  double (*log2_size)(unsigned long), void (*compute)(mpz_ptr, unsigned long)) {
    if (!fits_word(a)) return eval_error(r, too_large);
    const unsigned long n = mpz_get_ui(a);
    if (!fits(log2_size(n))) return eval_error(r, too_large);
    compute(r, n);
}

} // namespace

namespace apply {

// The b-th root truncated toward zero; orders beyond a word act as W, whose
// root of any integer is 0 or +-1 as it should.
void root(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(b) <= 0) return eval_error(r, "cannot take non-positive root orders");
    if (mpz_sgn(a) < 0 && mpz_even_p(b))
        return eval_error(r, "cannot take even root orders of negative numbers");
    mpz_root(r, a, fits_word(b) ? mpz_get_ui(b) : kWord);
}

// log(a, b) as the base-|b| digit count of a, minus one: exact for bases
// that are powers of two, possibly one above floor(log a) for the others
// (GMP's count may exceed the true one by one). Bases -255 .. -2 act as
// their magnitude; the digit count is defined for bases 2 to 255 only, so
// bases whose magnitude's low word is outside that range are refused.
void log(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if (mpz_sgn(a) <= 0) return eval_error(r, "logarithm of non-positive number");
    if (mpz_cmp_ui(b, 256) >= 0) return eval_error(r, "logarithm base too large");
    const unsigned long k = low_word(b);
    if (k < 2) return eval_error(r, "logarithm base too small");
    if (k > 255) return eval_error(r, "logarithm base too large");
    mpz_set_ui(r, mpz_sizeinbase(a, static_cast<int>(k)) - 1);
}

// F(a) = 2^(2^n) + 1 with n = |a|; 2^n must fit a word.
void fermat(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    const char* too_large = "too large Mersenne number index";
    if (mpz_cmp_ui(a, kWord) > 0) return eval_error(r, too_large);
    const unsigned long n = low_word(a);
    if (n > 31) return eval_error(r, too_large);
    mpz_set_ui(r, 0);
    mpz_setbit(r, 1ul << n);
    mpz_add_ui(r, r, 1);
}

// M(a) = 2^n - 1 with n = |a|.
void mersenne(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    if (mpz_cmp_ui(a, kWord) > 0) return eval_error(r, "too large Mersenne number index");
    mpz_set_ui(r, 0);
    mpz_setbit(r, low_word(a));
    mpz_sub_ui(r, r, 1);
}

// |a|!, which fits the size bound for |a| up to 166057045.
void factorial(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    word_indexed(r, a, "result of `!' operator too large", log2_factorial, mpz_fac_ui);
}

// The product of the primes up to |a|. GMP's product tree gives the same
// value as multiplying prime after prime, in far less time. It surely fits
// the size bound for |a| up to 2977044471.
void primorial(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    word_indexed(r, a, "result of `#' operator too large", log2_primorial, mpz_primorial_ui);
}

// lcm(a, b) = |a| / gcd(a, b) * |b|. It is at most |a * b|; only when that
// product would not fit the size bound is the gcd needed to decide, and then
// it is used for the result as well.
void lcm(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    const double product = log2_abs(a) + log2_abs(b);
    if (fits(product)) {
        mpz_lcm(r, a, b);
        return;
    }
    Mpz g;
    mpz_gcd(g, a, b);
    if (!fits(product - log2_abs(g))) return eval_error(r, "result of `lcm' operator too large");
    mpz_divexact(g, a, g);
    mpz_mul(r, g, b);
    mpz_abs(r, r);
}

void and_(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_and(r, a, b);
}

void ior(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_ior(r, a, b);
}

void xor_(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_xor(r, a, b);
}

// GMP counts the infinitely many one bits of a negative number as the
// largest count; the expression value for them is -1.
void popc(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    mpz_set_si(r, mpz_sgn(a) < 0 ? -1 : static_cast<long>(mpz_popcount(a)));
}

void hamdist(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    if ((mpz_sgn(a) < 0) != (mpz_sgn(b) < 0)) {
        mpz_set_si(r, -1);
    } else {
        mpz_set_ui(r, mpz_hamdist(a, b));
    }
}

void gcd(mpz_ptr r, mpz_srcptr a, mpz_srcptr b) {
    mpz_gcd(r, a, b);
}

void sqrt(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    if (mpz_sgn(a) < 0) return eval_error(r, "cannot take square root of negative numbers");
    mpz_sqrt(r, a);
}

void log2(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    if (mpz_sgn(a) <= 0) return eval_error(r, "logarithm of non-positive number");
    mpz_set_ui(r, mpz_sizeinbase(a, 2) - 1);
}

void fib(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    if (!in_index_range(a)) return eval_error(r, "Fibonacci index out of range");
    mpz_fib_ui(r, mpz_get_ui(a));
}

void random(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    if (!in_index_range(a)) return eval_error(r, "random number size out of range");
    mpz_urandomb(r, rstate, mpz_get_ui(a));
}

void nextprime(mpz_ptr r, mpz_srcptr a, mpz_srcptr) {
    mpz_nextprime(r, a);
}

} // namespace apply

} // namespace qel::expr
