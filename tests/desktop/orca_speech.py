#!/usr/bin/python3
"""What Orca says while the program is worked with the keyboard alone.

    orca_speech.py EXE QT_VERSION ORCA_LOG

Run by orca.sh, beside a running Orca whose debug output grows in ORCA_LOG.
Each step presses keys, then waits, with a time limit, for what Orca must say
about them, read from its "SPEECH OUTPUT" lines; a step after it is the fence
that shows that Orca has said all it had to say about the one before. Roles
are spoken by names that differ between releases of Orca ("push button" or
"button"): either is taken, but a role must be said.
"""
import contextlib
import html
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import layout  # noqa: E402

# How long Orca may take to say what a key leads to, on a busy machine and
# under the sanitizers.
LIMIT = 60
ROLES = {"button": "(?:push )?button", "entry": "(?:text|entry)", "memo": "text"}
CLOSING = "Press OK to ignore and risk data corruption.\nPress Cancel to kill the program."


class Failed(Exception):
    pass


class Speech:
    """Orca's utterances, read from its debug output as it grows."""

    RECORD = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ", re.M)
    RECORD_START = re.compile(rb"^\d\d:\d\d:\d\d\.\d+ - ", re.M)
    # What is said, between quotes, then maybe the voice's name and settings
    # (Orca 43 gives those of flat review in a list).
    SAID = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?(?:\[?\{.*\}\]?)?\s*", re.S)

    # What Orca hands speech-dispatcher, as SSML, then the voice's settings:
    # all that is spoken, Say All's lines too, which Orca does not log as the
    # speech output above.
    SENT = re.compile(r"SPEECH DISPATCHER: Speaking '(.*)' ?\nORCA rate .*", re.S)

    def __init__(self, path):
        self.path = path
        self.start = 0
        self.took = None
        # The debug output is read as it grows, each record parsed once: it
        # grows to over a hundred megabytes with the long texts below, and
        # read whole at every look it made Orca's answers seem seconds late.
        self.read = 0  # bytes of it read
        self.last = b""  # its last record, which may go on
        self.said = []  # what the records before it say
        self.handed = []  # and what they hand speech-dispatcher

    @staticmethod
    def records(data):
        text = data.decode("utf-8", "replace").replace("\r\n", "\n")
        # A line break in a record goes on in a line indented under the time.
        return [record.replace("\n" + " " * 18, "\n") for record in Speech.RECORD.split(text)]

    def parsed(self, data):
        """What the records in DATA say, and what they hand on to be spoken."""
        said, handed = [], []
        for record in self.records(data):
            found = self.SAID.fullmatch(record)
            if found:
                said.append(found.group(1))
            found = self.SENT.fullmatch(record)
            if found:
                handed.append(html.unescape(re.sub(r"<[^>]*>", "", found.group(1))))
        return said, handed

    def update(self):
        """Reads what Orca has written since the last look; gives what its
        last record, which may still go on, says and hands on."""
        with open(self.path, "rb") as log:
            log.seek(self.read)
            data = log.read()
        self.read += len(data)
        self.last += data
        starts = [found.start() for found in self.RECORD_START.finditer(self.last)]
        if len(starts) > 1:
            said, handed = self.parsed(self.last[:starts[-1]])
            self.said += said
            self.handed += handed
            self.last = self.last[starts[-1]:]
        return self.parsed(self.last)

    def text(self):
        with open(self.path, "rb") as log:
            return log.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def all(self):
        said, _ = self.update()
        return self.said + said

    def sent(self, begin=0):
        """What Orca has handed speech-dispatcher to speak, without the SSML
        marks, from the BEGINth on."""
        _, handed = self.update()
        return (self.handed + handed)[begin:]

    def settled(self, begin, seconds):
        """Waits until Orca has handed speech-dispatcher nothing more for
        SECONDS, and gives what it handed on from the BEGINth on."""
        deadline = time.monotonic() + LIMIT
        sent, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.sent(begin)
            if now != sent:
                sent, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return sent
            time.sleep(0.1)
        raise Failed("Orca did not stop speaking")

    def quiet(self):
        """Waits until Orca has gone quiet: its debug output, in which it
        writes a line for all it does, has not grown for half a second; the
        next key then comes to an Orca that is not still busy with the last."""
        deadline = time.monotonic() + LIMIT
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path)
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= 0.5:
                return
            time.sleep(0.05)
        raise Failed("Orca did not go quiet")

    def logged_since(self, mark, pattern, what):
        """Waits until Orca's debug output, from byte MARK on (its size
        before the step), holds PATTERN (a regular expression, of bytes)."""
        deadline = time.monotonic() + LIMIT
        kept = b""
        while True:
            with open(self.path, "rb") as log:
                log.seek(mark)
                data = log.read()
            mark += len(data)
            kept += data
            if re.search(pattern, kept, re.M):
                return
            kept = kept[-1000:]  # for a line cut at the end of what was read
            if time.monotonic() > deadline:
                raise Failed(f"{what}: Orca logged nothing like {pattern!r}")
            time.sleep(0.1)

    def logged(self, pattern, what):
        """Waits until Orca's debug output has a line that matches PATTERN
        (a regular expression)."""
        deadline = time.monotonic() + LIMIT
        while not re.search(pattern, self.text(), re.M):
            if time.monotonic() > deadline:
                raise Failed(f"{what}: no line like {pattern!r} in Orca's debug output")
            time.sleep(0.1)

    def since(self):
        """What was said since the last step began."""
        return self.all()[self.start:]

    def step(self, keys, *wants, what):
        """Presses KEYS (one key, with its modifiers, by xdotool's names:
        "ctrl+Home"; or "type:TEXT", which types TEXT), then waits until Orca
        has said, in this order, utterances that match WANTS (regular
        expressions, each matching one utterance whole, or functions that
        take one); returns them. With KEYS None, waits for them among what
        was said since the last step began. The modifiers are held until
        Orca has said it all, as a user holds them: Orca tells a move by
        Ctrl+Home from one by Home by the modifiers of the last key it has
        seen, which may already be the release of Ctrl when the caret move
        comes to it. Sets `took` to the seconds Orca took to say it all."""
        held = []
        if keys is not None:
            self.quiet()
            self.start = len(self.all())
        if keys is None:
            pass
        elif keys.startswith("type:"):
            xdotool("type", "--delay", "50", keys[len("type:"):])
        else:
            *held, key = keys.split("+")
            if held:
                xdotool("keydown", *held)
            xdotool("key", key)
        try:
            pressed = time.monotonic()
            deadline = pressed + LIMIT
            while True:
                said = self.since()
                found = matched(said, wants)
                if found is not None:
                    self.took = time.monotonic() - pressed
                    return found
                if time.monotonic() > deadline:
                    wanted = [w if isinstance(w, str) else w.__doc__ for w in wants]
                    raise Failed(f"{what}: Orca said {shown(said)}, not {wanted}")
                time.sleep(0.1)
        finally:
            if held:
                xdotool("keyup", *held)


