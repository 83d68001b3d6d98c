/*
 * qel: numeric support library of voxa.
 *
 * Checked long-double math on the x87 unit, conversions between text, GMP
 * numbers and long doubles, the high-precision and long-double evaluators of
 * li, the Hardy-Littlewood integrals and Riemann's R, primality tests, an
 * integer expression evaluator, prime-gap record files and small utilities.
 *
 * Plain C interface: every entry point is a function over plain data or GMP /
 * MPFR objects owned by the caller. long double is the 80-bit x87 extended
 * format. The library is single-threaded: functions with static state are
 * marked "not reentrant".
 *
 * Failure conventions (see README):
 *   fatal error  - message on stderr, SIGFPE reset to its default and raised,
 *                  exit status 1 should the raise return;
 *   fatal exit   - message on stderr, exit status 1, no signal;
 *   flags        - the expression evaluator records errors in iGlobalError
 *                  and error and goes on.
 */
#ifndef QEL_H
#define QEL_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <gmp.h>
#include <mpfr.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Checked long-double math (x87). Each function is one or a few x87
 * instructions; the logarithms are fyl2x with the built-in constants and
 * carry the instruction's accuracy (within about one unit in the last place).
 * Functions with a domain end the program by the fatal-error convention
 * when the argument is outside it; NaN arguments pass the checks.
 * ====================================================================== */

long double __FABSL(long double x);
/* Round to an integer under a fixed rounding mode; the caller's control word
 * is restored. __NEARBYINTL rounds to nearest, ties to even. */
long double __CEILL(long double x);
long double __FLOORL(long double x);
long double __NEARBYINTL(long double x);
/* e^x from 2^f - 1 (f2xm1) and fscale; overflow gives +inf, underflow 0. */
long double __EXPL(long double x);
/* Remainder with the quotient truncated toward zero (fprem); y != 0. */
long double __FMODL(long double x, long double y);
/* Logarithms, x > 0. */
long double __LOGL(long double x);
long double __LOG10L(long double x);
long double __LOG2L(long double x);
/* x^y for x > 0, as 2^(y log2 x). */
long double __POWL(long double x, long double y);
/* Correctly rounded square root, x >= 0 (-0 gives -0). */
long double __SQRTL(long double x);
/* Neighbour of x toward y by small steps; from 0 it gives +-LDBL_MIN (the
 * smallest normal), subnormal x comes back unchanged. */
long double __NEXTTOWARDL(long double x, long double y);

/* ======================================================================
 * Conversions to long double. All go through a 128-bit MPFR value.
 * ====================================================================== */

/* Decimal text to long double (rounded to 128 bits, then to 64 bits).
 * end, when not null, receives the position after the number. */
long double ___strtold(const char* text, char** end);
/* GMP float to long double via 26 significant digits. Not reentrant. */
long double __mpf_get_ld(mpf_srcptr f);
/* GMP integer to long double; beyond the range gives +-inf. */
long double __mpz_get_ld(mpz_srcptr z);
/* log10 and ln of a positive integer of any size, from its first 23 digits;
 * z <= 0 is a fatal exit. */
long double __mpz_log10l(mpz_srcptr z);
long double __mpz_logl(mpz_srcptr z);

/* ======================================================================
 * High-precision evaluation: li, HL2, HL3, HL4 and R at a working
 * precision of 32..320 bits (others give 128). Outputs keep their own
 * precisions. Not reentrant (constant cache).
 * ====================================================================== */

void mpfrVOXA(mpfr_srcptr x, mpfr_ptr Li, mpfr_ptr HL2, mpfr_ptr HL3, mpfr_ptr HL4, mpfr_ptr R,
              int precision);

/* ======================================================================
 * Long-double evaluation.
 * ====================================================================== */

/* li(x); HL2, HL3, HL4 receive the Hardy-Littlewood integrals. Zero below 2. */
long double ldLogInt(long double x, long double* HL2, long double* HL3, long double* HL4);
long double ldLi(long double x);
/* Riemann's R(x) by Gram's series. Zero below 2. */
long double ldRPCF(long double x);
/* zeta(x) through 128-bit MPFR; zeta(1) reports and raises SIGFPE. */
long double ldZeta(long double x);
/* Fills ldZ with zeta(0) and zeta(2..65) unless ldZ[0] is already set. */
void vDefineZetaArray(void);
extern long double ldZ[66];

/* ======================================================================
 * Text forms of long doubles and 64-bit integers.
 * ====================================================================== */

/* ======================================================================
 * GMP bridges for 64-bit integers and long doubles.
 * ====================================================================== */

/* Value of a GMP integer in [0, 2^64); otherwise a fatal exit with the
 * value in the message. */
uint64_t __mpz_get_ull(mpz_srcptr z);
void __mpz_set_ull(mpz_ptr z, uint64_t v);

/* ======================================================================
 * Primality.
 * ====================================================================== */

/* ======================================================================
 * Integer expressions.
 * ====================================================================== */

/* ======================================================================
 * Prime-gap records.
 * ====================================================================== */

/* ======================================================================
 * System and string utilities.
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* QEL_H */
