#!/usr/bin/python3
"""Every question a screen reader asks of the program's texts, over the bus.

    text_queries.py EXE

Run on an X display inside a D-Bus session of its own. Each entry, a memo
and the error box's message are asked for the character, word, sentence and line at,
before and after every offset of a few short texts, and at many offsets of a
message of 40,000 characters; every answer must come within a time limit and
be the unit asked for. The units expected are worked out here from the text
alone: a character is a letter with its combining marks (a line break of CR
and LF is one); a word runs from the start of a run of letters, digits and
underscores to the next such start, a line or paragraph from its start to the next one's.
Sentences are held to what any reading must give: they follow one another
within their paragraph and hold the offset. The program must answer Escape
afterwards.
"""
import subprocess
import sys
import time
import unicodedata

import pyatspi

from bus import check, controls_by_name, press, report, start, wait_for, windows_of

# How long one answer may take, on a machine busy with other work; and one
# about where a whole text stands, which the bus answers by asking about each
# of its characters in turn (a million of them in the longest texts below).
LIMIT = 2.0
WHOLE_LIMIT = 5.0
KINDS = {"character": pyatspi.TEXT_BOUNDARY_CHAR, "word": pyatspi.TEXT_BOUNDARY_WORD_START,
         "sentence": pyatspi.TEXT_BOUNDARY_SENTENCE_START, "line": pyatspi.TEXT_BOUNDARY_LINE_START}

# Short texts, named for what they hold, none of them a number.
TEXTS = {
    "quotes": '"12a" is "b"',
    "blanks and tabs": "  7\t\tx  y ",
    "line breaks": "ab\ncd\r\nef\rgh",
    "surrogate pairs": "a\U0001D400b \U0001D7D8\U0001D7D9 c",
    "right to left": "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 12",
    "combining marks": "e\u0301te\u0301 x",
    "sentences": "One two. Three? Four",
}


class Hung(Exception):
    pass


asked = 0


def ask(what, call, *args, limit=LIMIT):
    """CALL(*ARGS), which must answer within LIMIT seconds."""
    global asked
    asked += 1
    started = time.monotonic()
    try:
        answer = call(*args)
    except Exception as error:  # the bus gives up on a call that is never answered
        raise Hung(f"{what}: no answer ({error})") from None
    took = time.monotonic() - started
    if took > limit:
        raise Hung(f"{what}: answered after {took:.1f} s")
    return answer


class Text:
    """A text as the bus counts it: in UTF-16 units (as Qt does) or in code
    points, whichever the program's answers show."""

    def __init__(self, text, count):
        self.text = text
        self.utf16 = count != len(text)
        # Where each code point starts, on the bus.
        self.starts = []
        at = 0
        for c in text:
            self.starts.append(at)
            at += 2 if self.utf16 and ord(c) > 0xFFFF else 1
        self.count = at
        check(count == self.count, f"{count} characters on the bus for {len(text)} code points")

    def bus(self, point):
        return self.starts[point] if point < len(self.text) else self.count

    def point(self, offset):
        """The code point that holds bus OFFSET."""
        return max(k for k, start in enumerate(self.starts + [self.count]) if start <= offset)


def paragraph_starts(text):
    starts = [0]
    for k, c in enumerate(text):
        if c == "\n" or (c == "\r" and text[k + 1:k + 2] != "\n"):
            starts.append(k + 1)
    return starts


def units(text, kind, lines_of_paragraphs=True):
    """The starts of the units of KIND in TEXT, in code points, each paragraph
    starting one; an entry's one line is its whole text."""
    paragraphs = paragraph_starts(text) if lines_of_paragraphs else [0]
    if kind in ("line", "paragraph"):
        return paragraphs
    starts = set(paragraphs)
    # Letters, digits and the underscores that join them, with the marks that
    # combine with them.
    wordish = [False] * len(text)
    for k, c in enumerate(text):
        wordish[k] = c.isalnum() or c == "_" or (k > 0 and wordish[k - 1] and unicodedata.combining(c) != 0)
        if kind == "character":
            if not unicodedata.combining(c) and not (c == "\n" and text[k - 1:k] == "\r"):
                starts.add(k)
        elif kind == "word" and (c.isalnum() or c == "_") and (k == 0 or not wordish[k - 1]):
            starts.add(k)
    return sorted(starts)


