#!/usr/bin/python3
"""Writes the prime-gap record files of tests/data/primegaps from its SQL sample.

    /usr/bin/python3 scripts/cut_gap_samples.py [SAMPLE.sql [OUTPUT_DIR]]
    /usr/bin/python3 scripts/cut_gap_samples.py --check [SAMPLE.sql [DIR]]

SAMPLE.sql defaults to tests/data/primegaps/allgaps_sample.sql (the sampled
INSERT lines of the table gaps of allgaps.sql, see that folder's README.md),
OUTPUT_DIR to tests/data/primegaps. It writes the five layouts derived from
the sample, gaps_plain40.txt, gaps_six.txt, gaps_nine.txt, gaps_free.txt and
gaps_six_decimal.txt; with --check it writes nothing and reports which files
in DIR differ from what it would write. gaps_mixed.txt is kept by hand.
The layouts are described in tests/data/primegaps/README.md.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "tests", "data", "primegaps")
SAMPLE = os.path.join(OUT_DIR, "allgaps_sample.sql")

ROW = re.compile(
    r"INSERT INTO gaps VALUES\((\d+),([01]),'(\w)','(.)','(\w)','([^']*)',"
    r"(-?\d+),([\d.]+),(\d+),'([^']*)'\);$"
)

SPLIT = 200  # characters of a long record per line
DECIMAL_DIGITS = 3000  # the longest start written out in decimal


def read_sample(path):
    rows = []
    with open(path) as f:
        for line in f:
            m = ROW.match(line.rstrip("\n"))
            if m:
                g, ismax, cat, first, cert, who, year, merit, digits, start = m.groups()
                rows.append(
                    dict(gap=int(g), ismax=ismax == "1", cat=cat, first=first, cert=cert,
                         who=who, year=int(year), merit=merit, digits=int(digits), start=start)
                )
    return rows


def merit2(merit):
    """Two decimals, rounded as C's printf rounds the double nearest the
    four-decimal text (8.7350 gives 8.73, 8.5050 gives 8.51)."""
    return "%.2f" % float(merit)


def split_record(head, start, indent):
    """The record as lines: head and the first SPLIT characters of the
    start, then `indent` blanks and the next SPLIT characters on each further
    line; every line but the last ends in a backslash."""
    if len(start) <= SPLIT:
        return [head + start]
    chunks = [start[i : i + SPLIT] for i in range(0, len(start), SPLIT)]
    lines = [head + chunks[0]] + [" " * indent + c for c in chunks[1:]]
    return [l + "\\" for l in lines[:-1]] + [lines[-1]]


def head40(r):
    return "%7d %s%s%s %-8s %4d%7s%6d  " % (
        r["gap"], r["cat"], r["first"], r["cert"], r["who"], r["year"], merit2(r["merit"]), r["digits"])


def head6(r):
    return "%6d%s %s%s%s %-8s %4d%7s%6d  " % (
        r["gap"], "*" if r["ismax"] else " ", r["cat"], r["first"], r["cert"], r["who"], r["year"],
        merit2(r["merit"]), r["digits"])


def head9(r):
    return "%9d%s %s%s%s %-8s %4d%9s%8d  " % (
        r["gap"], "*" if r["ismax"] else " ", r["cat"], r["first"], r["cert"], r["who"], r["year"],
        r["merit"], r["digits"])


# ------------------------------------------------ the start in decimal

def primorial(n):
    sieve = bytearray([1]) * (n + 1)
    product = 1
    for p in range(2, n + 1):
        if sieve[p]:
            product *= p
            sieve[p * p :: p] = bytearray(len(sieve[p * p :: p]))
    return product


TOKEN = re.compile(r"\s*(?:(\d+)(#?)|(.))")


def evaluate(text):
    """The value of a start: integers, n# (primorial), ^, *, / (exact), +, -."""
    tokens = []
    for number, hash_mark, op in TOKEN.findall(text):
        if number:
            tokens.append(primorial(int(number)) if hash_mark else int(number))
        elif op.strip():
            tokens.append(op)
    pos = 0

    def peek():
        return tokens[pos] if pos < len(tokens) else None

    def power():
        nonlocal pos
        v = tokens[pos]
        pos += 1
        if peek() == "^":
            pos += 1
            v = v ** power()
        return v

    def product():
        nonlocal pos
        v = power()
        while peek() in ("*", "/"):
            op = tokens[pos]
            pos += 1
            w = power()
            if op == "*":
                v *= w
            else:
                assert v % w == 0, text
                v //= w
        return v

    def total():
        nonlocal pos
        v = product()
        while peek() in ("+", "-"):
            op = tokens[pos]
            pos += 1
            v = v + product() if op == "+" else v - product()
        return v

    v = total()
    assert pos == len(tokens), text
    return v


def decimal_start(r):
    if r["start"].isdigit():
        return r["start"]
    if sys.version_info >= (3, 11):
        sys.set_int_max_str_digits(0)
    return str(evaluate(r["start"]))


# ------------------------------------------------ the files

def record_file(rows, keep, head, indent, start=lambda r: r["start"]):
    lines = [l for r in rows if keep(r) for l in split_record(head(r), start(r), indent)]
    return "".join(l + "\n" for l in lines)


def layouts(rows):
    return {
        "gaps_plain40.txt": record_file(rows, lambda r: r["gap"] < 10**7, head40, 40),
        "gaps_six.txt": record_file(rows, lambda r: r["gap"] < 10**6, head6, 40),
        "gaps_nine.txt": record_file(rows, lambda r: True, head9, 47),
        "gaps_free.txt": "".join("%d %s\n" % (r["gap"], r["start"]) for r in rows),
        "gaps_six_decimal.txt": record_file(
            rows, lambda r: r["gap"] < 10**6 and r["digits"] <= DECIMAL_DIGITS, head6, 40, decimal_start
        ),
    }


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    sample = args[0] if args else SAMPLE
    out_dir = args[1] if len(args) > 1 else OUT_DIR
    files = layouts(read_sample(sample))
    differ = []
    for name, text in files.items():
        path = os.path.join(out_dir, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    differ.append(name)
        else:
            with open(path, "w") as f:
                f.write(text)
    if differ:
        sys.exit("differ: " + " ".join(differ))


if __name__ == "__main__":
    main(sys.argv[1:])
