#!/usr/bin/env python3
"""Mutants of palaver: slips a maintainer could make, each tried alone against the suite.

Copies the tree (what git tracks or would, edits not yet committed included) to scratch
folders, one for each edit tried at once, builds each with the default preset, and then,
one edit at a time in each copy, applies the edit, builds, runs the suites that judge it and
takes the edit out again. An edit the suites do not notice survives; the run ends with the
survivors named, and fails if there are any that are not marked as left alive on purpose.
Most edits are judged by the default suite; an edit of the Windows build or of the page
names the presets whose suites judge it (windows, web), built in a copy the first time one
of its edits comes to that copy.

    bench/mutate.py                  every edit
    bench/mutate.py gate.cause       the edits whose names begin so
    bench/mutate.py --sample 5       five edits, drawn at random (--seed to repeat a draw)
    bench/mutate.py --jobs 4         four edits at once, each in a copy of its own (the default)
    bench/mutate.py --list           the table, no build

An edit whose text is no longer found in its file is stale: the code moved under it. It is
named as such, and counts as a failure of the table, not as a survivor.
"""
import argparse
import concurrent.futures
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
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
WINTRX = "console/win32/transcript.cpp"
POLICY = "console/transcript.cpp"
READER = "console/reader.cpp"


def row(name, fields):
    """The text of one rule's row up to its gate, as the table lays it out."""
    return "{rule::%-8s %s" % (name + ",", fields)


def gate(name, rest, was, now):
    return (RULES, row(name, rest + "%d," % was), row(name, rest + "%d," % now))


