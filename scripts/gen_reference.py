#!/usr/bin/python3
"""Reference values of li, HL2, HL3, HL4 and R for the accuracy tests.

Run once (it takes a few minutes) with Debian's python3 and python3-mpmath:

    /usr/bin/python3 scripts/gen_reference.py

It writes tests/data/reference/mpfr_report.txt (the multiprecision lines, one
row per working precision p and x) and tests/data/reference/ld_report.txt
(the long-double lines). The values are computed independently of the
evaluators' formulas:

  * x is first rounded to the precision the evaluator sees, in exact rational
    arithmetic: to p bits, ties to even, for the multiprecision rows; to 128
    bits and then to the 64-bit significand for the long-double rows, the
    double rounding of the text conversion to long double. Each row stores
    that x exactly as m * 2^e.
  * li(x) is mpmath's li (the principal value from 0); the integrals
    In = int_2^x dt/ln^n t follow from I1 = li(x) - li(2) by integration by
    parts, In+1 = (In - x/L^n + 2/ln^n 2) / n, downwards from I1. Near x = 2
    each In is about (x - 2) times a constant while li(x) is about 1, so the
    working precision is several times p plus the bits that x - 2 loses;
    for large x each step cancels about log2(L) bits, covered by the same
    margin. A few points are checked against numerical quadrature.
  * R(x) is mpmath's riemannr, computed at two working precisions that must
    agree far beyond the stored digits (so its series has converged).
  * HL2 = 2 C2 I2, HL3 = (9/2) C3 I3, HL4 = (27/2) C4 I4 with C2, C3, C4 the
    100-digit constants of the evaluators, read from their one copy in
    source/qel/eval/mpfr_constants.h (scripts/gen_constants.py computes them
    independently for a test).
"""

import math
import os
import re
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "tests", "data", "reference")

CONSTANTS_H = os.path.join(ROOT, "source", "qel", "eval", "mpfr_constants.h")


def header_text(name):
    """The 100-digit text kNameText of mpfr_constants.h: its string literals
    joined."""
    with open(CONSTANTS_H) as f:
        source = f.read()
    m = re.search(r"\b%s\s*=\s*((?:\"[0-9.]*\"\s*)+);" % name, source)
    if not m:
        sys.exit("%s not found in %s" % (name, CONSTANTS_H))
    return "".join(re.findall(r'"([0-9.]*)"', m.group(1)))


C2 = header_text("kC2Text")
C3 = header_text("kC3Text")
C4 = header_text("kC4Text")
LI2 = header_text("kLi2Text")
R2 = header_text("kR2Text")


# ---------------------------------------------------------------- exact x


def parse_decimal(text):
    """Exact value of a decimal text such as '2.000001', '1e10000', '-7'."""
    return Fraction(text.strip())


def round_to_bits(v, bits):
    """(m, e) with m * 2^e the nearest number of `bits` significant bits to
    the rational v, ties to even; m is 0 for v = 0."""
    if v == 0:
        return 0, 0
    sign = -1 if v < 0 else 1
    a = abs(v)
    # exponent t with 2^(t-1) <= a < 2^t
    t = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** t <= a:
        t += 1
    while Fraction(2) ** (t - 1) > a:
        t -= 1
    scaled = a * Fraction(2) ** (bits - t)
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    e = t - bits
    while m % 2 == 0:  # normal form: odd significand
        m //= 2
        e += 1
    return sign * m, e


def exact(m, e):
    return Fraction(m) * Fraction(2) ** e


def mpf_of(m, e):
    return mpmath.ldexp(mpf(m), e)


# ---------------------------------------------------------------- values


