// Long doubles, e^x and x^y rounded to GMP integers through their exact
// decimal text.
#include "qel.h"
#include "qel_internal.h"

#include <cstdlib>

namespace {

// A long double is finite when x - x is 0; for an infinity or a NaN (and
// for the invalid encodings the x87 unit refuses as operands) it is a NaN.
bool finite(long double x) {
    return x - x == 0;
}

// z = x rounded to a whole number by the "%.0Lf" text of x (halves away from
// zero). The text needs at most floor(log10 |x|) + 1 digits, one more when
// rounding carries into a new digit, a sign and the NUL: trunc(|L| + 5)
// bytes hold it with a margin of one byte for the last-bit error of L, and
// for |x| < 1 the short texts "0", "-0", "1", "-1" fit in the 5 bytes the
// bound never goes below.
void set_finite(mpz_ptr z, long double x) {
    if (x == 0) {
        mpz_set_ui(z, 0);
        return;
    }
    const long double L = __LOG10L(__FABSL(x));
    const size_t size = static_cast<size_t>(__FABSL(L) + 5);
    char* text = static_cast<char*>(std::malloc(size));
    if (text == nullptr) qel::fatal_exit("\n ERROR: Out of memory in __mpz_set_ld.\n\n");
    __szLD(text, x, "%.0Lf");
    __mpz_set_str(z, text, 10);
    std::free(text);
}

} // namespace

void __mpz_set_ld(mpz_ptr z, long double x) {
    if (!finite(x)) qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_set_ld.\n\n");
    set_finite(z, x);
}

void __mpz_expl(mpz_ptr z, long double x) {
    if (!finite(x)) qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_expl.\n\n");
    const long double e = __EXPL(x);
    if (!finite(e)) qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_expl.\n\n");
    set_finite(z, e);
}

// The base check comes first (a NaN base passes it, as ordered comparisons
// do), then the finiteness of the arguments and of the power; __POWL's own
// check can no longer fire.
void __mpz_powl(mpz_ptr z, long double x, long double y) {
    if (x <= 0) qel::fatal_exit("\n ERROR: Domain error (base <= 0) in __mpz_powl.\n\n");
    if (!finite(x) || !finite(y))
        qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_powl.\n\n");
    const long double p = __POWL(x, y);
    if (!finite(p)) qel::fatal_exit("\n ERROR: Non-finite argument in __mpz_powl.\n\n");
    set_finite(z, p);
}
