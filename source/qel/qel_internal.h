// Internal helpers shared by the qel sources; not installed.
#ifndef QEL_INTERNAL_H
#define QEL_INTERNAL_H

#include <gmp.h>
#include <mpfr.h>

namespace qel {

// Fatal-error convention: message to stderr, SIGFPE back to its default
// action and raised; exit status 1 should the raise return.
[[noreturn]] void fatal_signal(const char* message);

// Plain fatal exit: message to stderr, exit status 1, no signal.
[[noreturn]] void fatal_exit(const char* message);

// RAII holders for GMP / MPFR temporaries that live within one call.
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
