#!/usr/bin/python3
"""Reference values for the prime-constellation tests.

Run once with Debian's python3, python3-mpmath and PARI/GP's gp on the path:

    /usr/bin/python3 scripts/gen_constellation_reference.py

It writes two tables under tests/data/reference:

  * pattern_constant.txt: the Hardy-Littlewood constant
        C_P = prod_p (1 - w(p)/p) / (1 - 1/p)^k
    of each pattern to 100 significant digits, computed by gp (PARI) as the
    finite product over the primes up to the diameter times prodeulerrat of
    the rational function (1 - k/x)/(1 - 1/x)^k over the primes above it,
    at \\p 130 and again at \\p 160; the two must agree to 110 digits. The
    patterns: the densest ones for k = 2..8 with their mirrors, and admissible
    patterns drawn at random (fixed seed) with up to 64 members and
    diameters up to 100000.
  * pattern_integral.txt: I_k(x) = int_2^x dt / ln^k t for k = 1..64 at
    working precisions p = 32..320, at x rounded to p bits (ties to even,
    stored exactly as m * 2^e), to 24 significant digits more than p bits
    carry. mpmath computes I_1 = li(x) - li(2) and then, by integration by
    parts, I_{n+1} = (I_n - x/L^n + 2/ln^n 2) / n, upwards from I_1, at a
    working precision that covers the bits these steps cancel (about
    log2(L/n) per step for large x, log2(1/(x-2)) near 2). A few points are
    checked against mpmath's numerical quadrature.
"""

import os
import random
import subprocess
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_reference as ref  # noqa: E402

OUT_DIR = ref.OUT_DIR

# ---------------------------------------------------------------- patterns

DENSEST = [
    [0, 2], [0, 2, 6], [0, 4, 6], [0, 2, 6, 8], [0, 2, 6, 8, 12], [0, 4, 6, 10, 12],
    [0, 4, 6, 10, 12, 16], [0, 2, 6, 8, 12, 18, 20], [0, 2, 8, 12, 14, 18, 20],
    [0, 2, 6, 8, 12, 18, 20, 26], [0, 2, 6, 12, 14, 20, 24, 26], [0, 6, 8, 14, 18, 20, 24, 26],
]


def small_primes(n):
    return [q for q in range(2, n + 1) if all(q % r for r in range(2, int(q**0.5) + 1))]


def admissible(o):
    return all(len({v % q for v in o}) < q for q in small_primes(len(o)))


def random_patterns():
    """Admissible by construction: for each prime q <= k one nonzero residue
    is left out, and the offsets are drawn from the even numbers that avoid
    them; the diameter is the largest such number up to the target."""
    rng = random.Random(20261225)
    out = []
    for k, d in [(3, 40), (5, 100), (6, 1000), (8, 60), (10, 300), (12, 1000), (16, 400), (20, 1000),
                 (20, 300), (9, 999), (2, 1000), (4, 998), (64, 3000), (3, 100000)]:
        banned = {q: rng.randrange(1, q) for q in small_primes(k) if q > 2}
        ok = [v for v in range(2, d + 1, 2) if all(v % q != r for q, r in banned.items())]
        top = ok[-1]
        o = [0] + sorted(rng.sample(ok[:-1], k - 2)) + [top]
        assert admissible(o)
        out.append(o)
    return out


GP_PROGRAM = r"""
w(o,p)=#Set(vector(#o,i,o[i]%%p));
hl(o)={my(k=#o,d=o[k],a=max(d,k)+1,f=1.);forprime(p=2,a-1,f*=(1-w(o,p)/p)/(1-1/p)^k);f*prodeulerrat((1-k/x)/(1-1/x)^k,1,a)};
default(realprecision,%d);
{
%s
}
"""


def gp_constants(patterns, digits):
    lines = "\n".join("print(hl(%s));" % str(o).replace(" ", "") for o in patterns)
    out = subprocess.run(["gp", "-q", "-f"], input=GP_PROGRAM % (digits, lines), capture_output=True,
                         text=True, check=True).stdout.split()
    if len(out) != len(patterns):
        sys.exit("gp gave %d values for %d patterns" % (len(out), len(patterns)))
    return out