def matched(said, wants):
    """The utterances of SAID that match WANTS in order, or None."""
    found = []
    k = 0
    for want in wants:
        while k < len(said) and not (want(said[k]) if callable(want) else re.fullmatch(want, said[k], re.S)):
            k += 1
        if k == len(said):
            return None
        found.append(said[k])
        k += 1
    return found


def shown(said):
    """Utterances, the long ones cut short, for a failure to show."""
    return [s if len(s) < 200 else f"{s[:80]}...({len(s)} characters)...{s[-60:]}" for s in said]


# The window, as Orca names it when it gets the focus: Orca 48 names it at
# times without its role.
WINDOW = r"Form1(?: (?:frame|window))?\.?"


def sentence(text):
    """TEXT, as Orca says it, with or without a full stop added; a line of a
    memo, with or without its line break (Orca 48 says it with)."""
    return re.escape(text.rstrip(".")) + r"\.?\n?"


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def stop_of(control):
    """What Orca says when the control gets the focus with the keyboard:
    its name and role, its text (an entry's is selected), its description."""
    wants = [f"{re.escape(control.spoken_name)} {ROLES[control.kind]}\\.?"]
    if control.kind == "entry":
        wants.append(f"{re.escape(control.text)} selected\\.?")
    if control.kind == "memo":
        wants.append(sentence(control.text))
    if control.kind in ("button", "entry"):
        # Each says what it does or takes.
        if not control.accessible_description:
            raise Failed(f"{control.name} has no description in the layout")
        wants.append(sentence(control.accessible_description))
    return wants


