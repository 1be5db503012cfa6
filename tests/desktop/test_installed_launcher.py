#!/usr/bin/python3
"""The installed desktop entry, launched the way a desktop's menu does (gio launch), starts the
installed program, whose window carries the application id and shows the installed icon.
Prints one line per check and exits non-zero if any fails.

    test_installed_launcher.py MESON BUILD_DIR BINDIR DATADIR APP_ID

BINDIR and DATADIR are the absolute folders the build installs into."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PATIENCE_SECONDS = 15

# Where the icon, drawn on a 16 px grid, shows what: (x, y) in sixteenths of its size.
ICON_MARKS = [
    ("transparent corner", (0.5, 0.5), lambda r, g, b, a: a < 20),
    ("red band", (2.5, 10.5), lambda r, g, b, a: a > 200 and r > g + 60 and r > b + 60),
    ("green band", (7.5, 12.5), lambda r, g, b, a: a > 200 and g > r + 60 and g > b + 30),
    ("blue band", (10.5, 12.5), lambda r, g, b, a: a > 200 and b > r + 60 and b > g + 40),
    ("dark eyedropper bulb", (14.5, 1.5), lambda r, g, b, a: a > 200 and max(r, g, b) < 80),
]

failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures += 1
    return ok


def wait_for(condition):
    deadline = time.monotonic() + PATIENCE_SECONDS
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.02)


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=60)


def window_property(window, name, form=""):
    """The values of an X window property as xprop prints them, or None when it is unset."""
    result = run("xprop", "-id", window, "-notype", *([form] if form else []), name)
    line = result.stdout.strip()
    if result.returncode != 0 or "=" not in line:
        return None
    return line.split("=", 1)[1].strip()


def icons(cardinals):
    """Splits _NET_WM_ICON (width, height, then ARGB pixels, for each size) into sizes."""
    numbers = [int(n) for n in cardinals.replace(",", " ").split()]
    found = []
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        pixels = numbers[2:2 + width * height]
        if width <= 0 or height <= 0 or len(pixels) != width * height:
            break
        found.append((width, height, pixels))
        numbers = numbers[2 + width * height:]
    return found


def argb(pixel):
    return (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, (pixel >> 24) & 255


def main():
    meson, build, bindir, datadir, app_id = sys.argv[1:6]
    dest = tempfile.mkdtemp(prefix="huevane-install-")
    home = tempfile.mkdtemp(prefix="huevane-home-")
    program_pid = None
    try:
        installed = run(meson, "install", "-C", build, "--destdir", dest, "--no-rebuild",
                        "--quiet")
        if not check(installed.returncode == 0, "meson install --destdir succeeds"):
            print(installed.stdout + installed.stderr)
            return 1
        bindir, datadir = dest + bindir, dest + datadir
        binary = os.path.join(bindir, "huevane")
        desktop_entry = os.path.join(datadir, "applications", app_id + ".desktop")

        # The desktop finds the launcher's program on PATH and its icon in the data folders.
        env = dict(os.environ, HOME=home,
                   PATH=bindir + os.pathsep + os.environ["PATH"],
                   XDG_DATA_DIRS=datadir + os.pathsep + "/usr/share")
        # The program outlives gio and would hold captured pipes open: its output goes nowhere.
        launched = subprocess.run(["gio", "launch", desktop_entry], env=env, timeout=60,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        check(launched.returncode == 0, "gio launch runs the installed desktop entry")

        def huevane_window():
            found = run("xdotool", "search", "--onlyvisible", "--name", "^Huevane$")
            windows = found.stdout.split()
            return windows[0] if found.returncode == 0 and windows else None

        window = wait_for(huevane_window)
        if not check(window is not None, "the launched program's window appears"):
            return 1

        pid = window_property(window, "_NET_WM_PID")
        program_pid = int(pid) if pid and pid.isdigit() else None
        exe = os.path.realpath("/proc/%d/exe" % program_pid) if program_pid else None
        check(exe == os.path.realpath(binary),
              "the window belongs to the installed program (%s)" % exe)

        gtk_id = window_property(window, "_GTK_APPLICATION_ID", "8u")
        check(gtk_id == '"%s"' % app_id,
              "the window carries the application id that names the desktop entry (%s)"
              % gtk_id)

        cardinals = window_property(window, "_NET_WM_ICON", "32c")
        sizes = icons(cardinals) if cardinals else []
        if not check(sizes, "the window has an icon (sizes %s)"
                     % ", ".join("%dx%d" % (w, h) for w, h, _ in sizes)):
            return 1
        for width, height, pixels in sizes:
            for what, (x, y), looks_right in ICON_MARKS:
                px, py = int(x * width / 16), int(y * height / 16)
                colour = argb(pixels[py * width + px])
                check(looks_right(*colour), "%dx%d icon shows its %s at (%d,%d): rgba%s"
                      % (width, height, what, px, py, colour))
    finally:
        if program_pid:
            try:
                os.kill(program_pid, signal.SIGTERM)
                wait_for(lambda: not os.path.exists("/proc/%d/exe" % program_pid))
            except ProcessLookupError:
                pass
        shutil.rmtree(dest, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
