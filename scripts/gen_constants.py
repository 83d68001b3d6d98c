#!/usr/bin/python3
"""Reference values of the evaluators' five 100-digit constants.

Run with Debian's python3 and python3-mpmath (a few seconds):

    /usr/bin/python3 scripts/gen_constants.py

It writes tests/data/reference/constants.txt: one line per constant, its
name and its value to 110 significant digits, computed independently of the
texts in source/qel/eval/mpfr_constants.h (which a test compares with it):

  * li(2) and R(2) by mpmath's li and riemannr;
  * the Hardy-Littlewood constants C2 = prod_{p >= 3} p (p - 2) / (p - 1)^2,
    C3 = prod_{p >= 5} p^2 (p - 3) / (p - 1)^3 and
    C4 = prod_{p >= 5} p^3 (p - 4) / (p - 1)^4. For Ck the logarithm of a
    factor is log(1 - k/p) - k log(1 - 1/p) = sum_{j >= 2} (k - k^j) / j p^-j;
    the factors for p below 2000 are taken directly, the rest through the
    prime zeta function P(j) less the sum over the primes below 2000, the
    j-th term being about (k / 2000)^j.

Each value is computed twice, at two working precisions and two cut points,
and must agree to 120 digits.
"""

import os
import sys

import mpmath
from mpmath import mp, mpf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "reference", "constants.txt")
DIGITS = 110


def small_primes(n):
    sieve = bytearray([1]) * n
    sieve[0:2] = b"\0\0"
    for i in range(2, int(n**0.5) + 1):
        if sieve[i]:
            sieve[i * i :: i] = bytearray(len(sieve[i * i :: i]))
    return [i for i in range(n) if sieve[i]]


def hardy_littlewood(k, first, cut, dps):
    """prod over primes p >= first of p^(k-1) (p - k) / (p - 1)^k."""
    primes = small_primes(cut)
    mp.dps = dps
    log_c = mpf(0)
    for p in primes:
        if p >= first:
            log_c += mpmath.log(1 - mpf(k) / p) - k * mpmath.log(1 - mpf(1) / p)
    # The tail: P(j) loses about j log10(cut / 2) digits to the subtraction.
    mp.dps = 3 * dps
    tail = mpf(0)
    j = 2
    while True:
        rest = mpmath.primezeta(j) - mpmath.fsum(mpf(p) ** -j for p in primes)
        term = (mpf(k) - mpf(k) ** j) / j * rest
        tail += term
        if abs(term) < mpf(10) ** -(dps + 5):
            break
        j += 1
    mp.dps = dps
    return mpmath.exp(log_c + tail)


def values(dps, cut):
    mp.dps = dps
    return {
        "li(2)": mpmath.li(2),
        "R(2)": mpmath.riemannr(2),
        "C2": hardy_littlewood(2, 3, cut, dps),
        "C3": hardy_littlewood(3, 5, cut, dps),
        "C4": hardy_littlewood(4, 5, cut, dps),
    }


def main():
    a = values(130, 2000)
    b = values(150, 3000)
    mp.dps = 150
    for name in a:
        if abs(a[name] - b[name]) > mpf(10) ** -120:
            sys.exit("%s has not converged" % name)
    with open(OUT, "w") as f:
        f.write("# The evaluators' constants to %d significant digits, by scripts/gen_constants.py\n" % DIGITS)
        f.write("# (mpmath %s). Columns: name, value.\n" % mpmath.__version__)
        for name, v in a.items():
            f.write("%s %s\n" % (name, mpmath.nstr(v, DIGITS, strip_zeros=False, min_fixed=-2, max_fixed=2)))


if __name__ == "__main__":
    main()