def said_once(speech, control):
    """All that Tab to CONTROL led Orca to say holds the control's name, its
    description, and its text (an entry's with its selection) once each."""
    speech.quiet()
    said = speech.since()
    parts = {"name": lambda s: control.spoken_name in s}
    if control.accessible_description:
        parts["description"] = lambda s: control.accessible_description.rstrip(".") in s
    if control.kind == "entry":
        # Said as "0 selected", or as "0" and "selected".
        parts["text"] = lambda s: re.fullmatch(f"{re.escape(control.text)}(?: selected)?\\.?", s)
        parts["selection"] = lambda s: re.search(r"\bselected\b", s)
    elif control.kind == "memo":
        parts["text"] = lambda s: re.fullmatch(sentence(control.text), s)
    for part, holds in parts.items():
        times = sum(1 for s in said if holds(s))
        if times != 1:
            raise Failed(f"Tab to {control.name}: its {part} said {times} times: {shown(said)}")


def window_up(exe):
    """Waits for the program's window and gives it the keyboard."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            subprocess.run(["xdotool", "windowactivate", "--sync", found[0]], capture_output=True)
            return
        time.sleep(0.1)
    raise Failed("no window")


def clicks(name):
    """The lines a click appends for the named row of the table of clicks."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clicks.tsv")
    with open(path) as table:
        for line in table:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == name:
                return fields[1], fields[2], fields[3:]
    raise Failed(f"no row {name} in the table of clicks")


def version(text):
    return tuple(int(part) for part in text.split(".")[:2])