def expected(text, starts, kind, where, point):
    """(start, end) in code points of the unit at, before or after POINT."""
    bounds = [s for s in starts if s < len(text)] + [len(text)]

    def at(p):
        if kind == "character" and p >= len(text):
            return (len(text), len(text))
        if p >= len(text):
            if kind in ("line", "paragraph") and starts[-1] == len(text) and len(text):
                return (len(text), len(text))
            p = max(len(text) - 1, 0)
        k = max(i for i, s in enumerate(bounds) if s <= p)
        return (bounds[k], bounds[k + 1]) if k + 1 < len(bounds) else (len(text), len(text))

    unit = at(point)
    if where == "at":
        return unit
    if where == "before":
        return at(unit[0] - 1) if unit[0] > 0 else (0, 0)
    return at(unit[1]) if unit[1] < len(text) else (len(text), len(text))


QUERIES = {"at": "getTextAtOffset", "before": "getTextBeforeOffset", "after": "getTextAfterOffset"}


def check_text(node, text, what, entry):
    """Every kind of unit at, before and after every offset of NODE, which
    holds TEXT (or, with TEXT None, whatever it holds)."""
    reading = node.queryText()
    count = ask(f"{what}: count", lambda: reading.characterCount)
    got = ask(f"{what}: text", reading.getText, 0, -1)
    if text is None:
        text = got
    t = Text(text, count)
    if not check(got == text, f"{what}: reads {got!r}, not {text!r}"):
        return
    for kind, boundary in KINDS.items():
        starts = units(text, kind, lines_of_paragraphs=not entry)
        for offset in range(t.count + 1):
            point = t.point(offset)
            sentence_at = None
            for where, method in QUERIES.items():
                answer, start, end = ask(f"{what}: {kind} {where} {offset}", getattr(reading, method), offset, boundary)
                question = f"{what}: the {kind} {where} offset {offset}"
                said = t.text[t.point(start):t.point(end)] if 0 <= start <= end else ""
                check(answer == said, f"{question} reads {answer!r} but is said to run from {start} to {end}")
                if kind == "sentence":
                    # Sentences follow one another and hold the offset.
                    if where == "at":
                        sentence_at = (start, end)
                        ok = start <= offset <= end and (start < end or offset == t.count)
                    elif where == "before":
                        ok = (start, end) == (0, 0) if sentence_at[0] == 0 else start < end == sentence_at[0]
                    else:
                        ok = ((start, end) == (t.count, t.count) if sentence_at[1] >= t.count
                              else sentence_at[1] == start < end)
                    check(ok, f"{question} runs from {start} to {end}; the one at it from {sentence_at}")
                    continue
                want = expected(text, starts, kind, where, point)
                want = (t.bus(want[0]), t.bus(want[1]))
                check((start, end) == want, f"{question} runs from {start} to {end} ({answer!r}), not from "
                                            f"{want[0]} to {want[1]} ({text[t.point(want[0]):t.point(want[1])]!r})")


def message_node(app):
    alert = wait_for(lambda: next(iter(windows_of(app, pyatspi.ROLE_ALERT)), None))
    if alert is None:
        return None, None
    view = pyatspi.findDescendant(alert, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
    return alert, view


def answer_ok(alert):
    ok = pyatspi.findDescendant(alert, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK")
    press(ok, "OK")


def refused(app, control, entry, what):
    """Clicks Button1 with ENTRY in Edit1: gives the box, its message's text
    interface (None if it has no message) and the message it must hold, which
    the interface has been held to counting."""
    message = f'"{entry}" is an invalid integer.'
    control["Edit1"].queryEditableText().setTextContents(entry)
    press(control["Button1"], "Button1")
    alert, view = message_node(app)
    if not check(view is not None, f"no message in the box of {what}"):
        return alert, None, message
    reading = view.queryText()
    count = ask(f"{what}: count", lambda: reading.characterCount)
    check(count == len(message), f"the box of {what}: the message has {count} characters, not {len(message)}")
    return alert, reading, message


def long_message(app, control):
    """A message of 40,000 digits and more: the box's text answers at many
    offsets, a line is one line as the view shows it, where its characters
    stand is answered at once, and Escape still ends the program."""
    entry = "1234567890" * 4000
    alert, reading, message = refused(app, control, entry, "a long entry")
    if reading is None:
        return
    count = len(message)
    for offset in list(range(0, count + 1, 997)) + [1, 2, count - 25, count - 24, count - 1, count]:
        for kind, boundary in KINDS.items():
            for where, method in QUERIES.items():
                answer, start, end = ask(f"long message: {kind} {where} {offset}", getattr(reading, method),
                                         offset, boundary)
                check(answer == message[start:end] and (where != "at" or start <= offset <= end),
                      f"long message: the {kind} {where} {offset} runs from {start} to {end}")
                if kind == "word" and where == "at" and 1 <= offset <= len(entry):
                    check((start, end) == (1, len(entry) + 3),
                          f"long message: the word at {offset} runs from {start} to {end}, not the digits")
    # The lines in sight, held against where their characters are shown
    # (for those out of sight, the view gives no places to hold them against).
    offset = 0
    while offset < 1500:
        _, start, end = ask(f"long message: line at {offset}", reading.getTextAtOffset, offset,
                            pyatspi.TEXT_BOUNDARY_LINE_START)
        if not check(start <= offset < end, f"long message: the line at {offset} runs from {start} to {end}"):
            break
        check_line_on_screen(reading, start, end, count)
        offset = end
    sweep(reading, "long message", count)


def million_message(app, control):
    """The box of an entry of a million digits: where its message's
    characters stand is answered at once (see sweep)."""
    alert, reading, message = refused(app, control, "1234567890" * 100000, "a million digits")
    if reading is None:
        return
    sweep(reading, "the message of a million digits", len(message))
    answer_ok(alert)
    check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), "the box of a million digits stayed")


