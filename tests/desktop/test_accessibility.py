#!/usr/bin/python3
"""Huevane as a screen reader meets it: the running program read over the accessibility bus,
every control found by role and name, its text or value read, and the controls used through
the bus alone. Prints one line per check and exits non-zero if any fails."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

# A bound for waiting on the program, only so that a broken run ends; nothing is timed.
PATIENCE_SECONDS = 15

# Line n of the palette file colours "Swatch n"; every swatch differs from the others.
PALETTE = [(n * 10, 250 - n * 10, (n * 37) % 256) for n in range(1, 25)]

failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures += 1
    return ok


def wait_for(condition):
    """Polls condition until it holds or patience runs out; the accessibility events that
    arrive meanwhile are dispatched, so the client's view of the program stays current."""
    deadline = time.monotonic() + PATIENCE_SECONDS
    while True:
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        try:
            if condition():
                return True
        except GLib.Error:
            pass
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


class Controls:
    """The program's accessible tree, indexed by role and name."""

    def __init__(self, app):
        Atspi.Accessible.clear_cache(app)
        self.nodes = list(walk(app))
        self.by_key = {}
        for node in self.nodes:
            self.by_key.setdefault((node.getRole(), node.name), []).append(node)

    def all(self, role, name):
        return self.by_key.get((role, name), [])


def role_text(role):
    return Atspi.role_get_name(role)


def text_of(node):
    return node.queryText().getText(0, -1)


def value_of(node):
    return node.queryValue().currentValue


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def clipboard():
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, text=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def hex_text(c):
    return "#%02x%02x%02x" % c


def rgb_text(c):
    return "%d,%d,%d" % c


def main():
    home = tempfile.mkdtemp(prefix="huevane-a11y-")
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "HuevaneColours"), "w") as f:
        f.writelines("%d %d %d\n" % c for c in PALETTE)

    env = dict(os.environ, HOME=home)
    # The program must speak to the accessibility bus, which the test environment turns off
    # for the other tests.
    env.pop("NO_AT_BRIDGE", None)
    program = subprocess.Popen([os.environ["HUEVANE_BINARY"]], env=env)
    try:
        run_checks(program)
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