def main(exe, qt_version, log):
    speech = Speech(log)
    controls = layout.by_name()
    order = [controls[name] for name in layout.tab_order()]
    first = order[0]
    # Orca says that it runs, then starts to take events: Orca 48 only then
    # asks for them, and the first events of a program started in between
    # (its window's first focus among them) went to no one, so that Orca named
    # the window but not the control that had the focus. The last step before
    # the events come is "Starting ATSPI registry" in Orca 43, "Starting Atspi
    # main event loop" in Orca 48.
    speech.step(None, ".+", what="Orca as it starts")
    speech.logged(r"ORCA: Starting (?:ATSPI registry|Atspi main event loop)", what="Orca as it starts")
    # Qt turns its accessibility on by itself, because a screen reader runs.
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    if "ASAN_OPTIONS" in env:
        # Stacks unwound whole, through Qt's frames too, so that the leak
        # suppressions can name the key events Qt keeps for Orca.
        env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    # What the program writes, kept to be read: Qt writes a line there for
    # every key whose screen reader's answer it did not wait for.
    output = os.path.join(os.path.dirname(os.path.abspath(log)), "program-output.txt")
    with open(output, "w") as written:
        program = subprocess.Popen([exe], env=env, stderr=written)
    try:
        speech.start = len(speech.all())
        window_up(exe)
        # The window, then its first stop.
        speech.step(None, WINDOW, *stop_of(first), what="the window as it opens")

        # Each Tab stop in turn, and round to the first again.
        for control in order[1:] + [first]:
            speech.step("Tab", *stop_of(control), what=f"Tab to {control.name}")
            said_once(speech, control)

        # Return on a button: it runs its exercise. Up to Qt 6.7 nothing is
        # said of the result; from 6.8 the lines appended are announced.
        # Either way, what is said until the next stop is all that Return led to.
        column, entry, lines = clicks("bin 6")
        button, edit, memo = (controls[name] for name in layout.COLUMNS[int(column)])
        assert order[0] == button and order[1] == edit and order[2] == memo, "the table below needs another order"
        speech.step("Tab", *stop_of(edit), what=f"Tab to {edit.name}")
        speech.step(f"type:{entry}", r".*", what=f"{entry} typed into {edit.name}")
        speech.step("shift+Tab", *stop_of(button), what=f"back to {button.name}")
        announced = lines if version(qt_version) >= (6, 8) else []

        def numbers(said):
            return re.findall(r"\d+", " ".join(said))

        def announces(said):
            """the lines appended, in order"""
            return numbers(said) == announced

        speech.step("Return", *([announces] if announced else []), what=f"Return on {button.name}")
        pressed = speech.start
        speech.step("Tab", *stop_of(edit)[:1], what=f"Tab to {edit.name} after Return")
        said = speech.all()[pressed:speech.start]
        if numbers(said) != announced:
            raise Failed(f"Return on {button.name}: Orca said {shown(said)}, the numbers in it "
                         f"{numbers(said)}, not the lines appended {announced}")
        # The memo holds the lines: read from its top, one line at a time.
        speech.step("Tab", *stop_of(memo)[:1], what=f"Tab to {memo.name}")
        speech.step("ctrl+Home", sentence(memo.text), what=f"the top of {memo.name}")
        for line in lines:
            speech.step("Down", sentence(line), what=f"Down in {memo.name}")
        say_all(speech, button, edit, memo, [memo.text, *lines])
        deletions(speech, edit, memo)

        # A refused entry: the box is read once and whole.
        speech.step("shift+Tab", stop_of(edit)[0], what=f"back to {edit.name}")
        speech.step("type:12a", r".*", what=f"12a typed into {edit.name}")
        speech.step("shift+Tab", *stop_of(button), what=f"back to {button.name}")
        message = '"12a" is an invalid integer.'
        text = f"{message}\n\n{CLOSING}"
        speech.step("Return", r"(?:alert cisla|cisla alert)\.?", sentence(text), r"OK (?:push )?button\.?",
                    what="the box of 12a")
        # Tab to Cancel: all that the box's coming up led to has been said.
        box_up = speech.start
        speech.step("Tab", r"Cancel (?:push )?button\.?", what="Tab to Cancel")
        said = " ".join(speech.all()[box_up:])
        for part in (message, "Press Cancel to kill the program."):
            if said.count(part) != 1:
                raise Failed(f"the box of 12a: {part!r} said {said.count(part)} times: {shown(speech.all()[box_up:])}")
        speech.step("shift+Tab", r"OK (?:push )?button\.?", what="back to OK")
        review_short_box(speech, message)
        speech.step("Return", WINDOW, stop_of(button)[0], what="OK")

        long_entry_reviewed(speech, button, edit, memo, lines[0], output)
        sanitized = "ASAN_OPTIONS" in env
        long_memo_reviewed(speech, button, edit, memo, output, million=not sanitized)
        long_box(speech, button, edit, output)
        if sanitized:
            print("Orca's keys beside a million characters: not checked under the sanitizers (see MILLION)")
        else:
            speech.step("shift+Tab", r"OK (?:push )?button\.?", what="back to OK in the long box")
            speech.step("Return", WINDOW, stop_of(button)[0], what="OK in the long box")
            million(speech, order, output)

        # Still answering: Escape in the box ends the program.
        xdotool("key", "Escape")
        try:
            code = program.wait(LIMIT)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not answer Escape") from None
        if code != 0:
            raise Failed(f"the program ended with {code} on Escape")
        no_key_unanswered(output, "the whole session")
    finally:
        program.kill()
        program.wait()
        with open(output) as written:
            sys.stderr.write(written.read())


# Orca's Say All in its desktop layout (keypad +).
SAY_ALL = "KP_Add"


