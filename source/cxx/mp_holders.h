// RAII holders for GMP and MPFR temporaries that live within one scope.
// Header only, for the sources of this tree (the library's modules and the
// programs); not installed.
#ifndef VOXA_MP_HOLDERS_H
#define VOXA_MP_HOLDERS_H

#include <gmp.h>
#include <mpfr.h>

namespace qel {

struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    ~Mpz() { mpz_clear(v); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    operator mpz_ptr() { return v; }
    operator mpz_srcptr() const { return v; }
};

struct Mpfr {
    mpfr_t v;
    explicit Mpfr(mpfr_prec_t prec) { mpfr_init2(v, prec); }
    ~Mpfr() { mpfr_clear(v); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    operator mpfr_ptr() { return v; }
    operator mpfr_srcptr() const { return v; }
};

struct Mpf {
    mpf_t v;
    explicit Mpf(mp_bitcnt_t prec) { mpf_init2(v, prec); }
    ~Mpf() { mpf_clear(v); }
    Mpf(const Mpf&) = delete;
    Mpf& operator=(const Mpf&) = delete;
    operator mpf_ptr() { return v; }
    operator mpf_srcptr() const { return v; }
};

} // namespace qel

#endif
