#!/usr/bin/env python3
"""Whole-program figures for palaver, each beside a floor program where one makes sense.

Builds a release binary, then measures: start to exit on the input "x"; 10,000 piped lines
that keyword rules answer, with and without /t; peak resident memory; and the CPU used
while the fallback waits for the clock's next second, as a share of that wait.
Run from anywhere: python3 bench/whole.py
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
PALAVER = os.path.join(BUILD, "palaver")
KEYWORD_LINES = ["hello", "I am tired", "You are nice", "Can I go?", "help", "k", "Let me think", "time"]


def build(work):
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    floor = os.path.join(work, "floor")
    subprocess.run(["cc", "-O2", "-o", floor, os.path.join(ROOT, "bench", "floor.c")], check=True)
    return floor


def inputs(work):
    exit_only = os.path.join(work, "x.txt")
    with open(exit_only, "w") as f:
        f.write("x\n")
    lines = os.path.join(work, "lines.txt")
    with open(lines, "w") as f:
        for i in range(10000):
            f.write(KEYWORD_LINES[i % len(KEYWORD_LINES)] + "\n")
        f.write("x\n")
    return exit_only, lines


def timed(commands, work):
    """Mean wall seconds of each shell command, with hyperfine or a loop of our own."""
    if shutil.which("hyperfine"):
        out = os.path.join(work, "hf.json")
        subprocess.run(["hyperfine", "--warmup", "3", "--min-runs", "30", "--style", "none",
                        "--export-json", out] + commands, cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(out) as f:
            return [r["mean"] for r in json.load(f)["results"]], "hyperfine"
    means = []
    for cmd in commands:
        runs = []
        for _ in range(33):
            t = time.perf_counter()
            subprocess.run(cmd, shell=True, cwd=work, check=True)
            runs.append(time.perf_counter() - t)
        means.append(sum(runs[3:]) / len(runs[3:]))
    return means, "a loop of 30 runs"


def peak_kib(argv, stdin_path, work):
    """Peak resident set of one run, as GNU time reports it."""
    with open(stdin_path) as f:
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdin=f, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, cwd=work, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def wait_share(work):
    """CPU seconds per second of waiting: general prompts in a row, each after the first waits."""
    script = os.path.join(work, "waits.txt")
    with open(script, "w") as f:
        f.write("so what\nand then\nso what\nand then\nx\n")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(script) as f:
        t = time.monotonic()
        subprocess.run([PALAVER], stdin=f, stdout=subprocess.DEVNULL, check=True)
        wall = time.monotonic() - t
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall


def main():
    work = tempfile.mkdtemp(prefix="palaver-bench-")
    try:
        floor = build(work)
        exit_only, lines = inputs(work)
        cmds = [
            f"{PALAVER} < {exit_only} > /dev/null",
            f"{floor} < {exit_only} > /dev/null",
            f"{PALAVER} < {lines} > /dev/null",
            f"{PALAVER} /t < {lines} > /dev/null",
            f"{floor} < {lines} > /dev/null",
        ]
        means, how = timed(cmds, work)
        ms = [m * 1000 for m in means]
        print(f"palaver whole-program figures ({how}; {os.cpu_count()} cores, {os.uname().release})")
        print(f"  start to exit on 'x':        {ms[0]:8.2f} ms   floor {ms[1]:7.2f} ms   ratio {ms[0] / ms[1]:5.2f}")
        print(f"  10,000 keyword lines:        {ms[2]:8.2f} ms   floor {ms[4]:7.2f} ms   ratio {ms[2] / ms[4]:5.2f}")
        print(f"  10,000 keyword lines, /t:    {ms[3]:8.2f} ms   floor {ms[4]:7.2f} ms   ratio {ms[3] / ms[4]:5.2f}")
        print(f"  peak RSS on 'x':             {peak_kib([PALAVER], exit_only, work):8d} KiB")
        print(f"  peak RSS, 10,000 lines, /t:  {peak_kib([PALAVER, '/t'], lines, work):8d} KiB")
        cpu, wall = wait_share(work)
        print(f"  CPU while waiting:           {cpu * 1000:8.2f} ms over {wall:.2f} s   {100 * cpu / wall:.3f}% of the wait")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