def say_all(speech, button, edit, memo, held):
    """A few more clicks, then Say All from the top of the memo, which has the
    keyboard and holds the lines HELD: Orca reads the memo's lines in order,
    and nothing after the last one (the texts of the controls after it).
    The keyboard is left at the top of the memo."""
    speech.step("shift+Tab", stop_of(edit)[0], what=f"back to {edit.name} for more clicks")
    for row in ("bin 13", "bin 2"):
        _, entry, lines = clicks(row)
        held = held + lines
        speech.step(f"type:{entry}", r".*", what=f"{entry} typed into {edit.name}")
        speech.step("shift+Tab", stop_of(button)[0], what=f"back to {button.name} for {entry}")
        speech.step("Return", what=f"Return on {button.name} for {entry}")
        speech.step("Tab", stop_of(edit)[0], what=f"Tab to {edit.name} after {entry}")
    speech.step("Tab", stop_of(memo)[0], what=f"Tab to {memo.name} for Say All")
    speech.step("ctrl+Home", sentence(memo.text), what=f"the top of {memo.name} for Say All")
    # Say All's lines reach speech-dispatcher one at a time, each once the
    # last has been spoken; Orca logs them as it hands them on.
    speech.quiet()
    begin = len(speech.sent())
    xdotool("key", SAY_ALL)
    wants = [sentence(line) for line in held]
    deadline = time.monotonic() + LIMIT
    while matched(speech.sent(begin), wants) is None:
        if time.monotonic() > deadline:
            raise Failed(f"Say All in {memo.name}: Orca said {shown(speech.sent(begin))}, not the memo's "
                         f"{len(held)} lines {held}")
        time.sleep(0.1)
    # Orca reads on as soon as a line has been spoken, which takes a fifth of
    # a second here (orca.sh): nothing more handed on for two seconds is the
    # end of the reading.
    said = speech.settled(begin, 2)
    if len(said) != len(held) or matched(said, wants) is None:
        raise Failed(f"Say All in {memo.name}: Orca said {shown(said)}, not the memo's {len(held)} lines {held} "
                     "and nothing after them")
    # Say All left the caret at the end: back to the top, where the
    # keyboard's first line is said again.
    speech.step("ctrl+Home", sentence(memo.text), what=f"the top of {memo.name} after Say All")


def deletions(speech, edit, memo):
    """What is deleted is said: in the memo, which has the keyboard, and in
    the entry before it; the keyboard goes back to the memo."""
    def deleting(typed, key, said, where):
        # Orca echoes no keys here: nothing need be said.
        speech.step(f"type:{typed}", what=f"{typed} typed into {where}")
        speech.step(key, re.escape(said), what=f"{key} after {typed} in {where}")

    speech.step("ctrl+End", r".*", what=f"the end of {memo.name}")
    deleting("xyz", "BackSpace", "z", memo.name)
    deleting(" uvw", "ctrl+BackSpace", "uvw", memo.name)
    speech.step("shift+Tab", stop_of(edit)[0], what=f"back to {edit.name}")
    speech.step("End", r".*", what=f"the end of {edit.name}")
    deleting("ab", "BackSpace", "b", edit.name)
    speech.step("Tab", stop_of(memo)[0], what=f"Tab to {memo.name} again")


# Orca's own keys in its desktop layout: the current line of flat review
# (keypad 8, KP_Up with Num Lock off) and Where Am I (keypad Enter).
REVIEW_LINE = "KP_Up"
WHERE_AM_I = "KP_Enter"


@contextlib.contextmanager
def cores_busy():
    """Every core kept busy, as on a shared machine, for the block: a loop for
    each core, each in a session of its own, as other work on the machine
    is. The kernel shares the cores between sessions first (autogroup): in
    this test's own session, a loop for each of many cores would leave the
    program a sliver of a core where others' work leaves it a share, and
    Orca gives up on any question not answered within 0.8 s."""
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"], start_new_session=True)
             for _ in range(os.cpu_count() or 2)]
    try:
        yield
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()


def processor_time(name):
    """The processor time, in seconds, that the processes called NAME have used."""
    ticks = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/stat") as stat:
                command, fields = stat.read().split("(", 1)[1].rsplit(")", 1)
            if command == name:
                fields = fields.split()
                ticks += int(fields[11]) + int(fields[12])  # user and system time
    return ticks / os.sysconf("SC_CLK_TCK")


