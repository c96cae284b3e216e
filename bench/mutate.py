#!/usr/bin/env python3
"""Mutants of palaver: slips a maintainer could make, each tried alone against the suite.

Copies the tree (what git tracks or would, edits not yet committed included) to a scratch
folder, builds it once with the default preset, and then, one edit at a time, applies the
edit, builds, runs the default suite and takes the edit out again. An edit the suite does
not notice survives; the run ends with the survivors named, and fails if there are any
that are not marked as left alive on purpose.

    bench/mutate.py                  every edit
    bench/mutate.py gate.cause       the edits whose names begin so
    bench/mutate.py --sample 5       five edits, drawn at random (--seed to repeat a draw)
    bench/mutate.py --list           the table, no build

An edit whose text is no longer found in its file is stale: the code moved under it. It is
named as such, and counts as a failure of the table, not as a survivor.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

RULES = "replies/rules.cpp"
GEN = "replies/gen.cpp"
TALK = "shell/talk.cpp"
FALLBACK = "replies/fallback.cpp"
TERMINAL = "console/terminal.cpp"
DEVICE = "console/posix/device.cpp"
KEYS = "console/editor.cpp"
EDITOR = "console/posix/libedit.cpp"
TRX = "console/posix/transcript.cpp"
POLICY = "console/transcript.cpp"
READER = "console/reader.cpp"


def row(name, fields):
    """The text of one rule's row up to its gate, as the table lays it out."""
    return "{rule::%-8s %s" % (name + ",", fields)


def gate(name, rest, was, now):
    return (RULES, row(name, rest + "%d," % was), row(name, rest + "%d," % now))