def values(x, work_bits, p_bits):
    """li, HL2, HL3, HL4, R at the exact mpf x (> 2 or = 2), computed at
    work_bits; R is checked at work_bits + 64."""
    mp.prec = work_bits
    c2, c3, c4 = mpf(C2), mpf(C3), mpf(C4)
    two = mpf(2)
    if x == two:
        li = mpmath.li(two)
        i2 = i3 = i4 = mpf(0)
    else:
        L = mpmath.log(x)
        ln2 = mpmath.log(two)
        li = mpmath.li(x)
        i1 = li - mpmath.li(two)
        i2 = i1 - x / L + two / ln2
        i3 = (i2 - x / L**2 + two / ln2**2) / 2
        i4 = (i3 - x / L**3 + two / ln2**3) / 3
    r = mpmath.riemannr(x)
    mp.prec = work_bits + 64
    r_check = mpmath.riemannr(x)
    mp.prec = work_bits
    if abs(r - r_check) > abs(r) * mpf(2) ** -(p_bits + 64):
        sys.exit("riemannr has not converged at x = %s" % mpmath.nstr(x, 20))
    return [li, 2 * c2 * i2, mpf(9) / 2 * c3 * i3, mpf(27) / 2 * c4 * i4, r]


def dec(v, digits):
    if v == 0:
        return "0"
    return mpmath.libmp.to_str(v._mpf_, digits, strip_zeros=False, min_fixed=0, max_fixed=0)


def quadrature_check():
    """The integration-by-parts reference against direct quadrature."""
    for text in ["2.000001", "2.5", "3", "1000", "1e6"]:
        mp.prec = 400
        x = mpf(text)
        got = values(x, 400, 200)
        factors = [2 * mpf(C2), mpf(9) / 2 * mpf(C3), mpf(27) / 2 * mpf(C4)]
        mp.dps = 60
        for n in (2, 3, 4):
            q = mpmath.quad(lambda t: 1 / mpmath.log(t) ** n, [2, 3, 10, 1000, x] if x > 1000 else [2, x])
            want = factors[n - 2] * q
            if abs(got[n - 1] - want) > abs(want) * mpf(10) ** -50:
                sys.exit("quadrature disagrees for I%d at x = %s" % (n, text))


def check_constants():
    mp.prec = 1200
    if abs(mpmath.li(2) - mpf(LI2)) > mpf(10) ** -99:
        sys.exit("li(2) text disagrees")
    if abs(mpmath.riemannr(2) - mpf(R2)) > mpf(10) ** -99:
        sys.exit("R(2) text disagrees")


# ---------------------------------------------------------------- grids

PRECISIONS = [32, 33, 48, 53, 64, 65, 96, 113, 127, 128, 129, 160, 192, 200, 255, 256, 257, 300, 319, 320]

X_TEXTS = [
    "2", "2.000001", "2.0000000001", "2.1", "2.5", "2.718281828459045", "3", "3.5",
    "3.999999", "4", "4.000001", "5", "7", "8", "10", "16.5", "100", "1000", "4096",
    "65537", "123456.789", "1e6", "1e9", "1e10", "18446744073709551616", "1e20",
    "3.14159e33", "1e50", "1e77", "1e100", "1e150", "1e200", "1e300", "1e308",
    "2.5e500", "1e616", "1e800", "1e1000", "1e1233", "1e1500", "1e2000", "1e2466",
    "1e3000", "1e4000", "1e4932", "1e5000", "1e6000", "1e8000", "1e9863", "1e10000",
]