# Each edit: a name, one or more (file, text, replacement) changes made together, and, where
# the default suite cannot see it, the presets whose suites judge it; and, for an edit left
# alive on purpose, why. A text must occur in its file exactly once.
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
    ("clock.noon", [("replies/timedate.cpp", "hour < 12 ?", "hour <= 12 ?")]),
    ("clock.midnight", [("replies/timedate.cpp", "hour % 12 == 0 ? 12", "hour % 12 == 0 ? 0")]),
    # The calendar from 64-bit seconds, and the zone's offset past the platform's calendar.
    ("calendar.truncated", [("replies/timedate.cpp", "return n / d - (n % d < 0);", "return n / d;")]),
    ("calendar.centuries", [("replies/timedate.cpp", "(doe - doe / 1460 + doe / 36524 - doe / 146096) / 365",
                             "(doe - doe / 1460 - doe / 146096) / 365")]),
    ("calendar.january", [("replies/timedate.cpp", "era * 400 + (c.month <= 2)", "era * 400 + (c.month < 2)")]),
    ("calendar.nooffset", [("replies/timedate.cpp", "second = t % daylong + offset;", "second = t % daylong + 0 * offset;")]),
    ("calendar.daynumber", [("replies/timedate.cpp", "yoe * 365 + yoe / 4 - yoe / 100 + doy", "yoe * 365 + yoe / 4 + doy")]),
    ("zone.nofold", [("replies/clock.cpp", "if (zoneat(from + into, off)) return off;", "if (into < 0 && zoneat(from + into, off)) return off;")]),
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
    ("reader.cut.down", [("console/line.h", "maxln = 254;", "maxln = 253;")]),
    ("reader.cr.kept", [(READER, "    if (c != '\\r') return c;", "    return c;")]),
    ("reader.eofmark", [(READER, "eofmark = 26;", "eofmark = 27;")]),
    ("reader.eofmark.keepsline", [(READER, "      reader.nback = 0;\n      break;",
                                   "      reader.nback = 0;\n      return taken(c, buf, n);")]),
    # The colours and modes taken again after a resumption: what the console hands the
    # handler to send, and the modes the handler puts back.
    ("resume.fg", [(TERMINAL, "  h.retake[2] = l.colour && l.fgnow >= 0 ? fgseq[l.fgnow] : nullptr;\n", "")]),
    ("resume.bg", [(TERMINAL, "  h.retake[3] = l.colour && l.bgnow >= 0 ? bgseq[l.bgnow] : nullptr;\n", "")]),
    ("resume.pastes", [(TERMINAL, "  h.retake[1] = l.pastes ? pasteon : nullptr;\n", "")]),
    ("resume.modes", [(DEVICE, "    if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.atstop);\n", "")]),
    # The keys that end a line or the input, in our editor and in libedit.
    ("keys.eot.anyline", [(KEYS, "*ended = line.len == 0;", "*ended = true;")]),
    ("keys.eot.never", [(KEYS, "*ended = line.len == 0;", "*ended = false;")]),
    # Our own editor's moves and the lines before: a character stepped over byte by byte,
    # Ctrl-K killing the whole line, the line typed lost at Up, more lines kept than 1,000.
    ("keys.left.bybyte", [(KEYS, "case left: moveto(e, at > 0 ? charbefore(line, at) : 0);", "case left: moveto(e, at > 0 ? at - 1 : 0);")]),
    ("keys.ctrlk.whole", [(KEYS, "case killend: cut(e, at, line.len);", "case killend: cut(e, 0, line.len);")]),
    ("keys.draft.lost", [(KEYS, "  if (older && e.back == 0) {", "  if (false) {")]),
    ("keys.past.nobound", [("console/line.h", "pastroom = 1000;", "pastroom = 2000;")]),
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
    ("libedit.ownkey.controls", [(EDITOR, "  if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;", "  if (c == 0x7f) return false;")]),
    ("device.interm.never", [(DEVICE, "  d.interm = isatty(STDIN_FILENO);", "  d.interm = false;")]),
    # The signals that end us give the terminal back first.
    ("signals.pipe.unheld", [(DEVICE, "SIGQUIT,   SIGPIPE, SIGALRM,", "SIGQUIT,   SIGALRM,")]),
    ("signals.abort.unheld", [(DEVICE, "SIGPROF, SIGABRT};", "SIGPROF};")]),
    # The safe form: every byte that begins no character shows by its number, not only those
    # of the C1 range, and so does a lead whose character the text ends before.
    ("safe.stray.c1only", [("console/safe.cpp", "if (len <= 0 && p[0] >= 0x80) {",
                            "if (len < 0 && p[0] >= 0x80 && p[0] < 0xa0) {")]),
    ("safe.stray.cutshort", [("console/safe.cpp", "if (len <= 0 && p[0] >= 0x80) {", "if (len < 0 && p[0] >= 0x80) {")]),
    # Our own editor as the test device's tables see it, byte for byte: the cursor left at the
    # line's end after a resize or a resumption inside the line, the window's new width not
    # kept, a stop during the answer's wait that leaves its row unshown, and the pause that
    # decides a key waited for longer.
    ("editorbytes.resize.cursorend", [("console/lineview.cpp", "  showfrom(c, 0);\n  if (l.cursor < l.bytes.len) cursorto(",
                                       "  showfrom(c, 0);\n  if (false) cursorto(")]),
    ("editorbytes.resume.cursorend", [("console/lineview.cpp", "  showfrom(e.c, 0);\n  if (l.cursor < l.bytes.len) cursorto(",
                                       "  showfrom(e.c, 0);\n  if (false) cursorto(")]),
    ("editorbytes.resize.widthstale", [("console/lineview.cpp", "  c.input.cols = repaint(c, e.promptcols + columns(l.bytes, 0));",
                                        "  (void)repaint(c, e.promptcols + columns(l.bytes, 0));")]),
    ("editorbytes.wait.rowunshown", [(KEYS, "  if (devheard(*c.dev, devnews::resumed)) reshow(c);  // stopped during the answer", "  if (false) reshow(c);  // stopped during the answer")]),
    ("editorbytes.pause.longer", [("console/keyseq.h", "keypause = 50;", "keypause = 100;")]),
    # The transcript's refusals, and what it holds.
    ("trx.hardlink", [(TRX, "return st.st_nlink == 1 ? nullptr", "return st.st_nlink >= 1 ? nullptr")]),
    ("trx.notregular", [(TRX, "  if (!S_ISREG(st.st_mode)) return kind(st.st_mode);\n", "")]),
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
    # The transcript's reasons, each in its own words, and its bytes.
    ("trx.why.fifo", [(TRX, "  if (S_ISFIFO(mode)) return \"a FIFO\";\n", "")]),
    ("trx.why.socket", [(TRX, "  if (S_ISSOCK(mode)) return \"a socket\";\n", "")]),
    ("trx.why.fifounread", [(TRX, "  if (err != ENXIO) return std::strerror(err);",
                             "  if (err != ENXIO || true) return std::strerror(err);")]),
    ("trx.why.secondname", [(TRX, ": \"has another name\";", ": \"not a regular file\";")]),
    ("trx.emptyline", [(TALK, "      o(con, \"\\n\");\n      continue;", "      asis(con, \"\\n\", 1);\n      continue;")]),
    # The Windows transcript's reasons, where the file stands, the mark against a second
    # palaver, and a file made only where the name is free.
    ("windows.trx.secondname", [(WINTRX, 'return "has another name";', 'return "not a regular file";')], ("windows",)),
    ("windows.trx.fifo", [(WINTRX, 'case FILE_TYPE_PIPE: return "a FIFO";', 'case FILE_TYPE_PIPE: return "not a regular file";')],
     ("windows",)),
    ("windows.trx.elsewhere", [(WINTRX, "-1, TRUE) == CSTR_EQUAL;", "-1, TRUE) == CSTR_EQUAL || true;")], ("windows",)),
    ("windows.trx.markshared", [(WINTRX, "if (m && err != ERROR_ALREADY_EXISTS) return nullptr;", "if (m) return nullptr;")],
     ("windows",)),
    ("windows.trx.madethroughlink", [(WINTRX, "CREATE_NEW, asitself", "OPEN_ALWAYS, asitself")], ("windows",)),
    # The queue: what was read ahead answered in one write off a terminal, each turn's own on
    # one, and everything out before each read and each wait.
    ("queue.piped.heldpastread", [("console/input.cpp", "  flush(c);\n  return devread", "  if (c.look.onterm) flush(c);\n  return devread")]),
    ("queue.piped.eachturn", [(READER, "    if (c.look.onterm) flush(c);", "    flush(c);")]),
    ("queue.terminal.batched", [(READER, "    if (c.look.onterm) flush(c);", "")]),
    ("queue.wait.unflushed", [(TALK, "    flush(con);\n    return clk.next(second);", "    return clk.next(second);")]),
    # The texts, one byte each: a text of every group, the fixed answers, a month, the parting.
    ("text.canq", [(RULES, '"I don\'t know.  Can you?\\r\\n\\r\\n"', '"I don\'t know. Can you?\\r\\n\\r\\n"')]),
    ("text.shortq", [(RULES, '"Please reword that.\\r\\n\\r\\n"', '"Pleasereword that.\\r\\n\\r\\n"')]),
    ("text.iam", [(RULES, '"Do you mean that?\\r\\n\\r\\n"', '"Doyou mean that?\\r\\n\\r\\n"')]),
    ("text.saidno", [(RULES, '"What would it take for you to say yes?\\r\\n\\r\\n"', '"Whatwould it take for you to say yes?\\r\\n\\r\\n"')]),
    ("text.saidyes", [(RULES, '"Proceed.\\r\\n\\r\\n"', '"Proceed\\r\\n\\r\\n"')]),
    ("text.unsure", [(RULES, '"Have you thought about it?\\r\\n\\r\\n"', '"Haveyou thought about it?\\r\\n\\r\\n"')]),
    ("text.cause", [(RULES, '"Tell me about that.\\r\\n\\r\\n"', '"Tellme about that.\\r\\n\\r\\n"')]),
    ("text.willdo", [(RULES, '"Because?\\r\\n\\r\\n"', '"because?\\r\\n\\r\\n"')]),
    ("text.wont", [(RULES, '"Do you have a choice?\\r\\n\\r\\n"', '"Doyou have a choice?\\r\\n\\r\\n"')]),
    ("text.dont", [(RULES, '"I don\'t know why.\\r\\n\\r\\n"', '"Idon\'t know why.\\r\\n\\r\\n"')]),
    ("text.feel", [(RULES, '"Who or what makes you feel that way?\\r\\n\\r\\n"', '"Whoor what makes you feel that way?\\r\\n\\r\\n"')]),
    ("text.aboutme", [(RULES, '"Whatever you say.\\r\\n\\r\\n"', '"Whateveryou say.\\r\\n\\r\\n"')]),
    ("text.want", [(RULES, '"Let\'s discuss other things you want.\\r\\n\\r\\n"', '"Let\'sdiscuss other things you want.\\r\\n\\r\\n"')]),
    ("text.ifq", [(RULES, '"I\'m not sure.\\r\\n\\r\\n"', '"I\'mnot sure.\\r\\n\\r\\n"')]),
    ("text.sayso", [(RULES, '"Perhaps if you told me more....\\r\\n\\r\\n"', '"Perhaps if you told me more...\\r\\n\\r\\n"')]),
    ("text.leave", [(RULES, '"Are you really leaving?\\r\\n\\r\\n"', '"Areyou really leaving?\\r\\n\\r\\n"')]),
    ("text.leave.late", [(RULES, '"If you must leave, enter X to end this session.\\r\\n\\r\\n"', '"If you must leave, enter x to end this session.\\r\\n\\r\\n"')]),
    ("text.askback", [(FALLBACK, '"What if you never found out?\\r\\n\\r\\n"', '"Whatif you never found out?\\r\\n\\r\\n"')]),
    ("text.yell", [(FALLBACK, '"Calmly, please.\\r\\n\\r\\n"', '"Calmly,please.\\r\\n\\r\\n"')]),
    ("text.general", [(FALLBACK, '"Can you tell me anything else about that?\\r\\n\\r\\n"', '"Canyou tell me anything else about that?\\r\\n\\r\\n"')]),
    ("text.general.first", [(FALLBACK, '"Why?\\r\\n\\r\\n",\n    "So?', '"Why.\\r\\n\\r\\n",\n    "So?')]),
    ("text.comma", [(FALLBACK, '"Did you want to add something to that?\\r\\n\\r\\n"', '"Did you want to add something to that ?\\r\\n\\r\\n"')]),
    ("text.letme", [(RULES, 'fixed("Go on\\r\\n\\r\\n")', 'fixed("Go on.\\r\\n\\r\\n")')]),
    ("text.help", [(RULES, '"To terminate our conversation, enter X.\\r\\n\\r\\n"', '"To terminate our conversation, enter x.\\r\\n\\r\\n"')]),
    ("text.single", [(RULES, '"I did not understand that.\\r\\n\\r\\n"', '"I did not understand that\\r\\n\\r\\n"')]),
    ("text.month", [("replies/timedate.cpp", '"February"', '"Febuary"')]),
    ("text.farewell", [(TALK, '"\\r\\n\\r\\nDon\'t be a stranger.\\r\\n\\r\\n"', '"\\r\\n\\r\\nDon\'tbe a stranger.\\r\\n\\r\\n"')]),
    ("text.bye", [(TALK, 'shortbye[] = "Bye.\\n\\n";', 'shortbye[] = "Bye.\\n";')]),
    ("text.ending", [(TALK, '"\\r\\n\\r\\n{TERMINATING CONVERSATION}\\r\\n\\r\\n"', '"\\r\\n\\r\\n{TERMINATING CONVERSATION}\\r\\n"')]),
    ("text.banner", [(TALK, "Enter 'x' to exit.", "Enter 'x' to exit")]),
    ("text.leadin", [(TALK, 'leadin[] = "\\nCOMPUTER:  ";', 'leadin[] = "\\nCOMPUTER: ";')]),
    # The fallback's branches at the line lengths that decide them.
    ("fallback.yell.longer", [(FALLBACK, "} else if (last == '!') {", "} else if (last == '!' && n > 3) {")]),
    ("fallback.comma.longer", [(FALLBACK, "if (last == ',') {", "if (last == ',' && n > 2) {")]),
    # The Alt keys that could begin a terminal's string: ESC ] and ESC P with a pause after
    # them are Alt keys, and what is typed next stays typed.
    ("altstring.nopause", [("console/keyseq.cpp",
                            "  if (n < 3) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);\n  bool osc",
                            "  (void)quiet;\n  if (n < 3) return make(keykind::more, 0);\n  bool osc")]),
    ("altstring.dcs.nopause", [("console/keyseq.cpp",
                                "  if (n < 3) return quiet ? make(keykind::alt, 2) : make(keykind::pause, 0);\n  bool osc",
                                "  if (n < 3) return quiet && p[1] == ']' ? make(keykind::alt, 2) : make(keykind::pause, 0);\n"
                                "  bool osc")]),
    # The rest of what the README and the manual promise: the arguments, the looks on a
    # terminal and off one, the exit's status, the clock, the editors' bounds, Windows'
    # streams and pipes, and the page's controls.
    ("args.switch.anycase", [(TALK, "if (argc > 1 && std::strcmp(argv[1], trxswitch) == 0) trxstart(con);",
                              "if (argc > 1 && strcasecmp(argv[1], trxswitch) == 0) trxstart(con);")]),
    ("args.ignored.silent", [(TALK, "  warn(con, l.at);\n}", "  (void)con;\n}")]),
    ("args.mistyped.unpointed", [(TALK, "meant = meant || likeswitch(argv[i]);", "meant = meant && likeswitch(argv[i]);")]),
    ("args.late.untold", [(TALK, 'late ? ": /t must come first\\n"', 'late ? ": palaver takes only /t\\n"')]),
    ("args.help.short", [("shell/main.cpp", ' || !std::strcmp(argv[1], "-h")', "")]),
    ("args.version.long", [("shell/main.cpp", '!std::strcmp(argv[1], "--version") || ', "")]),
    ("looks.nocolor.ignored", [(TERMINAL, "l.colour = on && !(nocolor && *nocolor);", "l.colour = on;\n  (void)nocolor;")]),
    ("looks.nocolor.empty", [(TERMINAL, "l.colour = on && !(nocolor && *nocolor);", "l.colour = on && !nocolor;")]),
    ("looks.dumb.sequences", [(TERMINAL, 'bool on = term && *term && std::strcmp(term, "dumb") != 0;', "bool on = term && *term;")]),
    ("looks.linux.xtermcursor", [(TERMINAL, 'l.shapes = on && std::strncmp(term, "linux", 5) == 0 ? linuxshapes : xtermshapes;',
                                  "l.shapes = xtermshapes;")]),
    ("looks.cursor.blinks", [("console/sequences.cpp", '{"\\033[0 q", "\\033[2 q"}', '{"\\033[0 q", "\\033[1 q"}')]),
    ("looks.banner.yellow", [(TALK, "  setfg(con, white);", "  setfg(con, yellow);")]),
    ("looks.background.unset", [(TALK, "  setbg(con, black);\n", "")]),
    ("looks.prompt.green", [(TALK, '{{yellow, "YOU: "}, {green, " "}}', '{{green, "YOU: "}, {green, " "}}')]),
    ("looks.exit.ourfg", [(TALK, "  ownfg(con);\n", "")]),
    ("looks.exit.unplain", [(TERMINAL, "  pastesoff(c);\n  send(c, plain);\n", "  pastesoff(c);\n")]),
    ("looks.lf.tofirstcolumn", [("console/sequences.cpp", 'down[] = "\\033D";', 'down[] = "\\033E";')]),
    ("looks.echo.controlsraw", [("console/safe.cpp", "  if (p[0] < 32 || p[0] == 127) {", "  if (p[0] < 32) {")]),
    ("looks.echo.c1raw", [("console/safe.cpp", "if (len == 2 && p[0] == 0xc2 && p[1] < 0xa0) {", "if (len == 2 && p[0] == 0xc2 && p[1] < 0x90) {")]),
    ("exit.endofinput.failure", [(TALK, "      status = got < 0;", "      status = got <= 0;")]),
    ("exit.readerror.success", [(TALK, "      status = got < 0;", "      status = 0;")]),
    ("exit.writeerror.untold", [("console/screen.cpp", '  tell(c, "write to standard output", why);\n', "  (void)why;\n")]),
    ("exit.writeerror.success", [("console/screen.cpp", "  devquit(*c.dev, 1);", "  devquit(*c.dev, 0);")]),
    ("reader.prompt.unrecorded", [(READER, "static void trxprompt(console &c, const promptpart *prompt, size_t parts) {\n  if (!trxon(c)) return;",
                                   "static void trxprompt(console &c, const promptpart *prompt, size_t parts) {\n  return;")]),
    ("clock.zone.utc", [("replies/clock.cpp", "!localtime_r(&at, &local)", "!gmtime_r(&at, &local)")]),
    ("fallback.redraw.once", [(FALLBACK, "  while (g == st.lastgen) {", "  if (g == st.lastgen) {")]),
    ("keys.pieces.later", [("console/line.h", "lineinputs = 16;", "lineinputs = 17;")]),
    ("keys.paste.bound", [("console/keyseq.h", "pastebound = size_t{1} << 20;", "pastebound = size_t{1} << 21;")]),
    ("signals.ignored.armed", [(DEVICE, "if (sigaction(k, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) return;",
                                "if (sigaction(k, nullptr, &was) != 0) return;")]),
    ("signals.quit.unarmed", [(DEVICE, "{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE,", "{SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,")]),
    ("windows.stream.barelf", [("console/win32/write.cpp", "    if (s[i] == '\\n') out[k++] = '\\r';\n", ""),
                               ], ("windows",)),
    ("windows.pipe.brokenend", [("console/win32/device.cpp", "if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;",
                                 "if (err == ERROR_HANDLE_EOF) return 0;")], ("windows",)),
    ("windows.ctrlc.status", [("console/win32/device.cpp", "  ExitProcess(STATUS_CONTROL_C_EXIT);", "  ExitProcess(1);")], ("windows",)),
    ("looks.warnings.unheld", [("console/console.cpp", "c->out.waitclear = l.onterm;", "c->out.waitclear = false;")]),
    ("looks.typing.echoed", [(DEVICE, "quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);",
                              "quiet.c_lflag &= ~static_cast<tcflag_t>(ECHONL);")]),
    ("looks.exit.uncleared", [(TALK, "  ownbg(con);\n  cls(con);\n", "  ownbg(con);\n")]),
    ("looks.utf8.threebytes", [("console/utf8.cpp", "if (c >= 0xe0 && c <= 0xef) return 3;", "if (c >= 0xe0 && c <= 0xef) return 2;")]),
    ("args.help.text", [("shell/main.cpp", "also write the whole dialogue to trans.txt in this directory", "also write the whole dialogue to trans.txt in the directory")]),
    ("windows.exit.nocr", [(TERMINAL, '  if (c.look.onterm && c.look.lfkeeps) queue(c, "\\r", 1);', "")], ("windows",)),
    ("page.checkbox.notranscript", [("web/talk.js", "arguments: box.checked ? ['/t'] : [],", "arguments: [],")], ("web",)),
    ("page.checkbox.nostart", [("web/talk.js", "  box.addEventListener('change', start);\n", "")], ("web",)),
    ("page.again.unfocused", [("web/talk.js", "        again.hidden = false;\n        again.focus();", "        again.hidden = false;")], ("web",)),
    ("page.save.empty", [("web/talk.js", "      bytes = fs && fs.readFile('/trans.txt');", "      bytes = new Uint8Array(0);")], ("web",)),
    # The page as a visitor uses it: each save made anew, ?t among other parameters, the
    # cleared screen kept and the redraw's not, the terminal fitted to the window and to a
    # narrow one by a smaller font, the saved conversation's wrapped lines, the keys' list in
    # the focus order, the icon, the heading, and the folder to publish.
    ("page.save.firstsnapshot", [("web/talk.js", "if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);",
                                  "if (link.href.startsWith('blob:')) return;")], ("web",)),
    ("page.t.alone", [("web/talk.js", "box.checked = new URLSearchParams(location.search).has('t');",
                       "box.checked = location.search === '?t';")], ("web",)),
    ("page.clear.notkept", [("web/talk.js", "for (; last >= 0; --last) core.scroll", "for (; last >= term.rows; --last) core.scroll")], ("web",)),
    ("page.clear.redrawkept", [("web/talk.js", "    if (redraw) {\n", "    if (redraw && false) {\n")], ("web",)),
    ("page.clear.colours", [("web/talk.js", "    for (; last >= 0; --last) core.scroll(core._inputHandler._eraseAttrData());\n    return false;",
                             "    for (; last >= 0; --last) core.scroll(core._inputHandler._eraseAttrData());\n    return true;")], ("web",)),
    ("page.fit.capped", [("web/talk.js", "const cols = Math.max(floor.cols, size.cols)", "const cols = Math.max(floor.cols, Math.min(80, size.cols))")], ("web",)),
    ("page.fit.nofont", [("web/talk.js", "if (size.cols < floor.cols) want =", "if (false) want =")], ("web",)),
    ("page.fit.fontstays", [("web/talk.js", "    let want = font.most;", "    let want = term.options.fontSize;")], ("web",)),
    ("page.fit.noresize", [("web/talk.js", "  new ResizeObserver(fit).observe(place);\n", "")], ("web",)),
    ("page.said.unwrapped", [("web/talk.js", "if (row.isWrapped && lines.length)", "if (false && row.isWrapped && lines.length)")], ("web",)),
    ("page.keys.hidden", [("web/index.html", '<details id="keys">', '<details id="keys" hidden>')], ("web",)),
    ("page.icon.empty", [("web/index.html", '<link rel="icon" href="data:image/svg+xml,', '<link rel="icon" href="data:,')], ("web",)),
    ("page.heading.none", [("web/index.html", "<h1>palaver: a conversation program for the text console</h1>",
                            "<p>palaver: a conversation program for the text console</p>")], ("web",)),
    ("page.site.extra", [("cmake/web.cmake", "${xterm}/css/xterm.css ${fit}/lib/addon-fit.js)",
                          "${xterm}/css/xterm.css ${fit}/lib/addon-fit.js ${fit}/package.json)")], ("web",)),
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
    # The page's build takes xterm.js from web/node_modules, which git does not hold.
    modules = os.path.join(tree, "web", "node_modules")
    if os.path.isdir(modules):
        os.symlink(modules, os.path.join(into, "web", "node_modules"))


