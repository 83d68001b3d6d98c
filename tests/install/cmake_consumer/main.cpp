// A C++ program against the installed qel, found with find_package.
#include <qel.h>
#include <xint.h>

#include <cstdio>
#include <initializer_list>

int main() {
    mpfr_t x, li, hl2, hl3, hl4, r;
    // Each array decays to a pointer in the list, so the loop initialises the variables
    // themselves, not copies.
    for (mpfr_ptr v : {x, li, hl2, hl3, hl4, r}) mpfr_init2(v, 128);
    mpfr_set_ui(x, 1000, MPFR_RNDN);
    mpfrVOXA(x, li, hl2, hl3, hl4, r, 128);
    const double value = mpfr_get_d(li, MPFR_RNDN);
    for (mpfr_ptr v : {x, li, hl2, hl3, hl4, r}) mpfr_clear(v);
    // The logarithmic integral of 1000 is about 177.60966, inside this window.
    const bool ok = value > 177.6096 && value < 177.6097;
    std::printf("%s\n", ok ? "cmake consumer ok" : "cmake consumer FAILED");
    return ok ? 0 : 1;
}