def program_idle(what):
    """Waits until the program has done what a long text gave it to do: until
    it uses less than a twentieth of a core for half a second. Qt lays a long
    text out and paints it for a while once it is pasted or has lost the
    keyboard, a whole core's worth under the sanitizers, and Orca gives up on
    any question that waits more than 0.8 s for an answer: the steps after
    start from a program that has taken it."""
    deadline = time.monotonic() + LIMIT
    used = processor_time("cisla")
    while True:
        time.sleep(0.5)
        now = processor_time("cisla")
        if now - used < 0.025:
            return
        if time.monotonic() > deadline:
            raise Failed(f"{what}: the program is still busy after {LIMIT} s")
        used = now


def orca_keys(speech, name, where, output):
    """Flat review's current line and Where Am I, in turn and again, with the
    keyboard on the control named NAME and every core busy: Orca answers each,
    Where Am I with the control's name, so that the keyboard has stayed there;
    and no key went to the program unanswered (see no_key_unanswered). How
    long each answer took, and the processor time the program and Orca used,
    are printed for the record."""
    took = []
    used = {process: processor_time(process) for process in ("cisla", "orca")}
    with cores_busy():
        for round in range(1, 4):
            speech.step(REVIEW_LINE, r".+", what=f"flat review's current line {where}, round {round}")
            took.append(speech.took)

            def named(said):
                """the control's name"""
                return name in said

            speech.step(WHERE_AM_I, named, what=f"Where Am I {where}, round {round}")
            took.append(speech.took)
    used = ", ".join(f"{process} {processor_time(process) - before:.2f} s" for process, before in used.items())
    print(f"Orca's keys {where}: answered in {', '.join(f'{t:.2f}' for t in took)} s; processor time {used}")
    no_key_unanswered(output, f"Orca's keys {where}")


def no_key_unanswered(output, what):
    """No key went to the program for want of an answer from Orca, which Qt
    tells in the program's OUTPUT (a file)."""
    with open(output) as written:
        late = [line.rstrip("\n") for line in written if "keyEventError" in line]
    if late:
        raise Failed(f"{what}: {len(late)} keys went to the program unanswered: {late[:3]}")