def run_checks(program):
    holder = {}

    def tree_complete():
        app = holder.get("app") or find_application(program.pid)
        holder["app"] = app
        if app is None:
            return False
        controls = Controls(app)
        frames = controls.all(pyatspi.ROLE_FRAME, "Huevane")
        if (len(frames) != 1 or not frames[0].getState().contains(pyatspi.STATE_SHOWING)
                or not controls.all(pyatspi.ROLE_PUSH_BUTTON, "Swatch 24")):
            return False
        holder["controls"] = controls
        return True

    if not check(wait_for(tree_complete),
                 "the program's window appears on the accessibility bus"):
        return
    controls = holder["controls"]

    def one(role, name):
        found = controls.all(role, name)
        check(len(found) == 1,
              "exactly one %s named %r (found %d)" % (role_text(role), name, len(found)))
        return found[0] if found else None

    # Every control, by role and name.
    swatches = [one(pyatspi.ROLE_PUSH_BUTTON, "Swatch %d" % (i + 1)) for i in range(24)]
    preview = one(pyatspi.ROLE_DRAWING_AREA, "Colour preview")
    copy_rgb = one(pyatspi.ROLE_PUSH_BUTTON, "Copy RGB value")
    copy_hex = one(pyatspi.ROLE_PUSH_BUTTON, "Copy hex value")
    one(pyatspi.ROLE_PUSH_BUTTON, "🔍 Sample (hold)")
    channels = ["Red", "Green", "Blue"]
    sliders = [one(pyatspi.ROLE_SLIDER, name) for name in channels]
    entries = [one(pyatspi.ROLE_TEXT, name) for name in channels]
    rgb_output = one(pyatspi.ROLE_TEXT, "RGB value")
    hex_output = one(pyatspi.ROLE_TEXT, "Hex value")
    operable = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_TEXT,
                pyatspi.ROLE_DRAWING_AREA}
    unnamed = [role_text(n.getRole()) for n in controls.nodes
               if n.getRole() in operable and n.name.strip() in ("", "📋")]
    check(not unnamed, "every button, slider, text and drawing area has a spoken name"
          + (" (unnamed: %s)" % ", ".join(unnamed) if unnamed else ""))

    # The checks below read and use the controls found above; a missing one ends the run here.
    if None in swatches + sliders + entries + [preview, copy_rgb, copy_hex, rgb_output,
                                               hex_output]:
        check(False, "every control is there to be read and used")
        return

    # "Swatch n" is the swatch of index n - 1: rows of 8 from the top, left to right.
    places = [extents(s)[:2] for s in swatches]
    columns = sorted({x for x, _ in places})
    rows = sorted({y for _, y in places})
    misplaced = ["Swatch %d" % (i + 1) for i, (x, y) in enumerate(places)
                 if len(columns) != 8 or len(rows) != 3
                 or (rows.index(y), columns.index(x)) != divmod(i, 8)]
    check(not misplaced, "Swatch 1 to 24 lie in 3 rows of 8, in reading order"
          + (" (misplaced: %s)" % ", ".join(misplaced) if misplaced else ""))
    width, height = extents(preview)[2:]
    check(width >= 100 and height >= 100, "the colour preview is on screen (%dx%d)"
          % (width, height))

    # What a screen reader reads at start-up.
    for name, slider, entry in zip(channels, sliders, entries):
        value = slider.queryValue()
        check((value.minimumValue, value.maximumValue, value.currentValue) == (0, 255, 128),
              "slider %s reads 128 within 0..255 (%g within %g..%g)"
              % (name, value.currentValue, value.minimumValue, value.maximumValue))
        check(text_of(entry) == "128", "entry %s reads 128 (%r)" % (name, text_of(entry)))
        check(entry.getState().contains(pyatspi.STATE_EDITABLE), "entry %s is editable" % name)
    for output, start in ((rgb_output, "128,128,128"), (hex_output, "#808080")):
        check(text_of(output) == start, "%s reads %s (%r)" % (output.name, start,
                                                                text_of(output)))
        check(not output.getState().contains(pyatspi.STATE_EDITABLE),
              "%s is read-only" % output.name)

    def shows(colour):
        return ([value_of(s) for s in sliders] == list(colour)
                and [text_of(e) for e in entries] == [str(c) for c in colour]
                and text_of(rgb_output) == rgb_text(colour)
                and text_of(hex_output) == hex_text(colour))

    def describe():
        return "sliders %s, entries %s, readouts %r %r" % (
            [value_of(s) for s in sliders], [text_of(e) for e in entries],
            text_of(rgb_output), text_of(hex_output))

    # Used through the bus alone: a swatch's click action, a slider's value, an entry's text.
    swatch_6 = swatches[5]
    action = swatch_6.queryAction()
    check(action.nActions >= 1 and action.getName(0) == "click",
          "Swatch 6 offers a click action")
    action.doAction(0)
    colour = PALETTE[5]
    check(wait_for(lambda: shows(colour)),
          "clicking Swatch 6 shows its colour %s (%s)" % (rgb_text(colour), describe()))

    # Each change below is checked against the colour shown just before it, so that one
    # fault does not hide behind another.
    current = [int(value_of(s)) for s in sliders]
    sliders[1].queryValue().currentValue = 200
    colour = (current[0], 200, current[2])
    check(wait_for(lambda: shows(colour)),
          "setting slider Green to 200 shows %s (%s)" % (rgb_text(colour), describe()))

    current = [int(value_of(s)) for s in sliders]
    entries[2].queryEditableText().setTextContents("77")
    colour = (current[0], current[1], 77)
    check(wait_for(lambda: shows(colour)),
          "typing 77 into entry Blue shows %s (%s)" % (rgb_text(colour), describe()))

    for button, output in ((copy_rgb, rgb_output), (copy_hex, hex_output)):
        expected = text_of(output)
        button.queryAction().doAction(0)
        check(wait_for(lambda: clipboard() == expected),
              "%s puts %r on the clipboard (%r)" % (button.name, expected, clipboard()))


if __name__ == "__main__":
    sys.exit(main())