# Each edit: a name, and one or more (file, text, replacement) changes made together; and,
# for an edit left alive on purpose, why. A text must occur in its file exactly once.
EDITS = [
    # Each gate's threshold, one up and one down.
    ("gate.saidno.down", [gate("saidno", "phrase, \"no\",        anyline,       ", 4, 3)]),
    ("gate.saidno.up", [gate("saidno", "phrase, \"no\",        anyline,       ", 4, 5)]),
    ("gate.saidno.not.down", [(RULES, "{prefix, \"not \", 4}", "{prefix, \"not \", 3}")]),
    ("gate.saidno.not.up", [(RULES, "{prefix, \"not \", 4}", "{prefix, \"not \", 5}")]),
    ("gate.saidyes.down", [gate("saidyes", "phrase, yeswords,    anyline,       ", 4, 3)]),
    ("gate.saidyes.up", [gate("saidyes", "phrase, yeswords,    anyline,       ", 4, 5)]),
    ("gate.unsure.down", [gate("unsure", "phrase, unsurewords, anyline,       ", 4, 3)]),
    ("gate.unsure.up", [gate("unsure", "phrase, unsurewords, anyline,       ", 4, 5)]),
    ("gate.cause.down", [gate("cause", "prefix, \"because\",   anyline,       ", 3, 2)]),
    ("gate.cause.up", [gate("cause", "prefix, \"because\",   anyline,       ", 3, 4)]),
    ("gate.willdo.ill.down", [(RULES, "{prefixcase, \"i'll \", 2}", "{prefixcase, \"i'll \", 1}")]),
    ("gate.willdo.ill.up", [(RULES, "{prefixcase, \"i'll \", 2}", "{prefixcase, \"i'll \", 3}")]),
    ("gate.willdo.given", [(RULES, "{rule::willdo,  prefix, \"i will \",   anyline,       nogate,",
                              "{rule::willdo,  prefix, \"i will \",   anyline,       2,")]),
    ("gate.wont.down", [gate("wont", "prefix, wontkw,      anyline,       ", 2, 1)]),
    ("gate.wont.up", [gate("wont", "prefix, wontkw,      anyline,       ", 2, 3)]),
    ("gate.dont.down", [gate("dont", "prefix, dontkw,      anyline,       ", 2, 1)]),
    ("gate.dont.up", [gate("dont", "prefix, dontkw,      anyline,       ", 2, 3)]),
    ("gate.feel.down", [gate("feel", "prefix, feelkw,      anyline,       ", 2, 1)]),
    ("gate.feel.up", [gate("feel", "prefix, feelkw,      anyline,       ", 2, 3)]),
    ("gate.want.down", [gate("want", "prefix, wantkw,      anyline,       ", 2, 1)]),
    ("gate.want.up", [gate("want", "prefix, wantkw,      anyline,       ", 2, 3)]),
    ("gate.passes.ateven", [(GEN, "draw(st) % 10 > t", "draw(st) % 10 >= t")]),
    # Each rule's match kind: a prefix taken for the whole line, or the other way round.
    ("match.canq", [(RULES, "{rule::canq,    prefix,", "{rule::canq,    phrase,")]),
    ("match.letme", [(RULES, "{rule::letme,   prefix,", "{rule::letme,   phrase,")]),
    ("match.time", [(RULES, "{rule::time,    phrase,", "{rule::time,    prefix,")]),
    ("match.date", [(RULES, "{rule::date,    phrase,", "{rule::date,    prefix,")]),
    ("match.help", [(RULES, "{rule::help,    phrase,", "{rule::help,    prefix,")]),
    ("match.hello", [(RULES, "{rule::hello,   phrase,", "{rule::hello,   prefix,")]),
    ("match.iam", [(RULES, "{rule::iam,     prefix,", "{rule::iam,     phrase,")]),
    ("match.saidno", [(RULES, "{rule::saidno,  phrase,", "{rule::saidno,  prefix,")]),
    ("match.saidno.not", [(RULES, "{prefix, \"not \", 4}", "{phrase, \"not \", 4}")]),
    ("match.saidyes", [(RULES, "{rule::saidyes, phrase,", "{rule::saidyes, prefix,")]),
    ("match.unsure", [(RULES, "{rule::unsure,  phrase,", "{rule::unsure,  prefix,")]),
    ("match.cause", [(RULES, "{rule::cause,   prefix,", "{rule::cause,   phrase,")]),
    ("match.willdo", [(RULES, "{rule::willdo,  prefix,", "{rule::willdo,  phrase,")]),
    ("match.willdo.ill", [(RULES, "{prefixcase, \"i'll \"", "{prefix, \"i'll \"")]),
    ("match.wont", [(RULES, "{rule::wont,    prefix,", "{rule::wont,    phrase,")]),
    ("match.dont", [(RULES, "{rule::dont,    prefix,", "{rule::dont,    phrase,")]),
    ("match.feel", [(RULES, "{rule::feel,    prefix,", "{rule::feel,    phrase,")]),
    ("match.aboutme", [(RULES, "{rule::aboutme, prefix,", "{rule::aboutme, phrase,")]),
    ("match.want", [(RULES, "{rule::want,    prefix,", "{rule::want,    phrase,")]),
    ("match.ifq", [(RULES, "{rule::ifq,     prefix,", "{rule::ifq,     phrase,")]),
    ("match.sayso", [(RULES, "{rule::sayso,   phrase,", "{rule::sayso,   prefix,")]),
    ("match.leave", [(RULES, "{rule::leave,   phrase,", "{rule::leave,   prefix,")]),
    ("match.fold.offbyone", [(RULES, "u >= 'A' && u <= 'Z'", "u >= 'A' && u < 'Z'")]),
    # What each rule needs besides its words.
    ("needs.canq", [(RULES, "\"can i \",    question,", "\"can i \",    anyline, ")]),
    ("needs.letme", [(RULES, "\"let me \",   anyline, ", "\"let me \",   question,")]),
    ("needs.shortq", [(RULES, "{},          shortquestion,", "{},          question,     ")]),
    ("needs.shortq.length", [(RULES, "!shorter(s, 4)", "!shorter(s, 5)")]),
    ("needs.ifq", [(RULES, "\"if \",       question,", "\"if \",       anyline, ")]),
    ("needs.single", [(RULES, "if (!s[0] || s[1]) return false;", "if (!s[0]) return false;")]),
    ("needs.isq.first", [(RULES, "return *s && s[std::strlen(s) - 1] == '?';", "return *s == '?';")]),
    # The order of two rules that take some of the same lines (the rule's number moves with
    # its row, as the table demands).
    ("order.wont.dont", [
        (RULES, "{rule::wont,    prefix, wontkw,      anyline,       2,      group(wont)},\n"
                "    {rule::dont,    prefix, dontkw,      anyline,       2,      group(dont)},",
                "{rule::dont,    prefix, dontkw,      anyline,       2,      group(dont)},\n"
                "    {rule::wont,    prefix, wontkw,      anyline,       2,      group(wont)},"),
        ("replies/replies.h", "willdo, wont, dont,", "willdo, dont, wont,")]),
    ("order.iam.dont", [
        (RULES, "    {rule::iam,     prefix, iamkw,       anyline,       nogate, group(iam)},\n", ""),
        (RULES, "    {rule::aboutme,", "    {rule::iam,     prefix, iamkw,       anyline,       nogate, group(iam)},\n"
                "    {rule::aboutme,"),
        ("replies/replies.h", "hello, iam, saidno,", "hello, saidno,"),
        ("replies/replies.h", "feel, aboutme,", "feel, iam, aboutme,")]),
    # The leave-taking's way out, and the fallback's branches.
    ("leave.wayout.early", [(RULES, "wayoutat = 20;", "wayoutat = 19;")]),
    ("leave.wayout.late", [(RULES, "wayoutat = 20;", "wayoutat = 21;")]),
    ("fallback.askback.shorter", [(FALLBACK, "last == '?' && n > 6", "last == '?' && n > 5")]),
    ("fallback.askback.longer", [(FALLBACK, "last == '?' && n > 6", "last == '?' && n > 7")]),
    ("fallback.lastgen.unkept", [(FALLBACK, "    st.lastgen = g;\n", "")]),
    ("fallback.noreseed", [("replies/answer.cpp", "  seed(st, clk.now());", "")]),
    ("lastgen.start.down", [("replies/replies.h", "int lastgen = 20;", "int lastgen = 19;")]),
    ("lastgen.start.up", [("replies/replies.h", "int lastgen = 20;", "int lastgen = 21;")]),
    # The generator.
    ("gen.fifteenbits", [(GEN, "& 32767u", "& 65535u")]),
    ("gen.seed.allbits", [(GEN, "static_cast<uint32_t>(second) & 0xFFFFu", "static_cast<uint32_t>(second)")]),
    ("gen.increment", [(GEN, "st.gen * 22695477u + 1u", "st.gen * 22695477u + 3u")]),
    # The clock sentences.
    ("clock.noon", [("replies/timedate.cpp", "local.tm_hour < 12 ?", "local.tm_hour <= 12 ?")]),
    ("clock.midnight", [("replies/timedate.cpp", "local.tm_hour % 12 == 0 ? 12", "local.tm_hour % 12 == 0 ? 0")]),
    # The conversation: the farewell's line count, the line as it is normalised, the exit.
    ("farewell.count.down", [(TALK, "longtalk = 10;", "longtalk = 9;")]),
    ("farewell.count.up", [(TALK, "longtalk = 10;", "longtalk = 11;")]),
    ("farewell.drawnonlywhenshown", [
        (TALK, "  const char *bye = pick(c.engine, farewell);\n", ""),
        (TALK, "    o(con, bye);", "    o(con, pick(c.engine, farewell));")]),
    ("farewell.shortbye.recorded", [(TALK, "asis(con, shortbye, sizeof shortbye - 1);", "o(con, shortbye);")]),
    ("talk.emptyline.counted", [(TALK, "      c.dia--;\n", "")]),
    ("talk.stops.all", [(TALK, "if (n > 0 && line[n - 1] == '.') line[n - 1] = '\\0';",
                         "while (n > 0 && line[n - 1] == '.') line[--n] = '\\0';")]),
    ("talk.exit.caseonly", [(TALK, "(line[0] == 'x' || line[0] == 'X')", "line[0] == 'x'")]),
    ("talk.line.unrecorded", [(TALK, "      of(con, line);\n", "")]),
    ("talk.typing.notgreen", [(TALK, "    setfg(con, green);\n", "")]),
    # The reader: the cut, the CR, the end-of-file mark.
    ("reader.cut.down", [("console/inner.h", "maxln = 254;", "maxln = 253;")]),
    ("reader.cr.kept", [(READER, "    if (c != '\\r') return c;", "    return c;")]),
    ("reader.eofmark", [(READER, "eofmark = 26;", "eofmark = 27;")]),
    ("reader.eofmark.keepsline", [(READER, "      reader.nback = 0;\n      break;",
                                   "      reader.nback = 0;\n      return taken(c, buf, n);")]),
    # The colours and modes taken again after a resumption: what the console hands the
    # handler to send, and the modes the handler puts back.
    ("resume.fg", [(TERMINAL, "  h.retake[2] = l.colour && l.fgnow >= 0 ? fgseq[l.fgnow] : nullptr;\n", "")]),
    ("resume.bg", [(TERMINAL, "  h.retake[3] = l.colour && l.bgnow >= 0 ? bgseq[l.bgnow] : nullptr;\n", "")]),
    ("resume.pastes", [(TERMINAL, "  h.retake[1] = l.pastes ? pasteon : nullptr;\n", "")]),
    ("resume.modes", [(DEVICE, "    if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.held);\n", "")]),
    # The keys that end a line or the input, in our editor and in libedit.
    ("keys.eot.anyline", [(KEYS, "*ended = line.len == 0;", "*ended = true;")]),
    ("keys.eot.never", [(KEYS, "*ended = line.len == 0;", "*ended = false;")]),
    # Our own editor's moves and the lines before: a character stepped over byte by byte,
    # Ctrl-K killing the whole line, the line typed lost at Up, more lines kept than 1,000.
    ("keys.left.bybyte", [(KEYS, "case left: moveto(e, at > 0 ? prevchar(line, at) : 0);", "case left: moveto(e, at > 0 ? at - 1 : 0);")]),
    ("keys.ctrlk.whole", [(KEYS, "case killend: cut(e, at, line.len);", "case killend: cut(e, 0, line.len);")]),
    ("keys.draft.lost", [(KEYS, "  if (older && e.back == 0) {", "  if (false) {")]),
    ("keys.past.nobound", [("console/inner.h", "pastroom = 1000;", "pastroom = 2000;")]),
    ("keys.lf.noend", [(KEYS, "if (b == '\\r' || b == '\\n') return false;", "if (b == '\\r') return false;")]),
    ("keys.cr.noend", [(KEYS, "if (b == '\\r' || b == '\\n') return false;", "if (b == '\\n') return false;")]),
    ("libedit.eot.anyline", [(EDITOR, "  for (const char *k : off) ed.call.set(el, EL_BIND, k, \"ed-ignore\", nullptr);\n",
                              "  for (const char *k : off) ed.call.set(el, EL_BIND, k, \"ed-ignore\", nullptr);\n"
                              "  ed.call.set(el, EL_BIND, \"^D\", \"ed-end-of-file\", nullptr);\n")]),
    ("libedit.eot.never", [(EDITOR, "  for (const char *k : off) ed.call.set(el, EL_BIND, k, \"ed-ignore\", nullptr);\n",
                            "  for (const char *k : off) ed.call.set(el, EL_BIND, k, \"ed-ignore\", nullptr);\n"
                            "  ed.call.set(el, EL_BIND, \"^D\", \"ed-delete-next-char\", nullptr);\n")]),
    # libedit's state and its cost: the modes it found put
    # back as it is let go, the window's size stale after a resize, and a key typed at the
    # line's end drawn by the editor where the line has no room for it.
    ("libedit.endputsmodes", [(EDITOR, "    ed->call.set(ed->el, EL_EDITMODE, 0);\n", "")]),
    ("libedit.sizestale", [(EDITOR, "    ed.call.resize(ed.el);\n    learnsize(ed);\n", "    ed.call.resize(ed.el);\n")]),
    ("libedit.ownkey.noroom", [(EDITOR, "  return roomy(ed, static_cast<size_t>(cells(c)));", "  return (void)ed, true;")]),
    # The signals that end us give the terminal back first.
    ("signals.pipe.unheld", [(DEVICE, "SIGQUIT,   SIGPIPE, SIGALRM,", "SIGQUIT,   SIGALRM,")]),
    ("signals.abort.unheld", [(DEVICE, "SIGPROF, SIGABRT};", "SIGPROF};")]),
    # The transcript's refusals, and what it holds.
    ("trx.hardlink", [(TRX, "S_ISREG(st.st_mode) && st.st_nlink == 1", "S_ISREG(st.st_mode) && st.st_nlink >= 1")]),
    ("trx.notregular", [(TRX, "S_ISREG(st.st_mode) && st.st_nlink == 1", "st.st_nlink == 1")]),
    ("trx.followslinks", [(TRX, "O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK", "O_CLOEXEC | O_NONBLOCK")]),
    ("trx.sharedlock", [(TRX, "flock(fd, LOCK_EX | LOCK_NB)", "flock(fd, LOCK_SH | LOCK_NB)")]),
    ("trx.resumes", [(POLICY, "void of(console &c, const char *s) {\n  if (c.trx.gone) return;", "void of(console &c, const char *s) {")]),
    ("trx.oldkept", [(TRX, "return unlink(trxname) == 0 || errno == ENOENT ? nullptr : std::strerror(errno);",
                      "return nullptr;")]),
    ("trx.adoptsanother", [(TRX, "return why ? why : \"another file put in its place\";", "return why;")]),
    ("trx.anotherslock", [(TRX, "  if (const char *why = locked(old)) return why;\n", "")]),
    ("trx.noopeningline", [(POLICY, "    return;\n  }\n  of(c, \"\\n\");\n}", "    return;\n  }\n}")]),
    ("trx.silentloss", [(POLICY, "  tell(c, \"write trans.txt\", why, \"; the conversation goes on without it\");\n",
                         "  (void)why;\n")]),
    # The queue: what was read ahead answered in one write off a terminal, each turn's own on
    # one, and everything out before each read and each wait.
    ("queue.piped.heldpastread", [("console/input.cpp", "  flush(c);\n  return devread", "  if (c.look.onterm) flush(c);\n  return devread")]),
    ("queue.piped.eachturn", [(READER, "    if (c.look.onterm) flush(c);", "    flush(c);")]),
    ("queue.terminal.batched", [(READER, "    if (c.look.onterm) flush(c);", "")]),
    ("queue.wait.unflushed", [(TALK, "    flush(con);\n    return clk.next(second);", "    return clk.next(second);")]),
]

