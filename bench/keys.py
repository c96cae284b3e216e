#!/usr/bin/env python3
"""What a typed key and a turn cost palaver on a pseudo-terminal, beside another build of it.

For each program: the system calls a typed key costs and the writes from Enter to the next
prompt (counted by strace, which the machine's load does not move), and the time from Enter
to the next prompt with the line editor (the median of runs taken in turn, so that both
programs meet the same load).
Run: python3 bench/keys.py [OTHER_PALAVER]   (after the release build; the other, if given,
is measured beside build/release/palaver, say one built from an earlier commit)
"""
import os
import pty
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole  # noqa: E402

KEYS = b"abcdefghijklmnopqrstuvwxyz"


def traced(program, work):
    """Types KEYS one at a time, each once the last was echoed, then Enter and x, under strace."""
    log = os.path.join(work, "strace.log")
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("NO_COLOR", None)
        os.execvp("strace", ["strace", "-o", log, program])
    seen = b""

    def until(mark):
        nonlocal seen
        deadline = time.time() + 10
        while mark not in seen and time.time() < deadline:
            if select.select([fd], [], [], 1)[0]:
                seen += os.read(fd, 65536)
        seen = seen[seen.index(mark) + len(mark):] if mark in seen else b""

    until(b"YOU: \x1b[92m ")
    for k in KEYS:
        os.write(fd, bytes([k]))
        until(bytes([k]))
    os.write(fd, b"\r")
    until(b"YOU: \x1b[92m ")
    os.write(fd, b"x\r")
    os.waitpid(pid, 0)
    with open(log) as f:
        calls = [line for line in f if re.match(r"[a-z_0-9]+\(", line)]
    reads = [i for i, line in enumerate(calls) if line.startswith("read(0,")]
    first = next(i for i in reads if f'"{chr(KEYS[0])}"' in calls[i])
    enter = next(i for i in reads if '"\\r"' in calls[i] or '"\\n"' in calls[i])
    # From the first key's read to Enter's: each key's wait, read and echo.
    perkey = (enter - first) / len(KEYS)
    after = next(i for i in reads if i > enter)
    writes = sum(1 for line in calls[enter:after] if line.startswith("write(1,"))
    return perkey, writes


def main():
    mine = whole.PALAVER
    others = [os.path.abspath(a) for a in sys.argv[1:]]
    programs = [mine] + others
    work = tempfile.mkdtemp(prefix="palaver-keys-")
    print(f"palaver: a key and a turn on a pseudo-terminal ({os.cpu_count()} cores, {os.uname().release})")
    times = {p: [] for p in programs}
    for _ in range(5):
        for p in programs:
            times[p].append(statistics.median(whole.enter_to_answer(True, 200, p)))
    base = statistics.median(times[programs[-1]])
    for p in programs:
        perkey, writes = traced(p, work)
        t = statistics.median(times[p])
        print(f"  {p}")
        print(f"    system calls a key:         {perkey:6.1f}")
        print(f"    writes, Enter to prompt:    {writes:6d}")
        print(f"    Enter to prompt, editor:    {t * 1e6:8.1f} us   (median of 5 x 200; ratio to the last {t / base:5.2f})")


if __name__ == "__main__":
    sys.exit(main())
