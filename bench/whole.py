#!/usr/bin/env python3
"""Whole-program figures for palaver, each beside a floor program where one makes sense.

Builds a release binary, then measures: start to exit on the input "x"; 100,000 piped lines
that keyword rules answer, and 10,000 with /t; peak resident memory; the time from Enter
to the answer on a pseudo-terminal, with the line editor and without it; and, for answers
that wait for the clock's next second, how long after that second they come and the CPU
used while waiting.
Run from anywhere: python3 bench/whole.py [OTHER_PALAVER]
With another build of palaver (say one built from an earlier commit), its start, piped lines
and peak memory are measured beside this tree's in the same run, against the same floor.
"""
import json
import pty
import select
import statistics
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
    paths = []
    for n in (10000, 100000):
        path = os.path.join(work, f"lines{n}.txt")
        with open(path, "w") as f:
            for i in range(n):
                f.write(KEYWORD_LINES[i % len(KEYWORD_LINES)] + "\n")
            f.write("x\n")
        paths.append(path)
    return exit_only, paths[0], paths[1]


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


def peak_kib(argv, stdin_path, work, runs=21):
    """Median peak resident set over several runs, as GNU time reports it."""
    peaks = []
    for _ in range(runs):
        with open(stdin_path) as f:
            r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdin=f, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, cwd=work, text=True, check=True)
        peaks.append(int(r.stderr.strip().splitlines()[-1]))
    return int(statistics.median(peaks))