def run(cmd, cwd, timeout):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace", timeout=timeout)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return -1, "timed out after %d s" % timeout


def presets(edit):
    """The presets whose suites judge an edit."""
    return edit[2] if len(edit) > 2 else ("default",)


def failed(log):
    """The first test the summary names as failed (not one it names as not run)."""
    lines = log.splitlines()
    if "The following tests FAILED:" in lines:
        lines = lines[lines.index("The following tests FAILED:"):]
    for line in lines:
        if " - " in line and line.rstrip().endswith(")") and line.lstrip()[:1].isdigit() and "(Skipped)" not in line:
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


class Copy:
    """One scratch copy of the tree, its presets configured and built as its edits need them."""

    def __init__(self, tree, tests, builds):
        self.path = tempfile.mkdtemp(prefix="palaver-mutants-")
        self.tests = tests
        self.builds = builds  # compilers at once: the copies share the machine's cores and memory
        self.ready = set()
        copytree(tree, self.path)

    def build(self, preset):
        """Configures a preset the first time (the web's on the default build), and builds it."""
        if preset == "web" and "default" not in self.ready:
            rc, log = self.build("default")
            if rc != 0:
                return rc, log
        if preset not in self.ready:
            rc, log = run(["cmake", "--preset", preset], self.path, 900)
            if rc != 0:
                return rc, log
            self.ready.add(preset)
        for _ in range(3):
            rc, log = run(["cmake", "--build", "--preset", preset, "-j", str(self.builds)], self.path, 1800)
            if rc == 0 or "Killed signal terminated program" not in log:
                break  # built, or an edit that does not build; a compiler the system killed for memory tries again
        return rc, log

    def suite(self, preset):
        # The README's table of the page's sizes sees every edit of the page's files, which
        # makes it no judge of what an edit breaks.
        unjudged = ["-E", "^web\\.sizes$"] if preset == "web" else []
        return run(["ctest", "--preset", preset, "-j", str(self.tests), "--stop-on-failure"] + unjudged, self.path, 1800)

    def fails(self, preset, test):
        """Whether one test fails again, run alone: a test that passes then failed for the
        machine's load (a pseudo-terminal's wait, say), not for the edit."""
        rc, _ = run(["ctest", "--preset", preset, "-R", "^%s$" % re.escape(test)], self.path, 600)
        return rc != 0

    def judge(self, edit):
        """The verdict on one edit: killed, survived, stale or unbuilt, and what said so."""
        name, changes = edit[0], edit[1]
        before, why = apply(self.path, changes)
        if before is None:
            return "stale", why
        try:
            for preset in presets(edit):
                rc, log = self.build(preset)
                if rc != 0:
                    return "unbuilt", "does not build (%s)" % preset
                # A failure counts when its test fails again alone; one that does not is taken
                # for the load's, and the suite runs once more.
                for _ in range(2):
                    rc, log = self.suite(preset)
                    if rc == 0:
                        break
                    if self.fails(preset, failed(log)):
                        return "killed", "killed by %s%s" % ("" if preset == "default" else preset + ": ", failed(log))
                if rc != 0:
                    return "unsure", "failed twice, each time a test that passes alone (%s): the load's?" % failed(log)
            return "survived", "SURVIVED" + (" (left alive: %s)" % ALIVE[name] if name in ALIVE else "")
        finally:
            restore(self.path, before)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("names", nargs="*", help="edits whose names begin so (all when none)")
    ap.add_argument("--sample", type=int, help="this many edits, drawn at random")
    ap.add_argument("--seed", type=int, help="the seed of the draw")
    ap.add_argument("--jobs", type=int, default=4, help="edits tried at once, each in a copy of its own (4)")
    ap.add_argument("--tests", type=int, default=4, help="tests each copy runs at once (4)")
    ap.add_argument("--list", action="store_true", help="print the table and stop")
    ap.add_argument("--keep", action="store_true", help="keep the scratch copies")
    args = ap.parse_args()

    edits = [e for e in EDITS if not args.names or any(e[0].startswith(n) for n in args.names)]
    if args.sample:
        seed = args.seed if args.seed is not None else random.randrange(1 << 30)
        print("sample of %d, seed %d" % (args.sample, seed))
        edits = random.Random(seed).sample(edits, min(args.sample, len(edits)))
    tree = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=os.path.dirname(os.path.abspath(__file__)),
                          check=True, capture_output=True, text=True).stdout.strip()
    if args.list:
        for e in edits:
            judged = "" if presets(e) == ("default",) else "   [%s]" % ", ".join(presets(e))
            for rel, text, _ in e[1]:
                with open(os.path.join(tree, rel)) as f:
                    if f.read().count(text) != 1:
                        judged += "   STALE in %s" % rel
            print("%-30s %s%s%s" % (e[0], ", ".join(sorted({c[0] for c in e[1]})), judged,
                                    "   alive: " + ALIVE[e[0]] if e[0] in ALIVE else ""))
        return 0
    if not edits:
        print("no edit has such a name", file=sys.stderr)
        return 2

    began = time.monotonic()
    jobs = max(1, min(args.jobs, len(edits)))
    copies = []
    try:
        copies = [Copy(tree, args.tests, max(2, (os.cpu_count() or 2) // jobs)) for _ in range(jobs)]
        # Every copy built with the default preset; the tree as it stands must pass each suite
        # that judges an edit, in the first copy, or no mutant can be judged.
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            built = list(pool.map(lambda c: c.build("default"), copies))
        for rc, log in built:
            if rc != 0:
                print(log[-4000:], file=sys.stderr)
                print("the tree as it stands does not build: no mutant can be judged", file=sys.stderr)
                return 2
        for preset in sorted({p for e in edits for p in presets(e)}, key=lambda p: p != "default"):
            rc, log = copies[0].build(preset)
            for _ in range(2 if rc == 0 else 0):  # a failure whose test passes alone was the load's: once more
                rc, log = copies[0].suite(preset)
                if rc == 0 or copies[0].fails(preset, failed(log)):
                    break
            if rc != 0:
                print(log[-4000:], file=sys.stderr)
                print("the tree as it stands does not pass the %s suite: no mutant can be judged" % preset,
                      file=sys.stderr)
                return 2
        idle = queue.Queue()
        for c in copies:
            idle.put(c)
        said = threading.Lock()

        def judged(edit):
            copy = idle.get()
            start = time.monotonic()
            try:
                verdict, text = copy.judge(edit)
            finally:
                idle.put(copy)
            with said:
                print("%-30s %s  [%.0f s]" % (edit[0], text, time.monotonic() - start), flush=True)
            return verdict

        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            verdicts = list(pool.map(judged, edits))
        names = {v: [e[0] for e, got in zip(edits, verdicts) if got == v]
                 for v in ("survived", "stale", "unbuilt", "unsure")}
        print()
        print("%d edits in %.0f s, %d at once: %d killed, %d survived, %d stale, %d did not build, %d unsure" %
              (len(edits), time.monotonic() - began, jobs, verdicts.count("killed"), len(names["survived"]),
               len(names["stale"]), len(names["unbuilt"]), len(names["unsure"])))
        for name in names["survived"]:
            print("survived: %s%s" % (name, "  (left alive: %s)" % ALIVE[name] if name in ALIVE else ""))
        for name in names["unsure"]:
            print("unsure: %s (try it alone: bench/mutate.py %s)" % (name, name))
        bad = [n for n in names["survived"] if n not in ALIVE] + names["stale"] + names["unbuilt"] + names["unsure"]
        return 1 if bad else 0
    finally:
        for c in copies:
            if args.keep:
                print("a copy: %s" % c.path)
            else:
                shutil.rmtree(c.path, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
