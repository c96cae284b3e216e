#!/usr/bin/env python3
"""What a typed key costs palaver's line editors in instructions, and what Enter costs in system calls.

Instructions: palaver runs under callgrind on a pseudo-terminal, collecting only inside getln (the
line read: the keys' reads, the editor's work and its drawing), while a line of warm-up and then
LINES lines of N letters are typed, each key once the last was echoed; a second run types the same
number of empty lines. A key's cost is the difference over the keys typed, so the prompt, Enter
and the editor's start-up weigh on neither, and a redraw that grows with the line does.
System calls: under strace, from Enter's read to the next read of the terminal, all of them and
the ioctls among them, with libedit and with our own editor (libedit hidden by a libedit.so.2
that is no library, first on the search path).
Run: python3 bench/keycost.py [PALAVER ...]   (default: build/release/palaver; name an older
build beside it, say one made from `git archive` of an earlier commit)
"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole  # noqa: E402

LINES = 3
SIZES = (10, 100)
PROMPT = b"YOU: "


class session:
    """The program under argv on a pseudo-terminal of 24 x 80, in a fresh folder."""

    def __init__(self, argv, work, env=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            os.chdir(work)
            os.environ["TERM"] = "xterm-256color"
            os.environ.pop("NO_COLOR", None)
            os.environ.update(env or {})
            os.execvp(argv[0], argv)
        self.seen = b""

    def until(self, mark, patience=120):
        deadline = time.time() + patience
        while mark not in self.seen:
            if time.time() > deadline:
                raise SystemExit(f"keycost: no {mark!r} within {patience} s; saw {self.seen[-200:]!r}")
            if select.select([self.fd], [], [], 1)[0]:
                try:
                    self.seen += os.read(self.fd, 65536)
                except OSError:
                    raise SystemExit(f"keycost: the program ended early; saw {self.seen[-200:]!r}")
        self.seen = self.seen[self.seen.index(mark) + len(mark):]

    def line(self, text):
        """Types text a key at a time, each once something was drawn for the last (an echo is one
        write, though not always the key itself: a space at the end of the line may be a move),
        then Enter, and waits for the next prompt."""
        for k in text:
            self.seen = b""
            os.write(self.fd, bytes([k]))
            while not self.seen:
                if select.select([self.fd], [], [], 120)[0]:
                    self.seen += os.read(self.fd, 65536)
        os.write(self.fd, b"\r")
        self.until(PROMPT)

    def end(self):
        os.write(self.fd, b"x\r")
        while True:
            try:
                if not os.read(self.fd, 65536):
                    break
            except OSError:
                break
        os.waitpid(self.pid, 0)


def letters(n):
    return bytes(b"abcdefghijklmnopqrstuvwxyz"[i % 26] for i in range(n))


def collected(program, work, n):
    """Instructions inside getln for a warm-up line and LINES lines of n letters."""
    out = os.path.join(work, f"callgrind.{n}")
    s = session(["valgrind", "--tool=callgrind", "--toggle-collect=getln*", f"--callgrind-out-file={out}", program], work)
    s.until(PROMPT)
    s.line(b"hello")
    for _ in range(LINES):
        s.line(letters(n))
    s.end()
    with open(out) as f:
        for line in f:
            if line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
    raise SystemExit(f"keycost: no totals in {out}")


def enter_calls(program, work, env=None):
    """The system calls from Enter's read to the next read of the terminal, and the ioctls among them."""
    log = os.path.join(work, "strace.log")
    s = session(["strace", "-o", log, program], work, env)
    s.until(PROMPT)
    s.line(b"hello")
    s.line(b"i am here")
    s.end()
    with open(log) as f:
        calls = [line for line in f if re.match(r"[a-z_0-9]+\(", line)]
    reads = [i for i, line in enumerate(calls) if line.startswith("read(0,")]
    enters = [i for i in reads if '"\\r"' in calls[i] or '"\\n"' in calls[i]]
    enter = enters[1]
    after = next(i for i in reads if i > enter)
    between = calls[enter + 1:after]
    return len(between), sum(1 for c in between if c.startswith("ioctl("))


def main():
    programs = [whole.PALAVER] + [os.path.abspath(a) for a in sys.argv[1:]]
    for tool in ("valgrind", "strace"):
        if not shutil.which(tool):
            raise SystemExit(f"keycost: {tool} is needed")
    print(f"palaver: a typed key's instructions (callgrind, inside getln; {LINES} lines each) and Enter's system calls")
    nolib = tempfile.mkdtemp(prefix="palaver-nolibedit-")
    with open(os.path.join(nolib, "libedit.so.2"), "w") as f:
        f.write("not a library\n")
    for p in programs:
        print(f"  {p}")
        work = tempfile.mkdtemp(prefix="palaver-keycost-")
        empty = collected(p, work, 0)
        for n in SIZES:
            perkey = (collected(p, work, n) - empty) / (LINES * n)
            print(f"    instructions a key, {n:3d}-key lines:   {perkey:10.0f}")
        for name, env in (("libedit", None), ("our own editor", {"LD_LIBRARY_PATH": nolib})):
            total, ioctls = enter_calls(p, work, env)
            print(f"    system calls at Enter, {name + ':':16s} {total:3d} ({ioctls} ioctl)")
        shutil.rmtree(work)
    shutil.rmtree(nolib)


if __name__ == "__main__":
    sys.exit(main())