def wait_figures(work):
    """General prompts in a row, each in the second of the one before, so each waits:
    how long after the whole second each waited answer comes, and the CPU per second waited."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    p = subprocess.Popen([PALAVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    out = b""

    def upto(mark):
        nonlocal out
        while mark not in out:
            chunk = os.read(p.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError("palaver ended early")
            out += chunk
        out = out[out.index(mark) + len(mark):]

    upto(b"YOU:  ")
    lags = []
    t0 = time.time()
    for i in range(6):
        p.stdin.write(b"so what\n")
        p.stdin.flush()
        sent = time.time()
        upto(b"COMPUTER:  ")
        upto(b"\r\n\r\n")
        got = time.time()
        if int(got) != int(sent):  # it waited: the answer belongs to the new second
            lags.append(got - int(got))
        upto(b"YOU:  ")
    wall = time.time() - t0
    p.stdin.write(b"x\n")
    p.stdin.close()
    p.wait()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return lags, cpu, wall


def enter_to_answer(editor, n=200, program=None):
    """Times from Enter to the next prompt on a pseudo-terminal, for a keyword line, sorted.
    Without the editor, the lines come through a pipe and the answers go to the terminal."""
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm-256color")
    env.pop("NO_COLOR", None)
    if editor:
        p = subprocess.Popen([program or PALAVER], stdin=slave, stdout=slave, stderr=slave, env=env,
                             start_new_session=True)
        write = lambda b: os.write(master, b)
    else:
        p = subprocess.Popen([program or PALAVER], stdin=subprocess.PIPE, stdout=slave, stderr=slave, env=env,
                             start_new_session=True)
        write = lambda b: (p.stdin.write(b), p.stdin.flush())
    os.close(slave)
    seen = b""

    def prompt():
        nonlocal seen
        while b"YOU: \x1b[92m " not in seen:
            select.select([master], [], [], 5)
            seen += os.read(master, 65536)
        seen = seen[seen.index(b"YOU: \x1b[92m ") + 11:]

    prompt()
    times = []
    for _ in range(n):
        t = time.perf_counter()
        write(b"hello\r" if editor else b"hello\n")
        prompt()
        times.append(time.perf_counter() - t)
    write(b"x\r" if editor else b"x\n")
    p.wait()
    os.close(master)
    return sorted(times)


def spread(times):
    """The median and the middle four fifths of the times, in microseconds: one run's own
    range, which says more than one figure on a machine that others share."""
    n = len(times)
    return (f"{statistics.median(times) * 1e6:8.1f} us   "
            f"(10 to 90 %: {times[n // 10] * 1e6:.0f} to {times[n - 1 - n // 10] * 1e6:.0f} us)")


def main():
    other = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
    work = tempfile.mkdtemp(prefix="palaver-bench-")
    try:
        floor = build(work)
        # The piped lines are many, so that the start-up's own spread is small beside them;
        # with /t each line costs far more, and fewer do.
        exit_only, lines, many = inputs(work)
        cmds = [
            f"{PALAVER} < {exit_only} > /dev/null",
            f"{floor} < {exit_only} > /dev/null",
            f"{PALAVER} < {many} > /dev/null",
            f"{PALAVER} /t < {lines} > /dev/null",
            f"{floor} < {many} > /dev/null",
        ]
        if other:
            cmds += [f"{other} < {exit_only} > /dev/null", f"{other} < {many} > /dev/null",
                     f"{other} /t < {lines} > /dev/null"]
        means, how = timed(cmds, work)
        ms = [m * 1000 for m in means]
        print(f"palaver whole-program figures ({how}; {os.cpu_count()} cores, {os.uname().release})")
        print(f"  start to exit on 'x':        {ms[0]:8.2f} ms   floor {ms[1]:7.2f} ms   ratio {ms[0] / ms[1]:5.2f}")
        per = [(ms[2] - ms[0]) / 100, (ms[4] - ms[1]) / 100, (ms[3] - ms[0]) / 10]  # us a line
        print(f"  100,000 keyword lines:       {ms[2]:8.2f} ms   floor {ms[4]:7.2f} ms")
        print(f"    per line:                  {per[0]:8.2f} us   floor {per[1]:7.2f} us   ratio {per[0] / per[1]:5.2f}")
        print(f"  10,000 keyword lines, /t:    {ms[3]:8.2f} ms   per line {per[2]:.2f} us, ratio {per[2] / per[1]:.1f}")
        rss = [peak_kib(argv, exit_only, work) for argv in ([PALAVER], [floor])]
        print(f"  peak RSS on 'x':             {rss[0]:8d} KiB   floor {rss[1]:7d} KiB   ratio {rss[0] / rss[1]:5.2f}")
        print(f"  peak RSS, 10,000 lines, /t:  {peak_kib([PALAVER, '/t'], lines, work):8d} KiB")
        rssmany = [peak_kib(argv, many, work) for argv in ([PALAVER], [floor])]
        print(f"  peak RSS, 100,000 lines:     {rssmany[0]:8d} KiB   floor {rssmany[1]:7d} KiB   ratio {rssmany[0] / rssmany[1]:5.2f}")
        if other:
            oper = [(ms[6] - ms[5]) / 100, (ms[7] - ms[5]) / 10]
            orss = peak_kib([other], exit_only, work)
            print(f"  beside it, {other}:")
            print(f"  start to exit on 'x':        {ms[5]:8.2f} ms   floor {ms[1]:7.2f} ms   ratio {ms[5] / ms[1]:5.2f}")
            print(f"    per line:                  {oper[0]:8.2f} us   floor {per[1]:7.2f} us   ratio {oper[0] / per[1]:5.2f}")
            print(f"  10,000 keyword lines, /t:    {ms[7]:8.2f} ms   per line {oper[1]:.2f} us, ratio {oper[1] / per[1]:.1f}")
            print(f"  peak RSS on 'x':             {orss:8d} KiB   floor {rss[1]:7d} KiB   ratio {orss / rss[1]:5.2f}")
            print(f"  peak RSS, 10,000 lines, /t:  {peak_kib([other, '/t'], lines, work):8d} KiB")
            omany = peak_kib([other], many, work)
            print(f"  peak RSS, 100,000 lines:     {omany:8d} KiB   floor {rssmany[1]:7d} KiB   ratio {omany / rssmany[1]:5.2f}")
            return
        print(f"  Enter to answer, editor:     {spread(enter_to_answer(True))}")
        print(f"  Enter to answer, no editor:  {spread(enter_to_answer(False))}, lines piped in")
        lags, cpu, wall = wait_figures(work)
        lagtext = ", ".join(f"{1000 * lag:.1f}" for lag in lags)
        print(f"  waited answers, after the whole second: {lagtext} ms")
        print(f"  CPU while waiting:           {cpu * 1000:8.2f} ms over {wall:.2f} s   {100 * cpu / wall:.3f}% of the wait")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
