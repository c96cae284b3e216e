#!/usr/bin/env python3
"""What a big paste costs palaver on a pseudo-terminal, beside another build of it.

For each program, each paste typed at the first prompt with the line editor on: the time
from its first byte to its first answer and to its last, and the peak resident memory.
  - 10 MB with no line break, then Enter (the first answer only: each piece of it is then
    answered as a general prompt, which waits for the clock's next second);
  - 10 MB with no line break, in 254-byte runs that end in a comma, then Enter: every
    input is answered at once, so the last answer tells when the whole paste was taken;
  - 1 MB of short lines ("hello" and Enter);
each as keys typed, and as a paste between the markers a terminal sends when asked.
Run: python3 bench/paste.py [OTHER_PALAVER]   (after the release build; the other, if given,
is measured beside build/release/palaver, say one built from an earlier commit)
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole  # noqa: E402

MB = 1000 * 1000


def pastes():
    """Each paste: its name, its bytes, how many answers it gets before its end is taken."""
    run = b"a" * 253 + b","
    return [
        ("10 MB, no line break", b"a" * (10 * MB) + b"\r", 1),
        ("10 MB, no line break, comma runs", run * (10 * MB // len(run)) + b"\r", 10 * MB // len(run)),
        ("1 MB of short lines", b"hello\r" * (MB // 6), MB // 6),
    ]


def peak(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM"))


def typed(program, data, answers, timeout):
    """Types data at the first prompt; answers the seconds to the first and the last answer
    (None if not in time), and the peak resident memory in KiB."""
    work = tempfile.mkdtemp(prefix="palaver-paste-")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    seen = b""
    while b"YOU: " not in seen:
        select.select([fd], [], [], 5)
        seen += os.read(fd, 65536)
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
    start = time.monotonic()
    at, got, first, last, tail = 0, 0, None, None, b""
    while time.monotonic() - start < timeout and last is None:
        want = [fd] if at < len(data) else []
        readable, writable, _ = select.select([fd], want, [], 0.5)
        if writable:
            try:
                at += os.write(fd, data[at:at + 65536])
            except BlockingIOError:
                pass
        if readable:
            try:
                chunk = os.read(fd, 1 << 20)
            except (BlockingIOError, OSError):
                chunk = b""
            both = tail + chunk
            got += both.count(b"COMPUTER:") - tail.count(b"COMPUTER:")
            tail = both[-16:]
            now = time.monotonic() - start
            if got and first is None:
                first = now
            if got >= answers:
                last = now
    kib = peak(pid)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return first, last, kib


def seconds(t):
    return "    -    " if t is None else f"{t:8.2f} s"


def main():
    programs = [whole.PALAVER] + [os.path.abspath(a) for a in sys.argv[1:]]
    print(f"palaver: big pastes on a pseudo-terminal ({os.cpu_count()} cores, {os.uname().release})")
    for p in programs:
        print(f"  {p}")
        for name, data, answers in pastes():
            for how, framed in (("typed", data), ("pasted", b"\x1b[200~" + data[:-1] + b"\x1b[201~" + data[-1:])):
                first, last, kib = typed(p, framed, answers, 300)
                print(f"    {name + ', ' + how + ':':44} first answer {seconds(first)}, "
                      f"last {seconds(last)}, peak RSS {kib / 1024:7.1f} MiB")


if __name__ == "__main__":
    sys.exit(main())
