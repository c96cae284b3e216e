#!/usr/bin/env python3
"""Piped lines at the limit: palaver beside the floor and the floor that writes once a read.

The floor (bench/floor.c) answers each line with one flushed write a turn, as an interactive
program must when nobody knows whether the next line is there; the other floor
(bench/floorread.c) writes once for each read of its input, answering every line the read
brought first. palaver does all of its work (the rules, the fallback's draws, the queue) on
lines read from a file, standard output to /dev/null, start to exit, at 1,000, 100,000 and
1,000,000 lines of two kinds: lines the keyword rules answer, and mixed ones (gated rules
that fall through, cut long lines, the fallback's comma, counter-question and yell; no
general prompt, as two of those in one second wait for the next one by design).

Every figure is taken in rounds, the programs one after the other and their order turned
about each round, so that a shared machine's load falls on all alike; each cell is the
median of the rounds. Per line is the whole run less the same program's run on "x" alone,
over the lines. With --before REV the tree at REV (from git) is built and measured beside.

    python3 bench/piped.py [--rounds N] [--before REV] [--sizes 1000,100000,1000000]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  the tree at a revision, and its release build
import whole  # noqa: E402  the keyword lines

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIXED_LINES = [
    "hello", "I want a new car!", "not now!", "Is it raining?", "Stop it!", "Let us see,", "because it rains,",
    "yes!", "i cannot swim!", "i'd like tea!", "I will go", "i'll go!", "You are nice", "if it rains?", "bye",
    "k", "What time is it?", "today", "Can I go?", "No!", "Why not?",
    "so, " * 63 + "x,and on,",  # cut after its 254th byte: two inputs, each ending in a comma
]


def lines_file(work, kind, n):
    path = os.path.join(work, f"{kind}{n}.txt")
    lines = whole.KEYWORD_LINES if kind == "keyword" else MIXED_LINES
    with open(path, "w") as f:
        for i in range(n):
            f.write(lines[i % len(lines)] + "\n")
        f.write("x\n")
    return path


def run(program, path):
    with open(path) as f:
        t = time.perf_counter()
        subprocess.run([program], stdin=f, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - t


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rounds", type=int, default=5, help="rounds of every figure (5)")
    ap.add_argument("--before", help="a revision of palaver to measure beside this tree")
    ap.add_argument("--sizes", default="1000,100000,1000000", help="the line counts (1000,100000,1000000)")
    args = ap.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    work = tempfile.mkdtemp(prefix="palaver-piped-")
    try:
        programs = {}
        for name in ("floor", "floorread"):
            programs[name] = os.path.join(work, name)
            subprocess.run(["cc", "-O2", "-o", programs[name], os.path.join(ROOT, "bench", name + ".c")], check=True)
        now = subprocess.run(["git", "describe", "--always", "--dirty"], cwd=ROOT, check=True, capture_output=True,
                             text=True).stdout.strip()
        tree = os.path.join(work, "now")
        compare.copy(tree)
        programs["palaver " + now] = compare.build(tree)[0]
        if args.before:
            rev = subprocess.run(["git", "rev-parse", "--short", args.before], cwd=ROOT, check=True,
                                 capture_output=True, text=True).stdout.strip()
            old = os.path.join(work, "before")
            compare.export(rev, old)
            programs["palaver " + rev] = compare.build(old)[0]
        exit_only = os.path.join(work, "x.txt")
        with open(exit_only, "w") as f:
            f.write("x\n")
        inputs = [("start", 0, exit_only)] + [(kind, n, lines_file(work, kind, n))
                                              for kind in ("keyword", "mixed") for n in sizes]
        names = list(programs)
        got = {(kind, n, name): [] for kind, n, _ in inputs for name in names}
        for r in range(args.rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            if r % 2:
                order.reverse()
            for kind, n, path in inputs:
                for name in order:
                    got[kind, n, name].append(run(programs[name], path))
            print(f"round {r + 1} of {args.rounds} done", file=sys.stderr, flush=True)
        med = {k: statistics.median(v) for k, v in got.items()}
        print(f"Measured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} cores (Linux {os.uname().release}), "
              f"`python3 bench/piped.py --rounds {args.rounds}`: each figure the median of {args.rounds} rounds "
              f"taken in turn; per line, the run less the same program's on \"x\" alone; the ratio, palaver's "
              f"per line over bench/floor.c's.")
        print()
        print("| lines | " + " | ".join(names) + " | " + " | ".join(f"{p} / floor" for p in names if
                                                                    p.startswith("palaver")) + " |")
        print("|---" * (1 + len(names) + sum(p.startswith("palaver") for p in names)) + "|")
        print("| start to exit on \"x\" | " + " | ".join(f"{1e3 * med['start', 0, p]:.2f} ms" for p in names) +
              " |" + " |" * sum(p.startswith("palaver") for p in names))
        for kind, n, _ in inputs[1:]:
            per = {p: (med[kind, n, p] - med["start", 0, p]) / n for p in names}
            cells = [f"{1e3 * med[kind, n, p]:.2f} ms, {1e6 * per[p]:.3f} us a line" for p in names]
            ratios = [f"{per[p] / per['floor']:.2f}" for p in names if p.startswith("palaver")]
            print(f"| {n:,} {kind} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
