#!/usr/bin/env python3
"""Reference merits g / ln(p1) of every record of the sample, for the gap
checker's test of lfGapMerit.

Reads tests/data/primegaps/gaps_free.txt (one record a line: the gap, then
the start in decimal or as an expression of numbers, * / + -, ^ and the
primorial #), evaluates each start exactly with Python integers and writes
its merit with mpmath at 40 significant digits, one record a line:
    line <TAB> gap <TAB> digits <TAB> merit
Usage: scripts/gen_gapcheck_merits.py > tests/data/gapcheck/merits_mpmath.tsv
"""
import re
import sys

import mpmath

sys.set_int_max_str_digits(0)
mpmath.mp.dps = 40


def primes_upto(n):
    sieve = bytearray([1]) * (n + 1)
    sieve[0:2] = b"\x00\x00"
    for i in range(2, int(n ** 0.5) + 1):
        if sieve[i]:
            sieve[i * i :: i] = bytearray(len(sieve[i * i :: i]))
    return [i for i in range(n + 1) if sieve[i]]


PRIMES = []


def primorial(n):
    global PRIMES
    if not PRIMES or PRIMES[-1] < n:
        PRIMES = primes_upto(max(n, 1000000))
    # product tree for speed
    ps = [p for p in PRIMES if p <= n]
    while len(ps) > 1:
        ps = [ps[i] * ps[i + 1] if i + 1 < len(ps) else ps[i] for i in range(0, len(ps), 2)]
    return ps[0] if ps else 1


def value(text):
    expr = re.sub(r"(\d+)#", r"primorial(\1)", text)
    expr = expr.replace("^", "**").replace("/", "//")
    return eval(expr, {"primorial": primorial})


def main():
    path = "tests/data/primegaps/gaps_free.txt"
    with open(path) as f:
        for number, line in enumerate(f, 1):
            gap, start = line.split(None, 1)
            p1 = value(start.strip())
            merit = mpmath.mpf(int(gap)) / mpmath.log(mpmath.mpf(p1))
            print(f"{number}\t{gap}\t{len(str(p1))}\t{mpmath.nstr(merit, 25)}")


if __name__ == "__main__":
    main()
