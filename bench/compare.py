#!/usr/bin/env python3
"""This tree beside the release before, measured in turn in one sitting, with the spread.

Builds both trees' release programs (the release before from git, into a scratch folder),
then takes every figure in rounds, the two programs one after the other and the order
turned about each round, so that the machine's load falls on both alike. Each figure is
the median of the rounds, with the lowest and highest beside it; a gain or a loss is told
only where the two ranges do not meet, else the two read "the same". The sizes of palaver,
palaver.exe and the Windows zip are printed too (the Windows ones where mingw-w64 is here).
Prints a Markdown table, for the README.

    python3 bench/compare.py [--before REV] [--rounds N]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole  # noqa: E402  the pseudo-terminal's Enter to answer, the peak RSS, the inputs

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The release before this tree, as the README's figures name it.
BEFORE = "8a7644a"


def quiet(cmd, cwd):
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def export(rev, into):
    """The tree at rev, as git holds it, in a folder of its own."""
    os.makedirs(into)
    archive = subprocess.run(["git", "archive", rev], cwd=ROOT, check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", into], input=archive, check=True)


def copy(into):
    """This tree as it stands, edits not yet committed included, in a folder of its own."""
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT, check=True,
                           capture_output=True).stdout.decode().split("\0")
    for rel in filter(None, files):
        if os.path.isfile(os.path.join(ROOT, rel)):
            os.makedirs(os.path.dirname(os.path.join(into, rel)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, rel), os.path.join(into, rel))


def build(tree):
    """The release build of a tree: its palaver, and its engine benchmark where it has one."""
    quiet(["cmake", "--preset", "release"], tree)
    quiet(["cmake", "--build", "--preset", "release"], tree)
    out = os.path.join(tree, "build", "release")
    engine = os.path.join(out, "bench", "engine")
    return os.path.join(out, "palaver"), engine if os.path.exists(engine) else None


def windows(tree):
    """palaver.exe and the zip of a tree that cross-builds, or (None, None)."""
    if not shutil.which("x86_64-w64-mingw32-g++") or not os.path.exists(os.path.join(tree, "cmake", "windows.cmake")):
        return None, None
    try:
        quiet(["cmake", "--preset", "windows", "-DPALAVER_TESTS=OFF"], tree)
        quiet(["cmake", "--build", "--preset", "windows", "--target", "zip"], tree)
    except subprocess.CalledProcessError:
        return None, None
    out = os.path.join(tree, "build", "windows")
    zips = [f for f in os.listdir(out) if f.endswith(".zip")]
    return os.path.join(out, "palaver.exe"), os.path.join(out, zips[0]) if zips else None


def wall(argv, stdin_path, work, runs):
    """Median wall seconds of runs of argv on this input."""
    times = []
    for _ in range(runs):
        with open(stdin_path) as f:
            t = time.perf_counter()
            subprocess.run(argv, stdin=f, stdout=subprocess.DEVNULL, cwd=work, check=True)
            times.append(time.perf_counter() - t)
    return statistics.median(times)


def engine_ns(engine):
    """ns a line of the engine benchmark's two corpora, from one short run."""
    out = subprocess.run([engine, "--benchmark_format=json", "--benchmark_min_time=0.3"], check=True,
                         capture_output=True, text=True).stdout
    found = {b["name"]: 1e9 / b["items_per_second"] for b in json.loads(out)["benchmarks"]}
    return found.get("Engine"), found.get("KeywordLines")