def sweep(reading, what, count):
    """Where the whole text stands (the bus answers with a rectangle for each
    character of the range, as flat review asks for a line), then where
    every 97th character stands: each answered at once, however long the
    text."""
    started = time.monotonic()
    ask(f"{what}: extents of the whole text", reading.getRangeExtents, 0, count, pyatspi.DESKTOP_COORDS,
        limit=WHOLE_LIMIT)
    whole = time.monotonic() - started
    slowest = 0.0
    for offset in range(0, count + 1, 97):
        started = time.monotonic()
        ask(f"{what}: extents of {offset}", reading.getCharacterExtents, offset, pyatspi.DESKTOP_COORDS)
        slowest = max(slowest, time.monotonic() - started)
    # For the record, not a limit.
    print(f"{what}: extents of the whole text answered in {whole:.3f} s, of a character in {slowest:.3f} s at most")


def check_line_on_screen(reading, start, end, count):
    """The line from START to END is one line on the screen: its first and
    last characters stand at one height, those round it higher and lower."""
    def top(offset):
        return ask(f"extents of {offset}", reading.getCharacterExtents, offset, pyatspi.DESKTOP_COORDS)[1]
    first, last = top(start), top(end - 1)
    check(first == last, f"the line from {start} to {end} starts at {first} and ends at {last} on the screen")
    if start > 0:
        check(top(start - 1) < first, f"the line from {start} to {end} goes on the line before it on the screen")
    if end < count:
        check(top(end) > first, f"the line from {start} to {end} goes on past its end on the screen")


def main(exe):
    program, app = start(exe)
    try:
        if not check(app is not None, "the program is not on the accessibility bus"):
            return
        form = windows_of(app, pyatspi.ROLE_FRAME)[0]
        control = controls_by_name(form)
        for name in ("Edit1", "Edit3", "Edit4"):
            check_text(control[name], "0", f"{name} as it opens", entry=True)
        memo = control["z_bin_do_dec"]
        check_text(memo, None, "the middle memo as it opens", entry=False)
        for name, text in TEXTS.items():
            control["Edit3"].queryEditableText().setTextContents(text)
            check_text(control["Edit3"], text, f"Edit3 with {name}", entry=True)
            # A memo keeps its own line breaks: what it holds is read back.
            memo.queryEditableText().setTextContents(text)
            check_text(memo, None, f"the middle memo with {name}", entry=False)
            press(control["Button2"], "Button2")
            alert, view = message_node(app)
            if not check(view is not None, f"no message in the box for {name}"):
                continue
            check_text(view, f'"{text}" is an invalid integer.', f"the box of {name}", entry=False)
            answer_ok(alert)
            check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), f"the box of {name} stayed")
        # Long entries: 40,000 digits and a million.
        for length in (40000, 1000000):
            control["Edit3"].queryEditableText().setTextContents("1234567890" * (length // 10))
            sweep(control["Edit3"].queryText(), f"an entry of {length} digits", length)
        # Long memos: 40,000 digits in one paragraph, and 200,000 and over a
        # million characters in lines as a paste brings them.
        for name, text in (("one paragraph", "1234567890" * 4000), ("lines", ("1234567890" * 8 + "\n") * 2500),
                           ("a million in lines", ("1234567890" * 8 + "\n") * 12500)):
            memo.queryEditableText().setTextContents(text)
            sweep(memo.queryText(), f"a long memo, {name}", len(text))
        million_message(app, control)
        long_message(app, control)
        # Still answering: Escape in the box ends the program.
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        try:
            code = program.wait(10)
            check(code == 0, f"the program ended with {code} on Escape")
        except subprocess.TimeoutExpired:
            check(False, "the program did not answer Escape")
    except Hung as hung:
        check(False, str(hung))
    finally:
        program.kill()
        program.wait()


if __name__ == "__main__":
    main(sys.argv[1])
    print(f"{asked} questions asked")
    report("text queries")