# Edits left alive on purpose, with the reason.
ALIVE = {
    "libedit.sizestale": "the rows libedit is told of matter only to a line longer than the window, whose rows "
                         "the terminal's scrolling garbles alike either way until the next resize draws it again",
    "libedit.ownkey.noroom": "the rows libedit is told of matter only to a line longer than the window, whose rows "
                             "the terminal's scrolling garbles alike either way until the next resize draws it again",
    "match.fold.offbyone": "no keyword or phrase holds a z, so a Z left unfolded changes no answer: the same program",
    "farewell.drawnonlywhenshown": "the farewell's draw is the generator's last; where no farewell is shown nothing "
                                   "after it can tell whether it was made: the same program",
}


def tracked(tree):
    out = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=tree,
                         check=True, capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p]


def copytree(tree, into):
    for rel in tracked(tree):
        src = os.path.join(tree, rel)
        if not os.path.isfile(src):
            continue  # removed but not yet committed
        dst = os.path.join(into, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst)


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return -1, "timed out after %d s" % timeout


def build(copy):
    return run(["cmake", "--build", "--preset", "default"], copy, 900)


def suite(copy, jobs):
    return run(["ctest", "--preset", "default", "-j", str(jobs), "--stop-on-failure"], copy, 900)


def failed(log):
    """The first test the summary names as failed."""
    for line in log.splitlines():
        if " - " in line and line.rstrip().endswith(")") and line.lstrip()[:1].isdigit():
            return line.split(" - ", 1)[1].rsplit(" (", 1)[0]
    return "?"


