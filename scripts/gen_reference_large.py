#!/usr/bin/python3
"""Reference values of li, HL2, HL3, HL4 and R for large x, for the accuracy
tests of the multiprecision evaluator (tests/eval/test_mpfr_large.cpp).

Run once with Debian's python3 and python3-mpmath:

    /usr/bin/python3 scripts/gen_reference_large.py

It writes tests/data/reference/mpfr_large.txt in the layout of
mpfr_report.txt (see scripts/gen_reference.py, whose value computation it
uses): p, x as text, x rounded to p bits as m e, then li HL2 HL3 HL4 R at that
exact x. The values are computed with mpmath at 400 decimal digits (li from
mpmath's li, the integrals by integration by parts downwards from li, which
loses about log2(ln x) bits per step and so leaves more than 1200 bits, R from
mpmath's riemannr checked at two precisions).

The x of the table: powers of ten from 1e100 to 10^123456789 and beyond the
default exponent range of MPFR (the test widens it), numbers whose mantissas
have many digits, and for every p the two sides of each place where the
evaluator changes its method: where the asymptotic series of li starts to pay
(the same double-precision estimate as the evaluator's, so that the rows land
on both sides of it; the test checks that they do) and where R(x) - li(x) falls below the last bit
(exponent of x at least 2W + 14). Rounding x to p bits is exact for the
smaller exponents; for the larger ones it is done from a value with 256 bits
more (the test checks that the result is MPFR's reading of the text).
"""

import math
import os
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_reference as ref  # noqa: E402

OUT = os.path.join(ref.OUT_DIR, "mpfr_large.txt")
WORK_BITS = int(400 * math.log2(10)) + 8  # 400 digits

PRECISIONS = [32, 53, 64, 100, 128, 160, 200, 256, 300, 319, 320]

TEXTS = [
    "1e100", "1e1000", "1e10000", "1e100000", "1e1000000", "1e123456789", "3.3e123456789",
    "2.718281828459045235360287471352662497757247093699959574966967627724076630353e5000",
    "1.234567890123456789012345678901234567890123456789012345678901234567890123456789e77777",
    "9.87654321098765432109876543210987654321098765432109876543210987654321e987654",
    "1e999999999", "1.5e1000000000000000000",
]


# ------------------------------------------------- the evaluator's estimates


def bitlen(v):
    return int(v).bit_length()


def chi_shift(n):
    return 2 + (bitlen(n + 3) + 1) // 2


def asymptotic_terms(L, W, max_terms=2000):
    if not L >= 8:
        return 0
    log2L = math.log2(L)
    lt3 = math.log2(6.0) - 3 * log2L
    lt = lt3
    for n in range(4, max_terms + 1):
        if n >= L:
            return 0
        lt += math.log2(n) - log2L
        if lt + chi_shift(n) + 2 <= lt3 - 1 - (W + 3):
            return n
    return 0


def asymptotic_pays(L, ex, W):
    if ex <= W // 2:
        return False
    return asymptotic_terms(L, W) != 0


def working_bits(L, ex, p):
    if asymptotic_pays(L, ex, p + 20):
        return p + 20
    return p + 16 + 2 * bitlen(ex)


def switch_texts(p):
    """x on both sides of the two switch points at p."""
    texts = []
    L = 8.0
    while not asymptotic_pays(L, L / math.log(2), p + 20):
        L += 0.25
    mp.prec = 200
    for Ls in (L - 0.5, L + 0.5):
        texts.append(mpmath.nstr(mpmath.exp(mpf(Ls)), 30, min_fixed=1, max_fixed=0))
    ex = 64
    while ex < 2 * working_bits(ex * math.log(2), ex, p) + 14:
        ex += 1
    texts.append(str(2 ** (ex - 1)))                       # exponent ex: R = li
    texts.append(str(2 ** (ex - 1) - 2 ** (ex - 21)))      # exponent ex - 1: the rest is summed
    return texts


# ------------------------------------------------- x rounded to p bits


def rounded_x(text, p):
    mantissa, _, exponent = text.lower().partition("e")
    if exponent == "" or int(exponent) <= 100000:
        return ref.round_to_bits(ref.parse_decimal(text), p)
    mp.prec = p + 256
    v = mpf(mantissa) * mpf(10) ** int(exponent)
    mp.prec = p
    v = +v
    m, e = v.man_exp
    return int(m), int(e)


def main():
    rows = []
    for p in PRECISIONS:
        texts = TEXTS + switch_texts(p)
        for text in texts:
            m, e = rounded_x(text, p)
            mp.prec = WORK_BITS
            x = ref.mpf_of(m, e)
            v = ref.values(x, WORK_BITS, p)
            rows.append((p, text, m, e, v))
        print("p = %d: %d rows" % (p, len(texts)), flush=True)
    with open(OUT, "w") as f:
        f.write("# Reference values for large x, by scripts/gen_reference_large.py (mpmath %s, 400 digits).\n" % mpmath.__version__)
        f.write("# Columns: p, x as text, x rounded to p bits as m e (x = m * 2^e), then li HL2 HL3 HL4 R\n")
        f.write("# at that exact x, to 24 significant digits more than p bits carry.\n")
        for p, text, m, e, v in rows:
            digits = int(p * math.log10(2)) + 24
            f.write("%d %s %d %d %s\n" % (p, text, m, e, " ".join(ref.dec(t, digits) for t in v)))


if __name__ == "__main__":
    main()
