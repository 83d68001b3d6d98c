// Test helper: qel's holder for a GMP integer with a starting value (a long
// or a decimal text), and the -> that GMP's macros (mpz_sgn, mpz_cmp_ui,
// ...) apply to their argument.
#ifndef VOXA_TESTS_TEST_MPZ_H
#define VOXA_TESTS_TEST_MPZ_H

#include "mp_holders.h"

namespace test {

struct Z : qel::Mpz {
    Z() = default;
    explicit Z(long x) { mpz_set_si(v, x); }
    explicit Z(int x) : Z(static_cast<long>(x)) {}
    explicit Z(const char* decimal) { mpz_set_str(v, decimal, 10); }
    mpz_ptr operator->() { return v; }
    mpz_srcptr operator->() const { return v; }
};

} // namespace test

#endif