def paste(speech, edit, text):
    """Has EDIT, which has the keyboard, take TEXT from the clipboard: once
    Orca says something of an entry, or has had the event of a memo's
    insertion (of which it says nothing) and the program is idle again (an
    entry that has the keyboard paints a long text at each blink of its
    caret, and is never idle)."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(), check=True)
    deadline = time.monotonic() + LIMIT
    while subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).stdout != text.encode():
        if time.monotonic() > deadline:
            raise Failed("the clipboard does not hold the text to paste")
        time.sleep(0.1)
    what = f"{len(text)} characters pasted into {edit.name}"
    if edit.kind == "entry":
        speech.step("ctrl+v", r".*", what=what)
    else:
        speech.quiet()
        mark = os.path.getsize(speech.path)
        speech.step("ctrl+v", what=what)
        speech.logged_since(mark, rb"text-changed:insert", what=what)
        program_idle(what)


def long_entry_reviewed(speech, button, edit, memo, second, output):
    """With 40,000 characters in the entry, flat review, which asks where the
    text of every control stands, and Where Am I in the memo beside it are
    answered, and neither key reaches the memo, whose second line is SECOND."""
    speech.step("Tab", stop_of(edit)[0], what=f"Tab to {edit.name} for a long entry")
    paste(speech, edit, "1234567890" * 4000)
    speech.step("Tab", stop_of(memo)[0], what=f"Tab to {memo.name} beside a long entry")
    speech.step("ctrl+Home", sentence(memo.text), what=f"the top of {memo.name} beside a long entry")
    orca_keys(speech, memo.spoken_name, f"in {memo.name} beside a long entry", output)
    # A line break put in at the caret would make the memo's text the second line.
    speech.step("Down", sentence(second), what=f"the second line of {memo.name} after Orca's keys")
    speech.step("shift+Tab", stop_of(edit)[0], what=f"back to {edit.name} with a long entry")
    speech.step("shift+Tab", stop_of(button)[0], what=f"back to {button.name} with a long entry")


# Flat review in Orca 43 asks for the whole text of every control in sight,
# each within Orca's limit of 0.8 s: a million characters take the program
# 25 ms to hand over, and three times as long under the sanitizers, where a
# busy machine then makes Orca give up now and then. So the steps with a
# million characters run in the plain build alone (MILLION).
MILLION = ("1234567890" * 8 + "\n") * 12500


def long_memo_reviewed(speech, button, edit, memo, output, million):
    """With 40,000 digits pasted at the end of the memo, which has the
    keyboard, and then, with `million`, MILLION (over a million characters in
    lines of 80): flat review and Where Am I there are answered (see
    orca_keys). The keyboard goes back to the button."""
    speech.step("Tab", stop_of(edit)[0], what=f"Tab to {edit.name} on the way to a long memo")
    speech.step("Tab", stop_of(memo)[0], what=f"Tab to {memo.name} for a long memo")
    speech.step("ctrl+End", r".*", what=f"the end of {memo.name} for a long memo")
    for text, what in [("1234567890" * 4000, "40,000 digits")] + ([(MILLION, "a million characters in lines")]
                                                                    if million else []):
        paste(speech, memo, text)
        orca_keys(speech, memo.spoken_name, f"in {memo.name} with {what} more", output)
    speech.step("shift+Tab", stop_of(edit)[0], what=f"back to {edit.name} from a long memo")
    speech.step("shift+Tab", stop_of(button)[0], what=f"back to {button.name} from a long memo")


def million(speech, order, output):
    """A million digits in the first column's entry: flat review and Where Am
    I in the memo beside it, then on OK in the box of that entry, are answered
    (see orca_keys). The keyboard starts on the column's button, which ORDER,
    the Tab stops in order, starts with, and is left on OK in the box. No step
    comes back to the entry: Orca would read out its million digits, for many
    seconds on a busy machine, and replacing them kept it silent for over a
    minute."""
    button, edit, memo, *others = order
    entry = "1234567890" * 100000
    speech.step("Tab", stop_of(edit)[0], what=f"Tab to {edit.name} for a million digits")
    paste(speech, edit, entry)
    speech.step("Tab", stop_of(memo)[0], what=f"Tab to {memo.name} beside a million digits")
    program_idle(f"{edit.name} with a million digits, left")
    orca_keys(speech, memo.spoken_name, f"in {memo.name} beside a million-digit entry", output)
    for control in others + [button]:
        speech.step("Tab", stop_of(control)[0], what=f"Tab to {control.name} on the way round to {button.name}")

    def refused(said):
        """the box's text, the million digits in it"""
        return said.startswith(f'"{entry}" is an invalid integer.')

    speech.step("Return", r"(?:alert cisla|cisla alert)\.?", refused, r"OK (?:push )?button\.?",
                what="the box of a million digits")
    orca_keys(speech, "OK", "on OK in the box of a million digits", output)