# Each figure: its name, its unit, and how it is taken of one program in one round.
def figures(work, exit_only, lines, many):
    return [
        ("start to exit on \"x\" (median of 30 runs)", "ms", lambda p, e: 1e3 * wall([p], exit_only, work, 30)),
        ("100,000 piped keyword lines", "ms", lambda p, e: 1e3 * wall([p], many, work, 1)),
        ("10,000 lines with /t", "ms", lambda p, e: 1e3 * wall([p, "/t"], lines, work, 1)),
        ("Enter to the next prompt, line editor (median of 200)", "us",
         lambda p, e: 1e6 * statistics.median(whole.enter_to_answer(True, 200, p))),
        ("Enter to the next prompt, lines piped in (median of 200)", "us",
         lambda p, e: 1e6 * statistics.median(whole.enter_to_answer(False, 200, p))),
        ("peak RSS on \"x\" (median of 5 runs)", "KiB", lambda p, e: whole.peak_kib([p], exit_only, work, 5)),
        ("reply engine, mixed corpus, per line", "ns", lambda p, e: engine_ns(e)[0] if e else None),
        ("reply engine, keyword lines only, per line", "ns", lambda p, e: engine_ns(e)[1] if e else None),
    ]


def shown(values, unit):
    if not values or None in values:
        return "-"
    fmt = "{:.0f}" if unit in ("KiB", "us") or max(values) >= 100 else "{:.2f}" if max(values) < 10 else "{:.1f}"
    med = fmt.format(statistics.median(values))
    return f"{med} {unit} ({fmt.format(min(values))} to {fmt.format(max(values))})"


def verdict(before, now, unit):
    """A gain or a loss only where the two ranges of the rounds do not meet."""
    if not before or not now or None in before or None in now:
        return ""
    less, more = ("less", "more") if unit == "KiB" else ("faster", "slower")
    ratio = statistics.median(now) / statistics.median(before)
    if max(now) < min(before):
        return f"{1 / ratio:.2f} times {less}" if ratio < 1 else ""
    if min(now) > max(before):
        return f"{ratio:.2f} times {more}"
    return "the same"


def size(path):
    return f"{os.path.getsize(path):,} bytes" if path and os.path.exists(path) else "-"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--before", default=BEFORE, help=f"the release to compare with ({BEFORE})")
    ap.add_argument("--rounds", type=int, default=5, help="rounds of every figure (5)")
    args = ap.parse_args()
    rev = subprocess.run(["git", "rev-parse", "--short", args.before], cwd=ROOT, check=True, capture_output=True,
                         text=True).stdout.strip()
    now = subprocess.run(["git", "describe", "--always", "--dirty"], cwd=ROOT, check=True, capture_output=True,
                         text=True).stdout.strip()
    work = tempfile.mkdtemp(prefix="palaver-compare-")
    try:
        old = os.path.join(work, "before")
        export(rev, old)
        new = os.path.join(work, "now")
        copy(new)
        programs = {rev: build(old), now: build(new)}
        exes = {rev: windows(old), now: windows(new)}
        exit_only, lines, many = whole.inputs(work)
        taken = figures(work, exit_only, lines, many)
        got = {name: {rev: [], now: []} for name, _, _ in taken}
        for r in range(args.rounds):
            order = [rev, now] if r % 2 == 0 else [now, rev]
            for name, _, take in taken:
                for which in order:
                    got[name][which].append(take(*programs[which]))
            print(f"round {r + 1} of {args.rounds} done", file=sys.stderr, flush=True)
        print(f"Measured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} cores (Linux {os.uname().release}), "
              f"`python3 bench/compare.py --rounds {args.rounds}`: each figure the median of {args.rounds} rounds taken "
              f"in turn, with the lowest and highest of them.")
        print()
        print(f"| figure | {rev} (the release before) | {now} (this tree) | |")
        print("|---|---|---|---|")
        for name, unit, _ in taken:
            b, n = got[name][rev], got[name][now]
            print(f"| {name} | {shown(b, unit)} | {shown(n, unit)} | {verdict(b, n, unit)} |")
        print(f"| size of palaver | {size(programs[rev][0])} | {size(programs[now][0])} | |")
        print(f"| size of palaver.exe | {size(exes[rev][0])} | {size(exes[now][0])} | |")
        print(f"| size of the Windows zip | {size(exes[rev][1])} | {size(exes[now][1])} | |")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