def near_two_ks(p):
    """k for x = 2 + 2^-k: a spread from 1 to p, the last few exactly; k above
    p - 2 rounds to x = 2 at p bits."""
    ks = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 224, 256, 288}
    ks = {k for k in ks if k <= p}
    ks |= {p // 3, p // 2, p - 8, p - 3, p - 2, p - 1, p}
    return sorted(k for k in ks if k >= 1)


def two_plus_power_text(k):
    # 2^-k = 5^k / 10^k has exactly k fraction digits.
    return "2." + str(5**k).rjust(k, "0")


def mpfr_rows():
    rows = []
    for p in PRECISIONS:
        texts = list(X_TEXTS)
        texts += [two_plus_power_text(k) for k in near_two_ks(p)]
        # just below 4, where the near-2 guard ends, and just above 2^1024
        texts.append("3.9999999999999999")
        texts.append(str(2**1024 + 2**1000))
        for text in texts:
            m, e = round_to_bits(parse_decimal(text), p)
            xv = exact(m, e)
            assert xv >= 2
            d = xv - 2
            lost = 0 if d == 0 else max(0, d.denominator.bit_length() - d.numerator.bit_length() + 1)
            work = 4 * p + lost + 160
            mp.prec = work
            x = mpf_of(m, e)
            v = values(x, work, p)
            rows.append((p, text, m, e, v))
        print("p = %d: %d rows" % (p, len(texts)), flush=True)
    return rows


LD_TEXTS = [
    "3", "3.5", "4", "5", "10", "20", "50", "100", "1000", "12345.678", "1e5", "1e6", "1e8",
    "1e10", "1e12", "1e15", "1e18", "1e20", "1e25", "1e30", "1e31", "1e40", "1e60", "1e100",
    "1e150", "1e200", "1e250", "1e300", "1e323", "1e350", "1e400", "1e500", "1e700", "1e889",
    "1e1000", "1e1500", "1e2000", "1e2500", "1e3000", "1e3500", "1e3557", "1e4000", "1e4500",
    "1e4900", "1e4932", "1.18e4932",
]


def ld_rows():
    rows = []
    texts = list(LD_TEXTS)
    # x slightly above e^(2^n), where L just passes a power of two and its
    # unit in the last place doubles
    mp.prec = 200
    extra = []
    for n in range(2, 14):
        extra.append(mpmath.nstr(mpmath.exp(mpf(2) ** n * (1 + mpf(2) ** -40)), 25))
    # and a geometric spread of L from ln 3 to near the top of the range
    lo, hi, count = mpmath.log(mpmath.log(3)), mpmath.log(11356), 150
    for i in range(1, count):
        extra.append(mpmath.nstr(mpmath.exp(mpmath.exp(lo + (hi - lo) * i / count)), 21))
    texts += extra
    for text in texts:
        m, e = round_to_bits(exact(*round_to_bits(parse_decimal(text), 128)), 64)
        rows.append((text, m, e))
    # the largest finite long double
    rows.append(("-", 2**64 - 1, 16384 - 64))
    out = []
    for text, m, e in rows:
        mp.prec = 400
        x = mpf_of(m, e)
        out.append((text, m, e, values(x, 400, 64)))
    return out


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    check_constants()
    quadrature_check()

    rows = mpfr_rows()
    with open(os.path.join(OUT_DIR, "mpfr_report.txt"), "w") as f:
        f.write("# Reference values for the multiprecision lines, by scripts/gen_reference.py (mpmath %s).\n" % mpmath.__version__)
        f.write("# Columns: p, x as text, x rounded to p bits as m e (x = m * 2^e), then li HL2 HL3 HL4 R\n")
        f.write("# at that exact x, to 24 significant digits more than p bits carry.\n")
        for p, text, m, e, v in rows:
            digits = int(p * math.log10(2)) + 24
            f.write("%d %s %d %d %s\n" % (p, text, m, e, " ".join(dec(t, digits) for t in v)))

    rows = ld_rows()
    with open(os.path.join(OUT_DIR, "ld_report.txt"), "w") as f:
        f.write("# Reference values for the long-double lines, by scripts/gen_reference.py (mpmath %s).\n" % mpmath.__version__)
        f.write("# Columns: x as text ('-': none), x as the long double m * 2^e (the text rounded to 128\n")
        f.write("# bits, then to 64), then li HL2 HL3 HL4 R at that exact x, to 30 significant digits.\n")
        for text, m, e, v in rows:
            f.write("%s %d %d %s\n" % (text, m, e, " ".join(dec(t, 30) for t in v)))


if __name__ == "__main__":
    main()
