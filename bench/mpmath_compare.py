#!/usr/bin/python3
"""Time mpmath's li(x) + riemannr(x) at the report's precisions, for comparison
with bench_report (which times all five functions at p bits plus the long-double
evaluators) and bench_eval_large (mpfrVOXA alone, x up to 1e1000000).

    /usr/bin/python3 bench/mpmath_compare.py

Needs Debian's python3-mpmath. "warm" is the best of several repeated calls in
one process (mpmath keeps its caches of constants and zeta values); "cold" is
the first call in a fresh interpreter, start-up and import not counted.
"""

import subprocess
import sys
import timeit

XS = ["1e3", "1e10", "1e100", "1e1000", "1e4000", "1e10000", "1e100000", "1e1000000"]
PRECISIONS = [64, 128, 320]

CHILD = """
import sys, time
import mpmath
mpmath.mp.prec = int(sys.argv[2])
x = mpmath.mpf(sys.argv[1])
t = time.perf_counter()
mpmath.li(x); mpmath.riemannr(x)
print(time.perf_counter() - t)
"""


def cold(x, p, runs=5):
    times = []
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", CHILD, x, str(p)], capture_output=True,
                             text=True, check=True)
        times.append(float(out.stdout))
    return sorted(times)[len(times) // 2]


def warm(x, p):
    import mpmath
    mpmath.mp.prec = p
    v = mpmath.mpf(x)
    mpmath.li(v)
    mpmath.riemannr(v)
    timer = timeit.Timer(lambda: (mpmath.li(v), mpmath.riemannr(v)))
    n, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=n)) / n


def main():
    import mpmath
    print("mpmath %s, backend %s" % (mpmath.__version__, mpmath.libmp.BACKEND))
    print("%-8s %5s %14s %14s" % ("x", "p", "warm (us)", "cold (us)"))
    for p in PRECISIONS:
        for x in XS:
            print("%-8s %5d %14.1f %14.1f" % (x, p, warm(x, p) * 1e6, cold(x, p) * 1e6), flush=True)


if __name__ == "__main__":
    main()