def constant_rows():
    patterns = DENSEST + random_patterns()
    a = gp_constants(patterns, 130)
    b = gp_constants(patterns, 160)
    mp.dps = 170
    rows = []
    for o, va, vb in zip(patterns, a, b):
        if abs(mpf(va) - mpf(vb)) > abs(mpf(vb)) * mpf(10) ** -110:
            sys.exit("gp's constants disagree at two precisions for %s" % o)
        rows.append((o, mpmath.nstr(mpf(vb), 100, strip_zeros=False, min_fixed=1, max_fixed=0)))
    return rows


# ---------------------------------------------------------------- integrals


KS = [1, 2, 3, 4, 5, 6, 8, 12, 20, 32, 64]
PRECISIONS = [32, 64, 128, 200, 320]
X_TEXTS = ["2.000001", "2.0000000001", "2.5", "3", "3.999999", "4", "10", "100", "1000", "1e6",
           "1e10", "1e12", "1e20", "1e50", "1e100", "1e150", "1e200", "1e250", "1e300", "1e350",
           "1e400", "1e500", "1e700", "1e1000", "1e2000", "1e5000", "1e10000"]


def integrals(x, kmax, work):
    """[I_1 .. I_kmax] at the exact mpf x > 2."""
    mp.prec = work
    two = mpf(2)
    L, ln2 = mpmath.log(x), mpmath.log(two)
    out = [mpmath.li(x) - mpmath.li(two)]
    for n in range(1, kmax):
        out.append((out[-1] - x / L**n + two / ln2**n) / n)
    return out


def integral_rows():
    rows = []
    kmax = max(KS)
    for p in PRECISIONS:
        texts = X_TEXTS + ["2." + str(5**j).rjust(j, "0") for j in (20, p // 2, p - 2)]
        for text in texts:
            m, e = ref.round_to_bits(Fraction(text), p)
            xv = Fraction(m) * Fraction(2) ** e
            if xv <= 2:
                continue
            d = xv - 2
            lost = max(0, d.denominator.bit_length() - d.numerator.bit_length() + 1)
            mp.prec = 64
            L = float(mpmath.log(mpmath.ldexp(mpf(m), e)))
            work = 2 * p + lost + 96 + kmax * (int(mpmath.log(L + 2, 2)) + 3)
            mp.prec = work
            x = mpmath.ldexp(mpf(m), e)
            a = integrals(x, kmax, work)
            b = integrals(x, kmax, work + 64)
            digits = int(p * 0.30103) + 24
            for k in KS:
                if abs(a[k - 1] - b[k - 1]) > abs(b[k - 1]) * mpf(10) ** -(digits + 4):
                    sys.exit("I_%d not settled at x = %s, p = %d" % (k, text, p))
                rows.append((p, k, text, m, e, ref.dec(b[k - 1], digits)))
        print("p = %d done" % p, flush=True)
    return rows


def quadrature_check():
    for text in ["2.000001", "2.5", "3", "1000", "1e6"]:
        mp.prec = 600
        x = mpf(text)
        got = integrals(x, 20, 600)
        mp.dps = 30
        for k in (1, 2, 5, 20):
            q = mpmath.quad(lambda t: 1 / mpmath.log(t) ** k, [2, 3, 10, 1000, x] if x > 1000 else [2, x])
            if abs(got[k - 1] - q) > abs(q) * mpf(10) ** -25:
                sys.exit("quadrature disagrees for I_%d at x = %s" % (k, text))


def main():
    quadrature_check()
    print("quadrature agrees", flush=True)
    with open(os.path.join(OUT_DIR, "pattern_constant.txt"), "w") as f:
        f.write("# Hardy-Littlewood constants C_P, by scripts/gen_constellation_reference.py (PARI/GP).\n")
        f.write("# Columns: the pattern's offsets, comma-separated; C_P to 100 significant digits.\n")
        for o, v in constant_rows():
            f.write("%s %s\n" % (",".join(map(str, o)), v))
    with open(os.path.join(OUT_DIR, "pattern_integral.txt"), "w") as f:
        f.write("# I_k(x) = int_2^x dt/ln^k t, by scripts/gen_constellation_reference.py (mpmath %s).\n"
                % mpmath.__version__)
        f.write("# Columns: p, k, x as text, x rounded to p bits as m e (x = m * 2^e), I_k at that x\n")
        f.write("# to 24 significant digits more than p bits carry.\n")
        for p, k, text, m, e, v in integral_rows():
            f.write("%d %d %s %d %d %s\n" % (p, k, text, m, e, v))


if __name__ == "__main__":
    main()