def long_box(speech, button, edit, output):
    """A box whose message scrolls: read whole once as the box comes up, and
    not again as the keyboard enters the message; there Down reads one line,
    Ctrl+Right one word, Left one character, Ctrl+Home the first line."""
    entry = " ".join(f"w{k}" for k in range(1, 7000))
    message = f'"{entry}" is an invalid integer.'
    speech.step("Tab", stop_of(edit)[0], what=f"Tab to {edit.name}")
    paste(speech, edit, entry)
    speech.step("shift+Tab", *stop_of(button), what=f"back to {button.name}")
    speech.step("Return", r"(?:alert cisla|cisla alert)\.?", sentence(f"{message}\n\n{CLOSING}"),
                r"OK (?:push )?button\.?", what="the box of a long entry")
    box_up = speech.start
    speech.step("Tab", r"Cancel (?:push )?button\.?", what="Tab to Cancel in the long box")

    def first_line(said):
        """the message's first line"""
        return 0 < len(said) < len(message) // 10 and message.startswith(said)

    _, line = speech.step("Tab", r"Message read[ -]only text\.?", first_line, what="Tab to the message")
    said = speech.all()[box_up:]
    times = " ".join(said).count(message)
    if times != 1:
        raise Failed(f"the long box: the message said {times} times from the box's coming up to the message "
                     f"having the keyboard: {shown(said)}")

    def next_line(said):
        """the message's second line"""
        return 0 < len(said) < len(message) // 10 and message[len(line):].startswith(said)

    second, = speech.step("Down", next_line, what="Down in the message")
    word = re.match(r"\w+", second).group()
    speech.step("ctrl+Right", re.escape(word), what="Ctrl+Right in the message")
    # The caret went to the next word's start: back to the line's start, a
    # character at a time.
    caret = len(line) + len(word) + 1
    while caret > len(line):
        caret -= 1
        character = message[caret]
        speech.step("Left", "(?:space| )" if character == " " else re.escape(character),
                    what=f"Left to {caret} in the message")
    speech.step("ctrl+Home", re.escape(line), what="Ctrl+Home in the message")
    # From the first word back to the message's start.
    speech.step("ctrl+Right", re.escape(message[0]), what="Ctrl+Right from the message's start")
    speech.step("Left", re.escape(message[0]), what="Left to the message's start")
    review_long_box(speech, message)

    # Back on OK, Orca's own keys go to Orca alone.
    speech.step("shift+Tab", r"Cancel (?:push )?button\.?", what="back to Cancel in the long box")
    speech.step("shift+Tab", r"OK (?:push )?button\.?", what="back to OK in the long box")
    orca_keys(speech, "OK", "on OK in the long box", output)
    speech.step("Tab", r"Cancel (?:push )?button\.?", what="Tab to Cancel after Orca's keys in the long box")


# Flat review (Orca's desktop keys): Insert+KP_7 goes to the top line,
# Insert+KP_9 to the bottom one, KP_7 and KP_9 to the line before and after,
# each read as it is reached.
TOP, BOTTOM, UP, DOWN = "Insert+KP_Home", "Insert+KP_Page_Up", "KP_Home", "KP_Page_Up"
BUTTONS = r"OK Cancel"


def review(speech, key, what, want=r".+"):
    """Moves flat review with KEY and gives the line read, which must be all
    that is said."""
    said, = speech.step(key, want, what=what)
    speech.quiet()
    if speech.since() != [said]:
        raise Failed(f"{what}: Orca said {shown(speech.since())}, not one line")
    return said


def review_short_box(speech, message):
    """Flat review of the box of 12a reads each line of it once, as the box
    shows it: the message, the closing lines, then the buttons."""
    lines = [message, *CLOSING.split("\n")]
    for k, (key, line) in enumerate([(TOP, lines[0])] + [(DOWN, line) for line in lines[1:]]):
        review(speech, key, f"flat review of the box of 12a, line {k + 1}", sentence(line))
    review(speech, DOWN, "flat review of the box of 12a, the last line", BUTTONS)


def review_long_box(speech, message):
    """Flat review of a box whose message scrolls, at its top: the top line is
    the message's first; from the bottom up, the buttons, the closing lines,
    each read again after the box's first reading, then the last line of the
    message in sight, each line on its own."""
    top = review(speech, TOP, "flat review of the long box, the top line")
    if not (0 < len(top) < len(message) // 10 and message.startswith(top)):
        raise Failed(f"flat review of the long box: the top line is {shown([top])}, not the message's first")
    review(speech, BOTTOM, "flat review of the long box, the bottom line", BUTTONS)
    for k, line in reversed(list(enumerate(CLOSING.split("\n")))):
        review(speech, UP, f"flat review of the long box, closing line {k + 1}", sentence(line))
    last = review(speech, UP, "flat review of the long box, the message's last line in sight")
    if not (len(last) < len(message) // 10 and message.find(last, len(top)) > 0):
        raise Failed(f"flat review of the long box: {shown([last])} above the closing lines is not a line of the "
                     "message")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:])
    except Failed as failure:
        print("FAIL:", failure)
        sys.exit(1)
    print("orca: ok")