def apply(copy, changes):
    """Makes the edit's changes; answers the files as they were, or the change not found."""
    before = {}
    for rel, old, new in changes:
        path = os.path.join(copy, rel)
        text = before.get(rel)
        if text is None:
            with open(path) as f:
                text = before[rel] = f.read()
        with open(path) as f:
            now = f.read()
        if now.count(old) != 1:
            restore(copy, before)
            return None, "%s: %r found %d times" % (rel, old[:60], now.count(old))
        with open(path, "w") as f:
            f.write(now.replace(old, new))
    return before, None


def restore(copy, before):
    for rel, text in before.items():
        with open(os.path.join(copy, rel), "w") as f:
            f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("names", nargs="*", help="edits whose names begin so (all when none)")
    ap.add_argument("--sample", type=int, help="this many edits, drawn at random")
    ap.add_argument("--seed", type=int, help="the seed of the draw")
    ap.add_argument("--jobs", type=int, default=8, help="tests run at once (8)")
    ap.add_argument("--list", action="store_true", help="print the table and stop")
    ap.add_argument("--keep", action="store_true", help="keep the scratch copy")
    args = ap.parse_args()

    edits = [e for e in EDITS if not args.names or any(e[0].startswith(n) for n in args.names)]
    if args.sample:
        seed = args.seed if args.seed is not None else random.randrange(1 << 30)
        print("sample of %d, seed %d" % (args.sample, seed))
        edits = random.Random(seed).sample(edits, min(args.sample, len(edits)))
    if args.list:
        for name, changes in edits:
            print("%-30s %s%s" % (name, ", ".join(sorted({c[0] for c in changes})),
                                  "   alive: " + ALIVE[name] if name in ALIVE else ""))
        return 0
    if not edits:
        print("no edit has such a name", file=sys.stderr)
        return 2

    tree = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=os.path.dirname(os.path.abspath(__file__)),
                          check=True, capture_output=True, text=True).stdout.strip()
    copy = tempfile.mkdtemp(prefix="palaver-mutants-")
    try:
        copytree(tree, copy)
        rc, log = run(["cmake", "--preset", "default"], copy, 600)
        if rc == 0:
            rc, log = build(copy)
        if rc == 0:
            rc, log = suite(copy, args.jobs)
        if rc != 0:
            print(log[-4000:], file=sys.stderr)
            print("the tree as it stands does not build or pass: no mutant can be judged", file=sys.stderr)
            return 2
        survivors, stale, unbuilt = [], [], []
        for name, changes in edits:
            start = time.monotonic()
            before, why = apply(copy, changes)
            if before is None:
                stale.append(name)
                print("%-30s stale: %s" % (name, why), flush=True)
                continue
            rc, log = build(copy)
            if rc != 0:
                verdict = "does not build"
                unbuilt.append(name)
            else:
                rc, log = suite(copy, args.jobs)
                verdict = "killed by " + failed(log) if rc != 0 else "SURVIVED"
                if rc == 0:
                    survivors.append(name)
                    if name in ALIVE:
                        verdict += " (left alive: %s)" % ALIVE[name]
            restore(copy, before)
            print("%-30s %s  [%.0f s]" % (name, verdict, time.monotonic() - start), flush=True)
        build(copy)  # the tree as it was, for a copy that is kept
        print()
        print("%d edits: %d killed, %d survived, %d stale, %d did not build" %
              (len(edits), len(edits) - len(survivors) - len(stale) - len(unbuilt), len(survivors), len(stale),
               len(unbuilt)))
        for name in survivors:
            print("survived: %s%s" % (name, "  (left alive: %s)" % ALIVE[name] if name in ALIVE else ""))
        bad = [n for n in survivors if n not in ALIVE] + stale + unbuilt
        return 1 if bad else 0
    finally:
        if args.keep:
            print("the copy: %s" % copy)
        else:
            shutil.rmtree(copy, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
