#!/usr/bin/env python3
"""End-to-end tests of Corvalo on a private X server.

Each case starts its own Xvfb (96 dpi unless the case asks for a denser screen, display number
from -displayfd), openbox unless the case runs without a window manager, and the real program
with XDG_CONFIG_HOME in a fresh folder. It drives the program with xdotool and reads what the
user would see with xwininfo, xprop and ImageMagick's import.

Run alone, from the top of the checkout, after building the ci preset:

    python3 tests/e2e/e2e.py                      # every case, against build-ci/corvalo
    python3 tests/e2e/e2e.py --program build/corvalo -k help -j 1

The program can also be given in CORVALO_PROGRAM. A screenshot of the whole screen and the
program's output are saved for every failing case, into e2e-screenshots/ beside the program (or
--screenshots DIR); the run names the folder at its end. Needs Xvfb, openbox, xdotool, xwininfo,
xprop, xrdb, import and convert; without any X server it skips with one message. The dark-theme
case also needs Qt's GTK platform theme and Adwaita-dark, the Wayland case weston, the
accessibility case dbus-daemon, at-spi2-core and the AT-SPI bindings for Debian's python3
(gir1.2-atspi-2.0, python3-gi); a case whose tools are missing is reported as skipped.
"""

import argparse
import concurrent.futures
import configparser
import dataclasses
import json
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[2]
TWIPS_PER_PIXEL = 15  # at 96 dpi
MAIN_TITLE = "Corvalo"
SAVED_MACHINE = CHECKOUT / "tests" / "fixtures" / "proc" / "multi"  # a /proc tree

# The main window's buttons, laid out from its outer size in twips: left edge this far from the
# outer right edge, top 800 above the outer bottom edge, all 1095 × 255, in client coordinates.
BUTTON_FROM_RIGHT = {"Settings": 3705, "Help": 2505, "Close": 1305}
BUTTON_FROM_BOTTOM = 800
BUTTON_SIZE = (1095, 255)
BUTTON_FOR_WINDOW = {"Settings": "Settings", "Corvalo Help": "Help"}

# Points inside windows, in twips of the client area.
CPU_SHOW_BOX = (240 + 105, 360 + 127)
ON_TOP_BOX = (2160 + 105, 2640 + 127)  # the settings window's "Always on Top" tick  # the tick of the first "Show" box of the settings window
HELP_PAGE = (120, 120, 5655, 4335)  # the help page's viewport: left, top, width, height
HELP_DOWN_ARROW = (5760 + 127, 120 + 4335 - 120)  # the lowest arrow of the page's scroll bar


# The X11 window managers the window cases run under, one of each family: the command that
# starts one on the case's display ({dir} is the case's folder).
MANAGERS = {
    "openbox": ["openbox"],
    # xfwm4 reads its settings from xfconfd, which it reaches on a session bus of its own.
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
    "marco": ["marco", "--no-composite", "--sm-disable", "--replace"],
    "i3": ["i3", "-c", "{dir}/i3.conf"],
    "metacity": ["metacity", "--replace"],
    "fluxbox": ["fluxbox"],
    # KDE's, without its compositor: Xvfb has no GPU, and a window drawn by llvmpipe shows late.
    "kwin_x11": ["dbus-run-session", "--", "kwin_x11", "--replace"],
    "icewm": ["icewm"],
    "fvwm": ["fvwm"],
}
# What a window manager needs in its environment besides the case's.
MANAGER_ENV = {"kwin_x11": {"KWIN_COMPOSE": "N"}}
# Seconds a window manager goes on starting after it has claimed the screen. kwin_x11 5.27 at
# times crashed (signal 11, after a BadWindow) when the program started in that time, and its
# restarted self never mapped the main window.
MANAGER_SETTLE = {"kwin_x11": 1.5}
# i3 with no bar and no first-run wizard: the screen is the windows' alone.
I3_CONFIG = "font pango:monospace 8\nfor_window [window_type=utility] floating enable\n"


class Failure(Exception):
    """What the user would see go wrong."""


class Skip(Exception):
    """What this machine lacks for a case; the case is reported as skipped, not failed."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def px(twips):
    return round(twips / TWIPS_PER_PIXEL)


def wait_until(what, probe, timeout=10.0, interval=0.05):
    """Returns the first true value of probe(); fails naming `what` when none comes in time."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting after {timeout:g} s: {what}")
        time.sleep(interval)


def stop(process, sig=signal.SIGTERM):
    if process and process.poll() is None:
        process.send_signal(sig)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def stop_left_in(runtime):
    """Ends what a case's session bus started and left running: a bus launcher outlives the
    bus it was started from, and each case would leave its own behind."""
    marker = f"XDG_RUNTIME_DIR={runtime}".encode() + b"\0"
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if marker in (entry / "environ").read_bytes():
                os.kill(int(entry.name), signal.SIGTERM)
        except (OSError, ValueError):
            pass  # gone already, or not ours to look at


@dataclasses.dataclass(frozen=True)
class Window:
    id: int
    title: str
    client: tuple  # x, y, width, height in screen pixels
    frame: tuple  # left, right, top, bottom: what the window manager adds around the client
    kind: tuple  # _NET_WM_WINDOW_TYPE without its prefix, e.g. ("DIALOG",)
    mapped: bool

    @property
    def splash(self):
        return "SPLASH" in self.kind or not self.title

    @property
    def outer(self):
        x, y, w, h = self.client
        left, right, top, bottom = self.frame
        return (x - left, y - top, w + left + right, h + top + bottom)

    def at_scaled(self, button, scale):
        """The middle of a main window's button at a scale factor, in screen pixels."""
        width, height = (v * TWIPS_PER_PIXEL / scale for v in self.outer[2:])
        x = width - BUTTON_FROM_RIGHT[button] + BUTTON_SIZE[0] / 2
        y = height - BUTTON_FROM_BOTTOM + BUTTON_SIZE[1] / 2
        left, top = self.client[:2]
        return (left + round(x * scale / TWIPS_PER_PIXEL), top + round(y * scale / TWIPS_PER_PIXEL))

    def at(self, twips):
        """Screen pixel of a point given in twips of the client area."""
        return (self.client[0] + px(twips[0]), self.client[1] + px(twips[1]))


@dataclasses.dataclass
class Image:
    width: int
    height: int
    pixels: bytes  # RGB rows

    def row(self, y):
        return self.pixels[y * self.width * 3 : (y + 1) * self.width * 3]

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at : at + 3])


def vertical_shift(before, after, largest=80):
    """How many pixel rows the content of `before` moved up to give `after`, or None."""
    for shift in range(1, min(largest, before.height // 2)):
        rows = before.height - shift
        same = sum(before.row(y + shift) == after.row(y) for y in range(rows))
        if same >= 0.95 * rows:
            return shift
    return None


class Session:
    """One case's X server, window manager, program and settings folder."""

    def __init__(self, case, options):
        self.case = case
        self.program = options.program
        self.dir = Path(tempfile.mkdtemp(prefix=f"{case.name}-", dir=options.workdir))
        self.config = self.dir / "config"
        self.settings_file = self.config / "Corvalo" / "Corvalo.conf"
        # Short, as a runtime folder is: a local socket's path must fit in 107 bytes.
        runtime = Path(tempfile.mkdtemp(prefix="run-", dir=options.workdir))
        self.runtime = runtime
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.dir),
            "LC_ALL": "C.UTF-8",
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_CACHE_HOME": str(options.workdir / "cache"),
            "XDG_RUNTIME_DIR": str(runtime),
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.xvfb = self.wm = self.process = None
        self.logs = []

    # --- start and stop -------------------------------------------------------------------

    def start_display(self):
        width, height = self.case.screen
        self.xvfb, number = start_xvfb(width, height, self.log("xvfb"), self.case.dpi)
        self.env["DISPLAY"] = f":{number}"
        if self.case.xft_dpi:
            if not shutil.which("xrdb"):
                raise Skip("xrdb is not installed (x11-xserver-utils)")
            # As a desktop sets it for its programs, before any of them starts.
            done = subprocess.run(
                ["xrdb", "-merge"], input=f"Xft.dpi: {self.case.xft_dpi}\n", env=self.env,
                capture_output=True, text=True, timeout=20,
            )
            check(done.returncode == 0, f"xrdb -merge failed: {done.stderr.strip()}")
        if self.case.wm:
            self.start_manager(self.case.manager)

    def start_manager(self, name):
        command = MANAGERS[name]
        programs = [command[0]] + ([command[2]] if command[0] == "dbus-run-session" else [])
        if not all(shutil.which(program) for program in programs):
            raise Failure(f"{name} is not installed (scripts/install-deps.sh --test)")
        command = [part.replace("{dir}", str(self.dir)) for part in MANAGERS[name]]
        if name == "i3":
            (self.dir / "i3.conf").write_text(I3_CONFIG)
        self.wm = subprocess.Popen(
            command, env=dict(self.env, **MANAGER_ENV.get(name, {})), stdout=self.log(name),
            stderr=subprocess.STDOUT,
        )
        wait_until(
            f"{name} to manage the screen",
            lambda: "not found" not in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
        )
        time.sleep(MANAGER_SETTLE.get(name, 0))

    def start(self, extra_env=None, address_space=None):
        check(self.process is None or self.process.poll() is not None, "program already running")
        env = dict(self.env, **(extra_env or {}))
        limit = ["prlimit", f"--as={address_space}", "--"] if address_space else []
        self.process = subprocess.Popen(
            limit + [str(self.program)], env=env, stdout=self.log("corvalo"),
            stderr=subprocess.STDOUT,
        )

    def close(self):
        stop(self.process, signal.SIGKILL)
        stop(self.wm)
        stop(self.xvfb)
        stop_left_in(self.runtime)
        for log in self.logs:
            log.close()

    def log(self, name):
        log = open(self.dir / f"{name}.log", "ab")
        self.logs.append(log)
        return log

    def expect_exit(self, status, after):
        try:
            code = self.process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running 10 s {after}") from None
        check(code == status, f"the program ended with status {code} {after}, not {status}")

    def running(self):
        return self.process.poll() is None

    # --- settings file ----------------------------------------------------------------------

    def seed(self, values):
        self.settings_file.parent.mkdir(parents=True, exist_ok=True)
        with open(self.settings_file, "w") as out:
            for section, keys in values.items():
                out.write(f"[{section}]\n")
                out.writelines(f"{key}={value}\n" for key, value in keys.items())

    def stored(self):
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        if self.settings_file.exists():
            parser.read(self.settings_file)
        return parser

    def placement(self, section):
        """Stored Left, Top, Width, Height in twips; None for a key not written."""
        stored = self.stored()
        return tuple(
            float(stored[section][key]) if stored.has_option(section, key) else None
            for key in ("Left", "Top", "Width", "Height")
        )

    # --- the X server ---------------------------------------------------------------------

    def x(self, *command, check_status=False):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=20)
        if check_status and done.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {done.stderr.strip()}")
        return done.stdout

    def props(self, wid, *names):
        """The named properties of a window that it has, each as the text after its '='."""
        found, name = {}, None
        for line in self.x("xprop", "-id", str(wid), *names).splitlines():
            match = re.match(r"(\w+)(?:\([\w ]+\))?(?: = |:)(.*)", line)
            if match and not line[0].isspace():
                name = match.group(1)
                if "not found" not in line and "no such atom" not in line:
                    found[name] = match.group(2).strip()
            elif name in found:
                found[name] += "\n" + line.strip()
        return found

    def window(self, wid, mapped=True):
        """The window as it is now; None once it is gone, or unmapped when `mapped` is asked."""
        info = self.x("xwininfo", "-id", str(wid))
        numbers = [
            re.search(rf"{label}:\s+(-?\d+)", info)
            for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        ]
        if not all(numbers) or (mapped and "IsViewable" not in info):
            return None
        p = self.props(wid, "WM_NAME", "_NET_WM_NAME", "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE")
        title = p.get("WM_NAME", p.get("_NET_WM_NAME", '""')).strip('"')
        extents = re.findall(r"-?\d+", p.get("_NET_FRAME_EXTENTS", ""))
        if extents and len(extents) != 4:
            return None  # read while the window was being destroyed: it is gone
        frame = tuple(int(v) for v in extents) if extents else self.parent_frame(wid)
        if frame is None:
            return None
        kind = tuple(re.findall(r"_NET_WM_WINDOW_TYPE_(\w+)", p.get("_NET_WM_WINDOW_TYPE", "")))
        client = tuple(int(m.group(1)) for m in numbers)
        return Window(wid, title, client, frame, kind, "IsViewable" in info)

    def parent_frame(self, wid):
        """left, right, top, bottom of the frame window a window manager that sets no
        _NET_FRAME_EXTENTS (i3) has put the window into; none when it is the root's child."""
        tree = self.x("xwininfo", "-tree", "-id", str(wid))
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
        if not parent or "(the root window)" in tree.split("Parent window id:")[1].splitlines()[0]:
            return (0, 0, 0, 0)
        geometry = self.x("xwininfo", "-id", parent.group(1))
        own = self.x("xwininfo", "-id", str(wid))
        labels = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        found = [re.search(rf"{label}:\s+(-?\d+)", info) for info in (geometry, own)
                 for label in labels]
        if not all(found):
            return None  # gone while it was read
        px_, py_, pw, ph, cx, cy, cw, ch = (int(m.group(1)) for m in found)
        return (cx - px_, px_ + pw - cx - cw, cy - py_, py_ + ph - cy - ch)

    def windows(self, mapped=True):
        """The program's top-level windows, by default only those on the screen. While a window
        is being destroyed, xdotool's search may miss others: wait for what should be there."""
        search = ["xdotool", "search"] + (["--onlyvisible"] if mapped else [])
        ids = self.x(*search, "--class", "^Corvalo$").split()
        return [w for w in (self.window(int(i), mapped) for i in ids) if w]

    def find(self, title):
        found = [w for w in self.windows() if w.title == title and not w.splash]
        return found[0] if found else None

    def main_window(self, windows=None):
        # A message box shares the main window's title; the main window is the larger one.
        windows = self.windows() if windows is None else windows
        titled = [w for w in windows if w.title == MAIN_TITLE and not w.splash]
        return max(titled, key=lambda w: w.client[2] * w.client[3], default=None)

    def settle(self, window):
        """The window once its frame and geometry have stopped changing."""
        history = [window]

        def steady():
            now = self.window(window.id)
            check(now is not None, f'the window "{window.title}" vanished')
            history.append(now)
            return now if history[-3:] == [now] * 3 else None

        return wait_until(f'the window "{window.title}" to keep still', steady, 5, 0.15)

    def wait_started(self):
        """The main window, shown and settled, once the splash window has gone."""

        def shown():
            check(self.running(), f"the program ended with status {self.process.returncode}")
            windows = self.windows()
            main = self.main_window(windows)
            return main if main and not any(w.splash for w in windows) else None

        try:
            main = wait_until("the main window, with the splash window gone", shown)
        except Failure as failure:
            raise Failure(f"{failure}; the program's windows: {self.describe()}") from None
        return self.settle(main)

    def describe(self):
        """Every window of the program, mapped or not, for a failure message."""
        found = [
            f'"{w.title}" {w.outer} {"mapped" if w.mapped else "unmapped"}'
            for w in self.windows(mapped=False)
        ]
        return "; ".join(found) or "none"

    def active(self):
        match = re.search(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(match.group(0), 16) if match else None

    def stacking(self):
        """Managed windows from bottom to top."""
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]

    def click(self, point, button=1):
        self.x("xdotool", "mousemove", *map(str, point), "click", str(button))

    def key(self, name):
        self.x("xdotool", "key", name, check_status=True)

    def click_button(self, main, name):
        width, height = (v * TWIPS_PER_PIXEL for v in main.outer[2:])
        left = width - BUTTON_FROM_RIGHT[name] + BUTTON_SIZE[0] / 2
        top = height - BUTTON_FROM_BOTTOM + BUTTON_SIZE[1] / 2
        self.click(main.at((left, top)))

    def open_window(self, main, title):
        """Opens the settings or help window with its button on the main window."""
        self.click_button(main, BUTTON_FOR_WINDOW[title])
        return self.settle(wait_until(f'the window "{title}"', lambda: self.find(title)))

    def focus(self, window):
        """Waits for the window to take the keyboard focus, asking for it if it does not."""
        try:
            wait_until("focus", lambda: self.active() == window.id, 2)
        except Failure:
            self.x("xdotool", "windowactivate", str(window.id))
            wait_until(f'"{window.title}" to take the focus', lambda: self.active() == window.id, 5)

    def grab(self, x, y, width, height):
        data = subprocess.run(
            ["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
             "ppm:-"],
            env=self.env, capture_output=True, timeout=20, check=True,
        ).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        check(match is not None, "import gave no picture")
        w, h = int(match.group(1)), int(match.group(2))
        return Image(w, h, data[match.end() : match.end() + w * h * 3])

    def changed(self, area, before):
        """The picture of the area when it differs from `before`, else None."""
        now = self.grab(*area)
        return now if now != before else None

    def steady_grab(self, area):
        """The picture of the area once two grabs in a row agree."""
        last = [self.grab(*area)]

        def same():
            now = self.grab(*area)
            steady, last[0] = now == last[0], now
            return now if steady else None

        return wait_until("the picture to keep still", same, 5, 0.1)

    def screenshot(self, path):
        self.x("import", "-window", "root", str(path))


def start_xvfb(width, height, log, dpi=96):
    """Starts Xvfb on a free display; returns the process and the display number."""
    read_end, write_end = os.pipe()
    try:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT,
        )
    finally:
        os.close(write_end)
    number = b""
    try:
        while not number.endswith(b"\n"):
            if not select.select([read_end], [], [], 10)[0]:
                break
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read_end)
    if not number.strip().isdigit():
        stop(xvfb)
        raise Failure("Xvfb did not start")
    return xvfb, int(number)


# --- the cases --------------------------------------------------------------------------------


def same_placement(stored, outer):
    """Whether stored twips describe the outer frame in pixels, within a pixel."""
    return None not in stored and all(
        abs(twips - pixels * TWIPS_PER_PIXEL) <= TWIPS_PER_PIXEL
        for twips, pixels in zip(stored, outer)
    )


def restarts(s, rate):
    s.seed({"Graph": {"RefreshRate": rate}})
    seen, stored = [], []
    for _ in range(5):
        s.start()
        main = s.wait_started()
        seen.append(main.outer)
        s.click_button(main, "Close")
        try:
            s.expect_exit(0, "after a click on Close")
        except Failure as failure:
            raise Failure(f"{failure}; outer frames (x, y, width, height px): {seen}") from None
        stored.append(s.placement("Form"))
    check(len(set(seen)) == 1, f"the outer frame (x, y, width, height px) moved: {seen}")
    check(len(set(stored)) == 1, f"the stored [Form] Left, Top, Width, Height differ: {stored}")
    check(
        same_placement(stored[0], seen[0]),
        f"stored [Form] {stored[0]} twips is not the outer frame {seen[0]} px",
    )


def tiny_stored_size(s):
    s.seed({"Form": {"Height": 12, "Width": 12}})
    s.start()
    outer = s.wait_started().outer
    # The smallest outer size for which the main window lays out its plot: 1275 × 1000 twips.
    check(
        outer[2] >= px(1275) and outer[3] >= px(1000),
        f"the main window's outer frame is {outer[2]} × {outer[3]} px",
    )


def cpu_reading_fails(s):
    proc = s.dir / "proc"
    shutil.copytree(SAVED_MACHINE, proc)
    (proc / "stat").write_text("this is not a processor statistics file\n")
    s.start({"CORVALO_PROC_ROOT": str(proc)})

    def box_and_main():
        windows = s.windows()
        main = s.main_window(windows)
        boxes = [w for w in windows if w.title == MAIN_TITLE and main and w.id != main.id]
        return (boxes[0], main) if boxes else None

    box, main = wait_until('the message box "Error while retrieving CPU usage"', box_and_main)
    order = s.stacking()
    check(
        box.id in order and main.id in order and order.index(box.id) > order.index(main.id),
        f"the message box {box.id:#x} is not above the main window {main.id:#x}; "
        f"stacking from the bottom: {[hex(w) for w in order]}",
    )
    wait_until("the message box to take the keyboard focus", lambda: s.active() == box.id, 5)
    s.key("Return")
    wait_until("Return to close the message box", lambda: s.window(box.id) is None, 5)
    time.sleep(1)  # a crash after the box closes would show by now
    check(s.running(), f"the program ended with status {s.process.returncode}")
    check(s.window(main.id) is not None, "the main window is gone")


def signal_saves(s, sig):
    s.start()
    main = s.wait_started()
    settings = s.open_window(main, "Settings")
    box = settings.at(CPU_SHOW_BOX)
    area = (box[0] - 8, box[1] - 8, 16, 16)
    ticked = s.grab(*area)
    s.click(box)
    wait_until('the first "Show" box to clear', lambda: s.changed(area, ticked), 5)
    s.process.send_signal(sig)
    s.expect_exit(0, f"after {sig.name}")
    stored = s.stored()
    check(
        stored.get("Graph", "Enable1", fallback=None) == "0",
        f"[Graph] Enable1 is {stored.get('Graph', 'Enable1', fallback='not written')}, not 0",
    )
    for section, window in (("Form", main), ("Settings", settings)):
        check(
            same_placement(s.placement(section), window.outer),
            f"stored [{section}] {s.placement(section)} twips is not the outer frame "
            f"{window.outer} px",
        )


HELP_STEPS = {"wheel": "one wheel step", "arrow": "one click on the down arrow"}


def help_page_moves(s, how):
    s.start()
    help_window = s.open_window(s.wait_started(), "Corvalo Help")
    left, top, width, height = HELP_PAGE
    x, y = help_window.at((left, top))
    area = (x + 3, y + 3, px(width) - 6, px(height) - 6)
    before = s.grab(*area)
    if how == "wheel":
        s.click(help_window.at((left + width / 2, top + height / 2)), button=5)
    else:
        s.click(help_window.at(HELP_DOWN_ARROW))
    try:
        wait_until("the page to move", lambda: s.changed(area, before), 5)
    except Failure:
        raise Failure(f"the help page did not move on {HELP_STEPS[how]}") from None
    shift = vertical_shift(before, s.steady_grab(area))
    check(shift and shift >= 3, f"the help page moved by {shift} px on {HELP_STEPS[how]}")


def escape_closes(s, title):
    s.start()
    main = s.wait_started()
    window = s.open_window(main, title)
    s.focus(window)
    s.key("Escape")
    wait_until(f'Escape to close "{title}"', lambda: s.window(window.id) is None, 5)
    check(s.running(), f"the program ended with status {s.process.returncode} on Escape")
    check(s.window(main.id), "Escape closed the main window too")


def first_size(s, title, twips):
    # The settings window is as wide as the longest figures any machine gives need, on a small
    # machine as on one with the 128 TiB address space of x86-64.
    proc = s.dir / "proc"
    shutil.copytree(SAVED_MACHINE, proc)
    (proc / "meminfo").write_text("MemTotal: 2097152 kB\nMemAvailable: 1048576 kB\n")
    s.start({"CORVALO_PROC_ROOT": str(proc)}, address_space=4 << 30)
    outer = s.open_window(s.wait_started(), title).outer
    want = tuple(px(v) for v in twips)
    check(
        all(abs(a - b) <= 1 for a, b in zip(outer[2:], want)),
        f'"{title}" opened with an outer size of {outer[2]} × {outer[3]} px, '
        f"not {want[0]} × {want[1]}",
    )


def no_minimise_or_maximise(s, title):
    # What the window manager offers once it has mapped the window, not what was asked of it.
    # openbox 3.6 offers minimise on every window but menus and tool bars; what it must not do
    # is take the main window down with the tool window, as it does for a transient one.
    s.start()
    main = s.wait_started()
    window = s.open_window(main, title)
    p = s.props(window.id, "_NET_WM_ALLOWED_ACTIONS", "WM_TRANSIENT_FOR")
    actions = p.get("_NET_WM_ALLOWED_ACTIONS", "")
    offered = re.findall(r"_NET_WM_ACTION_(MAXIMIZE_\w+|FULLSCREEN|RESIZE)", actions)
    check(not offered, f'the window manager offers {", ".join(offered)} on "{title}"')
    check(window.kind == ("UTILITY",), f'"{title}" has the window type {window.kind}')
    check("WM_TRANSIENT_FOR" not in p, f'"{title}" is transient: {p.get("WM_TRANSIENT_FOR")}')
    s.x("xdotool", "windowminimize", str(window.id), check_status=True)
    wait_until(f'"{title}" to be iconified', lambda: s.window(window.id) is None, 5)
    time.sleep(0.5)  # a main window taken down with it goes in the same step
    check(s.window(main.id) is not None, f'iconifying "{title}" iconified the main window too')
    return f"openbox offers: {actions}"


def on_small_screen(s, title):
    # The main window's outer frame ends 10 px from the right and bottom edges of 640 × 480.
    s.seed({"Form": {"Left": 9600 - 6345 - 150, "Top": 7200 - 3075 - 150}})
    s.start()
    outer = s.open_window(s.wait_started(), title).outer
    x, y, w, h = outer
    width, height = s.case.screen
    check(
        x >= 0 and y >= 0 and x + w <= width and y + h <= height,
        f'"{title}" lies at {outer} (x, y, width, height px), off the {width} × {height} screen',
    )


def wm_state(s, wid):
    """The window manager's answer on a window's state: Normal, Iconic or Withdrawn."""
    match = re.search(r"window state: (\w+)", s.x("xprop", "-id", str(wid), "WM_STATE"))
    return match.group(1) if match else "Withdrawn"


def minimised_comes_back(s, title, how):
    s.start()
    main = s.wait_started()
    window = s.open_window(main, title)
    s.x("xdotool", "windowminimize", str(window.id), check_status=True)
    wait_until(f'"{title}" to be iconified', lambda: wm_state(s, window.id) == "Iconic", 5)
    if how == "F1":
        s.focus(main)
        s.key("F1")
    else:
        s.click_button(main, BUTTON_FOR_WINDOW[title])
    try:
        wait_until(f'"{title}" mapped and Normal again',
                   lambda: s.window(window.id) and wm_state(s, window.id) == "Normal", 5)
    except Failure:
        raise Failure(f'"{title}" stays {wm_state(s, window.id)} after {how}') from None
    wait_until(f'"{title}" to take the focus', lambda: s.active() == window.id, 5)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def never_under_main(s, title, left, top, env=None):
    """The tool window, opened beside a main window placed at (left, top) px, is not covered by
    it: where the screen leaves it no room beside, the window manager stacks it above."""
    scale = float((env or {}).get("QT_SCALE_FACTOR", 1))
    s.seed({"Form": {"Left": round(left * TWIPS_PER_PIXEL / scale),
                     "Top": round(top * TWIPS_PER_PIXEL / scale)}})
    s.start(env)
    main = s.wait_started()
    if scale != 1:  # the buttons lie at the scaled places
        s.click(main.at_scaled(BUTTON_FOR_WINDOW[title], scale))
        window = s.settle(wait_until(f'the window "{title}"', lambda: s.find(title)))
    else:
        window = s.open_window(main, title)
    main = s.settle(main)
    if overlap(window.outer, main.outer):
        order = s.stacking()
        check(order.index(window.id) > order.index(main.id),
              f'"{title}" {window.outer} lies under the main window {main.outer}; stacking '
              f"from the bottom: {[hex(w) for w in order]}")
        return "overlaps the main window, stacked above it"
    return "beside the main window"


def escape_gives_focus_back(s, title):
    s.start()
    main = s.wait_started()
    escape_and_main_takes_focus(s, main, title)


def escape_and_main_takes_focus(s, main, title, other=None):
    """Opens the tool window, closes it with Escape and waits for the window manager to make
    the main window the active one."""
    window = s.open_window(main, title)
    s.focus(window)
    s.key("Escape")
    wait_until(f'Escape to close "{title}"', lambda: s.window(window.id) is None, 5)
    try:
        wait_until("the main window to take the focus", lambda: s.active() == main.id, 5)
    except Failure:
        beside = f" (the other program's is {other:#x})" if other else ""
        raise Failure(f"the window manager's active window is {s.active()}, not the main "
                      f"window {main.id:#x}{beside}") from None


def another_program_made_active(s):
    """Opens another program's window and makes it the active one, as the user would with a
    click on it; returns its id. marco and metacity take no request from xdotool for it."""
    if not shutil.which("xmessage"):
        raise Skip("xmessage is not installed (x11-utils)")
    # openbox, just started, at times never maps a window that comes in its first moments.
    for attempt in range(2):
        other = subprocess.Popen(
            ["xmessage", "-name", "corvalo-e2e-other", "-geometry", "+0+0", "another program"],
            env=s.env, stdout=s.log("xmessage"), stderr=subprocess.STDOUT,
        )
        try:
            found = wait_until("the other program's window", lambda: s.x(
                "xdotool", "search", "--onlyvisible", "--classname", "^corvalo-e2e-other$"
            ).split(), 5)
            break
        except Failure:
            stop(other)
            if attempt:
                raise
    wid = int(found[0])
    s.x("xdotool", "mousemove", "--window", str(wid), "8", "8", "click", "1")
    try:
        wait_until("the other program's window to be active", lambda: s.active() == wid, 2)
    except Failure:
        s.x("xdotool", "windowactivate", str(wid))
        wait_until("the other program's window to be active", lambda: s.active() == wid, 5)
    return other, wid


def escape_beside_another_program(s, title):
    # The main window stays on top of another program's active window. A window manager that
    # hands the focus to the topmost window left as the settings or help window goes gives it
    # to the other program, or to none; the user came from the main window.
    s.seed({"Form": {"OnTop": 1}})
    other, wid = another_program_made_active(s)
    try:
        s.start()
        main = s.wait_started()
        s.click(main.at((300, 300)))  # on the plot, as the user goes to the program
        wait_until("the main window to take the focus", lambda: s.active() == main.id, 5)
        escape_and_main_takes_focus(s, main, title, other=wid)
        time.sleep(0.3)  # a focus taken back by the window manager would be gone by now
        check(s.active() == main.id, f"the window manager took the focus from the main "
              f"window again, to {s.active()}")
        s.key("F1")
        wait_until('F1 on the main window to open "Corvalo Help"', lambda: s.find("Corvalo Help"))
    finally:
        stop(other)


def keeps_the_gap(s, title):
    """The tool window lies 50 twips (3 px) from the main window's frame, by the frames the
    window manager has given both, on the side the rule gives it."""
    s.start()
    main = s.wait_started()
    window = s.open_window(main, title)
    main = s.settle(main)
    mx, my, mw, mh = main.outer
    x, y, w, h = window.outer
    gap = x - (mx + mw) if title == "Settings" else y - (my + mh)
    check(gap in (3, 4), f'"{title}" {window.outer} lies {gap} px from the main window '
          f"{main.outer}, not 3 (50 twips); frames {window.frame} and {main.frame}")
    return f"frames {main.frame} and {window.frame}"


def splash_has_no_caption(s):
    s.start()

    def splash():
        ids = s.x("xdotool", "search", "--class", "^Corvalo$").split()
        for wid in ids:
            p = s.props(wid, "_NET_WM_WINDOW_TYPE", "_NET_WM_NAME", "WM_NAME")
            if "SPLASH" in p.get("_NET_WM_WINDOW_TYPE", ""):
                return p
        return None

    p = wait_until("the splash window", splash, 10, 0.02)
    names = [p.get(name, "") for name in ("_NET_WM_NAME", "WM_NAME")]
    check(all(n in ("", '""') for n in names), f"the splash window is captioned {names}")


def destroyed_main_window_ends(s):
    s.start()
    main = s.wait_started()
    s.x("xdotool", "windowclose", str(main.id))
    s.expect_exit(0, "after another client destroyed the main window")
    check(s.placement("Form")[2] is not None, "ending so wrote no [Form] placement")


def colour_dialog_gives_focus_back(s, how):
    s.start()
    settings = s.open_window(s.wait_started(), "Settings")
    s.focus(settings)
    s.key("Tab")  # to the CPU swatch
    s.key("space")
    dialog = wait_until(f'"{COLOUR_DIALOG_TITLE}"', lambda: s.find(COLOUR_DIALOG_TITLE))
    s.focus(dialog)
    s.key(how)
    wait_until("the colour dialog to close", lambda: s.window(dialog.id) is None, 5)
    try:
        wait_until("the settings window to take the focus", lambda: s.active() == settings.id, 5)
    except Failure:
        raise Failure(f"after {how} on the colour dialog the window manager's active window is "
                      f"{s.active()}, not the settings window {settings.id:#x}") from None
    # The user goes on where they were: the next Escape closes the settings window.
    s.key("Escape")
    wait_until("Escape to close the settings window", lambda: s.window(settings.id) is None, 5)


def tiled_layout(s):
    # i3 tiles the main window as it maps it: the plot and its names fill the tile.
    s.start()
    main = s.wait_started()
    time.sleep(0.5)
    width, height = main.client[2:]
    check(width > px(8000), f"i3 gave the main window {width} x {height} px, no tile")
    children = children_of(s, main.id)
    check(children and max(w for w, _, _, _ in children) > width // 2,
          f"the main window is {width} x {height} px, its plot and names {children}")


def tile_is_not_stored(s):
    # The tile is i3's answer to the map, not a size the user chose: a later start under a
    # floating window manager gets back the size stored before.
    stored = (1500, 1200, 7200, 3600)
    s.seed({"Form": dict(zip(("Left", "Top", "Width", "Height"), stored))})
    s.start()
    main = s.wait_started()
    check(main.client[2] > px(8000), f"i3 gave the main window {main.client}, no tile")
    s.click_button(main, "Close")
    s.expect_exit(0, "after a click on Close")
    check(s.placement("Form")[2:] == stored[2:],
          f"the tile {main.outer} px became the stored [Form] {s.placement('Form')} twips, "
          f"not {stored}")


def resized_size_is_stored(s):
    # A size the user gives a floating window is theirs: the next start brings it back.
    s.start()
    main = s.wait_started()
    s.x("xdotool", "windowsize", str(main.id), "600", "300", check_status=True)
    main = wait_until("the new size", lambda: (w := s.window(main.id)) and
                      w.client[2:] == (600, 300) and w, 5)
    s.click_button(s.settle(main), "Close")
    s.expect_exit(0, "after a click on Close")
    s.start()
    again = s.wait_started()
    check(all(abs(a - b) <= 1 for a, b in zip(again.client[2:], (600, 300))),
          f"resized to 600 x 300 px, the main window came back at {again.client[2:]}; stored "
          f"[Form] {s.placement('Form')} twips")


def above(s, wid):
    return "_NET_WM_STATE_ABOVE" in s.props(wid, "_NET_WM_STATE").get("_NET_WM_STATE", "")


def overlapping_settings_leave_the_top_with_main(s):
    # The settings window overlaps the main window on 1024 x 768 and is kept above with it;
    # Always on Top cleared, neither stays above other programs.
    s.seed({"Form": {"Left": 4500, "Top": 4200}})
    s.start()
    main = s.wait_started()
    settings = s.open_window(main, "Settings")
    check(overlap(settings.outer, s.settle(main).outer), "the settings window does not overlap")
    wait_until("the window manager to keep both above",
               lambda: above(s, main.id) and above(s, settings.id), 5)
    s.click(settings.at(ON_TOP_BOX))
    try:
        wait_until("both to leave the top layer",
                   lambda: not above(s, main.id) and not above(s, settings.id), 5)
    except Failure:
        raise Failure(f"above: main window {above(s, main.id)}, settings {above(s, settings.id)}"
                      ) from None


def overlapping_settings_stay_a_utility_window(s):
    # Unticking Always on Top takes the overlapping settings window out of the top layer too;
    # it stays a utility window all the while, in the window manager's eyes as well: no full
    # screen, maximise or resize offered (openbox gives a normal window those).
    s.seed({"Form": {"Left": 4500, "Top": 4200}})
    s.start()
    main = s.wait_started()
    settings = s.open_window(main, "Settings")
    wait_until("the window manager to keep the settings window above",
               lambda: above(s, settings.id), 5)
    s.click(settings.at(ON_TOP_BOX))
    wait_until("the settings window to leave the top layer", lambda: not above(s, settings.id), 5)
    time.sleep(0.5)  # the window manager's answer to any later change of kind
    found = s.props(settings.id, "_NET_WM_WINDOW_TYPE", "_NET_WM_ALLOWED_ACTIONS")
    offered = re.findall(r"_NET_WM_ACTION_(FULLSCREEN|MAXIMIZE_\w+|RESIZE)",
                         found.get("_NET_WM_ALLOWED_ACTIONS", ""))
    kind = found.get("_NET_WM_WINDOW_TYPE", "")
    check(kind == "_NET_WM_WINDOW_TYPE_UTILITY" and not offered,
          f"after Always on Top was unticked the settings window is {kind or 'of no type'}, "
          f"offered {', '.join(offered) or 'nothing more'}")
    return f"{kind}; allowed {found.get('_NET_WM_ALLOWED_ACTIONS')}"


def full_screen_undone(s, title):
    # fluxbox makes a fixed-size window full screen on Alt+F11, though it offers no such action.
    s.start()
    window = s.open_window(s.wait_started(), title)
    s.focus(window)
    s.key("alt+F11")
    time.sleep(1)

    def normal_again():
        now = s.window(window.id)
        state = s.props(window.id, "_NET_WM_STATE").get("_NET_WM_STATE", "")
        return now if now and "FULLSCREEN" not in state and now.client[2:] == window.client[2:] else None

    try:
        wait_until(f'"{title}" back to its own size', normal_again, 5)
    except Failure:
        raise Failure(f'"{title}" stays {s.window(window.id)}, state '
                      f'{s.props(window.id, "_NET_WM_STATE")}') from None


def children_of(s, wid):
    """The child windows of a window: (x, y, width, height) relative to it."""
    tree = s.x("xwininfo", "-tree", "-id", str(wid))
    return [tuple(int(v) for v in m.groups())
            for m in re.finditer(r"^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", tree, re.M)]


def dense_restarts_in_place(s):
    # fluxbox sizes its answers from the base size Qt gives at a high DPI; a negative one made
    # it tell the window it was 65534 pixels wide, and the plot was laid out for that.
    for start in range(3):
        s.start()
        main = s.wait_started()
        hints = s.x("xprop", "-id", str(main.id), "WM_NORMAL_HINTS")
        base = re.search(r"base size: (-?\d+) by (-?\d+)", hints)
        check(not base or min(int(v) for v in base.groups()) >= 0,
              f"the main window asks for a base size of {base and base.groups()}")
        time.sleep(1)  # the window manager's answers to the framing arrive by now
        width, height = main.client[2:]
        for w, h, x, y in children_of(s, main.id):
            check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
                  f"start {start + 1}: a child window {w}x{h}+{x}+{y} reaches out of the "
                  f"{width} x {height} main window")
        s.click(s.settle(main).at_scaled("Close", 2))
        s.expect_exit(0, "after a click on Close")


def dark(pixel):
    return sum(pixel) < 3 * 96


def black_box(image):
    """The rectangle (left, top, right, bottom) where the picture is mostly black: on the main
    window, the plot with the label strip beside it. Black type elsewhere is too thin to
    count."""
    black = b"\0\0\0"
    rows = [
        y for y in range(image.height)
        if sum(image.row(y)[i : i + 3] == black for i in range(0, 3 * image.width, 3))
        >= image.width // 2
    ]
    if not rows:
        return None
    columns = [
        x for x in range(image.width)
        if sum(image.pixel(x, y) == (0, 0, 0) for y in rows) >= len(rows) // 2
    ]
    return (min(columns), rows[0], max(columns), rows[-1])


def picture_file(path, ground, scale=1):
    """A picture of the tree as the screen shows it over a ground of one colour, each pixel
    repeated `scale` times each way."""
    data = subprocess.run(
        ["convert", str(path), "-background", "rgb({},{},{})".format(*ground), "-flatten",
         "-scale", f"{100 * scale}%", "-depth", "8", "ppm:-"],
        capture_output=True, timeout=20, check=True,
    ).stdout
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    w, h = int(match.group(1)), int(match.group(2))
    return Image(w, h, data[match.end() : match.end() + w * h * 3])


def ink_box(image, left, top, right, bottom):
    """The smallest rectangle (left, top) .. (right, bottom) round the dark pixels of an area."""
    inked = [
        (x, y) for y in range(top, bottom) for x in range(left, right) if dark(image.pixel(x, y))
    ]
    if not inked:
        return None
    return (min(x for x, _ in inked), min(y for _, y in inked),
            max(x for x, _ in inked), max(y for _, y in inked))


def likeness(image, picture, at):
    """The mean difference of the channels of `picture` and the part of `image` at `at`."""
    total = 0
    for y in range(picture.height):
        a = image.row(at[1] + y)[3 * at[0] : 3 * (at[0] + picture.width)]
        total += sum(abs(p - q) for p, q in zip(a, picture.row(y)))
    return total / (3 * picture.width * picture.height)


def best_likeness(image, picture, area):
    """How closely the picture, laid where its ink meets the ink of `area`, give or take two
    pixels, matches what the screen shows there."""
    shown = ink_box(image, *area)
    drawn = ink_box(picture, 0, 0, picture.width, picture.height)
    if not shown or not drawn:
        return float("inf")
    left, top = shown[0] - drawn[0], shown[1] - drawn[1]
    return min(
        likeness(image, picture, (left + dx, top + dy))
        for dx in range(-2, 3) for dy in range(-2, 3)
        if 0 <= left + dx and left + dx + picture.width <= image.width
        and 0 <= top + dy and top + dy + picture.height <= image.height
    )


def button_outlines(image, below, width):
    """The row of push buttons below row `below`, left to right, each as (left, top, right,
    bottom) of its outline: the first and last rows that hold nothing but runs of grey about
    `width` long (less their rounded corners), one for each button."""
    def runs(y):
        found, start = [], None
        for x in range(image.width + 1):
            grey = x < image.width and sum(image.pixel(x, y)) < 3 * 200
            if grey and start is None:
                start = x
            elif not grey and start is not None:
                found.append((start, x - 1))
                start = None
        return [(a, b) for a, b in found if b - a + 1 >= 8]

    outlined = []
    for y in range(below, image.height):
        found = runs(y)
        if found and all(0.8 * width <= b - a + 1 <= 1.05 * width for a, b in found):
            outlined.append((y, found))
    if len(outlined) < 2:
        return []
    (top, tops), (bottom, _) = outlined[0], outlined[-1]
    return [(left, top, right, bottom) for left, right in tops]


def plot_inside(shot, scale):
    """The plot with its label strip, checked to lie inside the window as at 1x."""
    box = black_box(shot)
    check(box is not None, "no plot to be seen on the main window")
    left, top, right, bottom = box
    check(
        left > 0 and top > 0 and right < shot.width - 1 and bottom < shot.height - 1,
        f"the plot (x {left}..{right}, y {top}..{bottom}) reaches the edge of the "
        f"{shot.width} × {shot.height} px window",
    )
    share = (right - left + 1) / shot.width
    check(0.85 <= share <= 0.97, f"the plot takes {share:.0%} of the window's width")
    return box


def axis_title_drawn_at_2x(shot, plot):
    """The axis title shows the picture drawn at 2x, not the 1x one blown up."""
    # It lies left of the percent figures, below the top one, on the window's ground.
    scale = 2
    area = (0, plot[1] + 16 * scale, 17 * scale, plot[3])
    ground = shot.pixel(0, area[1])
    pictures = CHECKOUT / "src" / "resources" / "pictures"
    drawn = best_likeness(shot, picture_file(pictures / "percent-axis@2x.png", ground), area)
    blown_up = best_likeness(shot, picture_file(pictures / "percent-axis.png", ground, 2), area)
    check(
        drawn < 4 and drawn < blown_up,
        f"the axis title is not the one drawn at 2x: it differs from that by {drawn:.1f}, "
        f"from the 1x one blown up by {blown_up:.1f} (mean of the channels)",
    )


def buttons_inside(shot, plot, scale):
    """Settings, Help and Close below the plot, each whole inside the window."""
    buttons = button_outlines(shot, plot[3] + 1, px(BUTTON_SIZE[0]) * scale)
    check(
        len(buttons) == 3,
        f"below the plot, {len(buttons)} whole buttons can be seen, not Settings, Help and Close",
    )
    for (left, top, right, bottom), name in zip(buttons, ("Settings", "Help", "Close")):
        check(
            abs((bottom - top + 1) - px(BUTTON_SIZE[1]) * scale) <= 2 * scale
            and right < shot.width - 1,
            f'the "{name}" button is cut: x {left}..{right}, y {top}..{bottom} in the '
            f"{shot.width} × {shot.height} px window",
        )
    return buttons


def dense_screen(s, scale, env=None):
    """The main window on a screen of `scale` device pixels to each pixel of the design: laid
    out at that scale, plot and buttons inside the window, the buttons where a user clicks
    them, and at 2x the axis title drawn at 2x."""
    s.start(env)
    main = s.wait_started()
    x, y, width, _ = main.client
    check(405 <= width / scale <= 430, f"the main window is {width} px wide: not at {scale}x")
    shot = s.steady_grab(main.client)
    plot = plot_inside(shot, scale)
    if scale == 2:
        axis_title_drawn_at_2x(shot, plot)
    buttons = buttons_inside(shot, plot, scale)
    # A user clicks a button near its foot: all of it is there to be clicked. Each window is
    # closed again, so that the next click cannot land on it.
    for (left, _, right, bottom), title in zip(buttons, ("Settings", "Corvalo Help")):
        point = (x + (left + right) // 2, y + bottom - 2 * round(scale))
        s.click(point)
        try:
            window = s.settle(wait_until(f'the window "{title}"', lambda: s.find(title), 5))
        except Failure:
            raise Failure(f'a click at {point} near the foot of a button opened no "{title}"')
        s.focus(window)
        s.key("Escape")
        wait_until(f'Escape to close "{title}"', lambda: s.window(window.id) is None, 5)
    return (f"client {main.client[2]} × {main.client[3]} px, frame (left, right, top, bottom) "
            f"{main.frame} px")


# --- the desktop: a dark theme, the keyboard, one copy, Wayland -----------------------------------

GTK3_THEME_PLUGIN = Path("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so")
DARK_GTK_THEME = Path("/usr/share/themes/Adwaita-dark")
# The first figure of the CPU frame ("Processor Type"), in twips of the settings window's client
# area: wide enough for the longest processor name, inside the frame's border.
CPU_FIRST_FIGURE = (240, 1000, 1500, 220)
COLOUR_DIALOG_TITLE = "Select Color"


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def text_contrast(image):
    """Background (the most common colour) and text (the colour that stands out most from it,
    among those of a few pixels at least) of a picture of one line of text, and their contrast."""
    counts = {}
    for i in range(0, len(image.pixels), 3):
        rgb = tuple(image.pixels[i : i + 3])
        counts[rgb] = counts.get(rgb, 0) + 1
    background = max(counts, key=counts.get)
    strokes = [rgb for rgb, n in counts.items() if n >= 3 and rgb != background]
    check(strokes, f"no text in the picture, only {background}")
    text = max(strokes, key=lambda rgb: contrast(rgb, background))
    return background, text, contrast(text, background)


def dark_theme_readouts(s):
    if not GTK3_THEME_PLUGIN.exists() or not DARK_GTK_THEME.exists():
        raise Skip("needs qt6-gtk-platformtheme and gnome-themes-extra (Adwaita-dark)")
    s.start({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"})
    settings = s.open_window(s.wait_started(), "Settings")
    left, top, width, height = CPU_FIRST_FIGURE
    x, y = settings.at((left, top))
    background, text, ratio = text_contrast(s.steady_grab((x, y, px(width), px(height))))
    check(
        ratio > 4.5,
        f"the processor type reads {text} on {background}: contrast {ratio:.2f}:1, not above 4.5:1",
    )
    return f"readout {text} on {background}, contrast {ratio:.2f}:1"


def keyboard_opens_colour_dialog(s):
    s.start()
    settings = s.open_window(s.wait_started(), "Settings")
    s.focus(settings)
    # The first Show box holds the focus as the window opens; the CPU swatch comes next.
    s.key("Tab")
    s.key("space")
    dialog = wait_until(
        f'a window titled "{COLOUR_DIALOG_TITLE}" after Tab and Space',
        lambda: s.find(COLOUR_DIALOG_TITLE),
    )
    s.focus(dialog)
    s.key("Escape")
    wait_until("Escape to close the colour dialog", lambda: s.window(dialog.id) is None, 5)
    check(s.running(), f"the program ended with status {s.process.returncode}")


# ---- keyboard, colour swatches and the settings window's controls ----------------------


def return_opens_settings(s):
    # The Settings button is the first control of the main window: it holds the focus at start.
    s.start()
    main = s.wait_started()
    s.focus(main)
    s.key("Return")
    wait_until(
        'Return on the focused Settings button to open "Settings"', lambda: s.find("Settings")
    )
    check(s.running(), f"the program ended with status {s.process.returncode}")


def f1_opens_help(s):
    s.start()
    main = s.wait_started()
    s.focus(main)
    s.key("F1")
    wait_until('F1 on the main window to open "Corvalo Help"', lambda: s.find("Corvalo Help"))
    check(s.find("Settings") is None, "F1 opened the settings window")


def start_another(s, *arguments):
    return subprocess.Popen(
        [str(s.program), *arguments], env=s.env, stdout=s.log("second"),
        stderr=subprocess.STDOUT,
    )


def second_start_raises_first(s):
    s.start()
    main = s.wait_started()
    s.x("xdotool", "windowminimize", str(main.id), check_status=True)
    wait_until("the main window to be minimised", lambda: s.window(main.id) is None, 5)
    second = start_another(s)
    try:
        code = second.wait(10)
    except subprocess.TimeoutExpired:
        stop(second, signal.SIGKILL)
        raise Failure("the second start was still running 10 s later") from None
    check(code == 0, f"the second start ended with status {code}, not 0")
    wait_until("the first copy's main window to come back", lambda: s.window(main.id), 5)
    wait_until("the first copy's main window to take the focus", lambda: s.active() == main.id, 5)
    check(s.running(), f"the first copy ended with status {s.process.returncode}")
    titled = [w for w in s.windows() if w.title == MAIN_TITLE and not w.splash]
    check(len(titled) == 1, f"{len(titled)} main windows show after the second start")


def killed_copy_does_not_block(s):
    s.start()
    s.wait_started()
    s.process.send_signal(signal.SIGKILL)
    s.process.wait(5)
    left = list(Path(s.env["XDG_RUNTIME_DIR"]).glob("corvalo-*"))
    check(left, "the killed copy left no socket behind; nothing is tested")
    s.start()
    s.wait_started()


def sizes_only_over_five_starts(s, socket, compositor):
    """Over five starts on the compositor at `socket` the store gets the main window's size,
    never a position, and the size holds."""
    env = {"WAYLAND_DISPLAY": socket, "QT_QPA_PLATFORM": "wayland"}
    stored = []
    for _ in range(5):
        s.start(env)
        time.sleep(3)  # no window can be seen from here: give it the splash and its showing
        check(s.running(), f"the program ended with status {s.process.returncode} on {compositor}")
        s.process.send_signal(signal.SIGTERM)
        s.expect_exit(0, f"after SIGTERM on {compositor}")
        form = s.stored()
        stored.append(dict(form["Form"]) if form.has_section("Form") else {})
    sizes = {(keys.get("Width"), keys.get("Height")) for keys in stored}
    placed = [keys for keys in stored if "Left" in keys or "Top" in keys]
    check(len(sizes) == 1 and None not in next(iter(sizes)),
          f"the stored size changed or is missing; [Form] each time: {stored}")
    check(not placed, f"a position was stored on {compositor}; [Form] each time: {stored}")
    return f"[Form] each time: {stored}"


def weston_sizes_only(s):
    if not shutil.which("weston"):
        raise Failure("weston is not installed (scripts/install-deps.sh --test)")
    socket = f"corvalo-e2e-{os.getpid()}-{id(s)}"
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--idle-time=0"],
        env=s.env, stdout=s.log("weston"), stderr=subprocess.STDOUT,
    )
    try:
        runtime = Path(s.env["XDG_RUNTIME_DIR"])
        try:
            wait_until("weston's socket", lambda: (runtime / socket).exists(), 10)
        except Failure:
            raise Failure("weston does not start headless here; see weston.log") from None
        return sizes_only_over_five_starts(s, socket, "weston")
    finally:
        stop(weston)


# --- a stopped X server -----------------------------------------------------------------------


def instance_socket(s):
    sockets = [p for p in Path(s.env["XDG_RUNTIME_DIR"]).glob("corvalo-*") if p.is_socket()]
    check(len(sockets) == 1, f"the program serves {len(sockets)} sockets, not one")
    return sockets[0]


def asks_to_come_forward(path, within):
    """The running copy's answer to the request a second start sends, or None."""
    import socket

    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
        peer.settimeout(within)
        try:
            peer.connect(str(path))
            peer.sendall(b"activate\n")
            return peer.recv(16)
        except OSError:
            return None


def stopped_server_answers(s):
    """With the X server stopped, the program still answers its socket and ends on SIGTERM,
    saving as it does. The stop lasts long enough for the connection to the server to fill."""
    s.seed({"Graph": {"RefreshRate": 10}})
    s.start()
    s.wait_started()
    socket_path = instance_socket(s)
    s.xvfb.send_signal(signal.SIGSTOP)
    try:
        time.sleep(2)
        started = time.monotonic()
        answer = asks_to_come_forward(socket_path, 10)
        answered = time.monotonic() - started
        check(answer == b"ok\n", f"the socket answered {answer!r} with the X server stopped")
        s.process.send_signal(signal.SIGTERM)
        started = time.monotonic()
        try:
            code = s.process.wait(8)
        except subprocess.TimeoutExpired:
            raise Failure("the program was still running 8 s after SIGTERM, X server stopped")
        ended = time.monotonic() - started
    finally:
        s.xvfb.send_signal(signal.SIGCONT)
    check(code == 0, f"the program ended with status {code} after SIGTERM, not 0")
    check(s.placement("Form")[0] is not None, "SIGTERM with the X server stopped saved nothing")
    return f"socket answered in {answered:.2f} s, SIGTERM took {ended:.2f} s"


def drawn_after_a_stop(s):
    """Frames that a stopped server could not take reach the screen once it runs again: a
    burst of readings that came during the stop shows, passes, and leaves the plot as Qt's
    own repaint of the window draws it."""
    proc = s.dir / "proc"
    shutil.copytree(SAVED_MACHINE, proc)
    s.seed({"Graph": {"RefreshRate": 10}})
    s.start({"CORVALO_PROC_ROOT": str(proc)})
    main = s.wait_started()
    width, height = (v * TWIPS_PER_PIXEL for v in main.outer[2:])
    left, top = main.at((480 + 60, 70 + 60))
    area = (left, top, px(width - 1275 - 120), px(height - 1000 - 120))
    before = s.steady_grab(area)
    s.xvfb.send_signal(signal.SIGSTOP)
    try:
        time.sleep(0.5)
        stat = proc / "stat"
        busier = []
        for line in stat.read_text().splitlines():
            fields = line.split()
            if fields and fields[0].startswith("cpu"):
                fields[1] = str(int(fields[1]) + 5000)  # user time: one reading of a busy machine
            busier.append(" ".join(fields))
        stat.write_text("\n".join(busier) + "\n")
        time.sleep(2)
    finally:
        s.xvfb.send_signal(signal.SIGCONT)
    wait_until("the burst to reach the plot", lambda: s.changed(area, before), 10)
    last = [s.grab(*area)]

    def passed():
        now = s.grab(*area)
        steady, last[0] = now == last[0], now
        return now if steady else None

    after = wait_until("the burst to pass through the plot", passed, 20, 0.5)
    s.x("xdotool", "windowminimize", str(main.id), check_status=True)
    wait_until("the main window to be minimised", lambda: s.window(main.id) is None, 5)
    s.x("xdotool", "windowactivate", str(main.id))
    wait_until("the main window to come back", lambda: s.window(main.id), 5)
    repainted = s.steady_grab(area)
    check(after == repainted, "the plot after the stop differs from Qt's repaint of it")


# Headless Wayland compositors besides weston, each started on a socket of the case's own.
COMPOSITORS = {
    "mutter": ["dbus-run-session", "--", "mutter", "--headless", "--wayland", "--no-x11",
               "--wayland-display={socket}", "--virtual-monitor", "1280x1024"],
}


def compositor_sizes_only(s, compositor):
    """Over five starts on the compositor the store gets the main window's size, never a
    position, and the size holds: the client area keeps its design size whatever the
    decoration."""
    command = COMPOSITORS[compositor]
    if not shutil.which(command[2] if command[0] == "dbus-run-session" else command[0]):
        raise Failure(f"{compositor} is not installed (scripts/install-deps.sh --test)")
    socket = f"corvalo-e2e-{os.getpid()}-{id(s)}"
    env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
    server = subprocess.Popen(
        [part.replace("{socket}", socket) for part in command], env=env,
        stdout=s.log(compositor), stderr=subprocess.STDOUT, start_new_session=True,
    )
    try:
        runtime = Path(s.env["XDG_RUNTIME_DIR"])
        try:
            wait_until(f"{compositor}'s socket", lambda: (runtime / socket).exists(), 15)
        except Failure:
            raise Failure(f"{compositor} does not start headless here; see {compositor}.log"
                          ) from None
        return sizes_only_over_five_starts(s, socket, compositor)
    finally:
        try:
            os.killpg(server.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        stop(server)


# --- kwin_wayland ------------------------------------------------------------------------------

# The design's client areas, twips: the outer size less the room its frame leaves. The settings
# window widens to fit its readouts' figures.
DESIGN_CLIENTS = {MAIN_TITLE: (6225, 2565), "Settings": (6225, 3015), "Corvalo Help": (6120, 4665)}
MAIN_FRAME_ROOM = (120, 510)  # the main window's room for its frame, twips
SPLASH_CLIENT = (6000, 4125)  # twips
KWIN_SCRIPT = """
var marker = "corvalo-windows {run} ";
var seen = [];
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();  // KWin 6, 5
for (var i = 0; i < list.length; i++) {{
    var c = list[i];
    if (c.caption == {close}) c.closeWindow();
    seen.push({{caption: c.caption, frame: c.frameGeometry, buffer: c.bufferGeometry}});
}}
print(marker + JSON.stringify(seen));
"""


class KWinWayland:
    """kwin_wayland on the case's own X server, drawing into one X window at the screen's
    corner, so that xdotool's clicks reach the program through it; a script run in KWin tells
    every window's frame and surface as KWin has them."""

    def __init__(self, s, width=1200, height=900):
        installed = shutil.which("kwin_wayland")
        check(installed and shutil.which("dbus-send"),
              "kwin_wayland and dbus-send are not installed (kwin-wayland, dbus-bin)")
        # Its file capability (cap_sys_resource) makes exec fail where the container's bounding
        # set lacks it; a copy carries none. KWin takes its own Qt platform only under its name.
        binary = s.dir / "kwin" / "kwin_wayland"
        binary.parent.mkdir()
        shutil.copy(installed, binary)
        self.s, self.runs = s, 0
        self.socket = f"corvalo-e2e-{os.getpid()}-{id(s)}"
        self.bus = s.dir / "kwin" / "bus"
        self.log_path = s.dir / "kwin_wayland.log"
        command = (f'echo "$DBUS_SESSION_BUS_ADDRESS" > {shlex.quote(str(self.bus))}; exec '
                   f"{shlex.quote(str(binary))} --x11-display {s.env['DISPLAY']} "
                   f"--width {width} --height {height} "
                   f"--socket {self.socket} --no-lockscreen --no-global-shortcuts")
        env = dict(s.env, QT_LOGGING_RULES="kwin_scripting=true")
        self.process = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", command], env=env,
            stdout=s.log("kwin_wayland"), stderr=subprocess.STDOUT, start_new_session=True,
        )
        runtime = Path(s.env["XDG_RUNTIME_DIR"])
        try:
            wait_until("kwin_wayland's socket", lambda: (runtime / self.socket).exists(), 20)
            wait_until("kwin_wayland's bus", lambda: self.bus.exists() and self.windows() == {},
                       10, 0.3)
        except Failure:
            self.stop()
            raise Failure("kwin_wayland does not start on X11 here; see kwin_wayland.log")

    def stop(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        stop(self.process)

    def env(self):
        return {"WAYLAND_DISPLAY": self.socket, "QT_QPA_PLATFORM": "wayland"}

    def send(self, path, method, *arguments):
        env = dict(self.s.env, DBUS_SESSION_BUS_ADDRESS=self.bus.read_text().strip())
        done = subprocess.run(
            ["dbus-send", "--session", "--dest=org.kde.KWin", "--print-reply=literal", path,
             method, *arguments], env=env, capture_output=True, text=True, timeout=10,
        )
        return done.stdout if done.returncode == 0 else None

    def windows(self, close=None):
        """KWin's windows by caption: its frame and the program's surface, x, y, width and
        height in pixels. Closes the one captioned `close`."""
        self.runs += 1
        script = self.s.dir / "kwin" / f"windows-{self.runs}.js"
        script.write_text(KWIN_SCRIPT.format(run=self.runs, close=json.dumps(close)))
        name = f"corvalo-{self.runs}"
        answer = self.send("/Scripting", "org.kde.kwin.Scripting.loadScript",
                           f"string:{script}", f"string:{name}")
        if answer is None:
            return None
        number = answer.split()[-1]
        # KWin 5 serves a script at /<number>, KWin 6 at /Scripting/Script<number>.
        for path in (f"/Scripting/Script{number}", f"/{number}"):
            if self.send(path, "org.kde.kwin.Script.run") is not None:
                break
        marker = f"corvalo-windows {self.runs} "

        def printed():
            for line in self.log_path.read_text(errors="replace").splitlines():
                if marker in line:
                    return line.split(marker, 1)[1]
            return None

        try:
            seen = json.loads(wait_until("KWin's script to answer", printed, 5, 0.1))
        finally:
            self.send("/Scripting", "org.kde.kwin.Scripting.unloadScript", f"string:{name}")
        rect = lambda r: (r["x"], r["y"], r["width"], r["height"])  # noqa: E731
        found = {}
        for w in seen:
            # KWin 6 no longer numbers a caption it has seen before: as KWin 5 does, here.
            caption, n = w["caption"], 1
            while caption in found:
                n += 1
                caption = f'{w["caption"]} <{n}>'
            found[caption] = (rect(w["frame"]), rect(w["buffer"]))
        return found

    def wait_window(self, title):
        """The window's frame and surface once steady; the splash, framed by nobody, is
        never taken for it."""

        def shown():
            check(self.s.running(), f"the program ended with status {self.s.process.returncode}")
            found = self.windows() or {}
            # KWin numbers a caption it has seen before ("Corvalo <2>").
            named = [w for caption, w in found.items()
                     if caption == title or caption.startswith(f"{title} <")]
            # With the decoration left to the client, KWin's frame is the surface, Qt's title
            # bar in it, as it is the splash's, which has the main window's caption.
            client_side = "1" in decorations_asked(self.s)
            splash = tuple(px(v) for v in SPLASH_CLIENT)
            return next((w for w in named if w[0] != w[1] or (
                client_side and w[1][2:] != splash)), None)

        try:
            history = [wait_until(f'"{title}" framed on kwin_wayland', shown)]
        except Failure as failure:
            raise Failure(f"{failure}; KWin's windows: {self.windows()}") from None

        def steady():
            history.append(shown())
            return history[-1] if history[-3:] == [history[-1]] * 3 else None

        return wait_until(f'"{title}" to keep still on kwin_wayland', steady, 5, 0.15)

    def click_button(self, client, name):
        """Clicks a button of the main window, laid out from its design's outer size; `client`
        is its client area on the screen."""
        x, y, width, height = client
        outer = (width * TWIPS_PER_PIXEL + MAIN_FRAME_ROOM[0],
                 height * TWIPS_PER_PIXEL + MAIN_FRAME_ROOM[1])
        left = (outer[0] - BUTTON_FROM_RIGHT[name] + BUTTON_SIZE[0] / 2) / TWIPS_PER_PIXEL
        top = (outer[1] - BUTTON_FROM_BOTTOM + BUTTON_SIZE[1] / 2) / TWIPS_PER_PIXEL
        self.s.click((round(x + left), round(y + top)))


def decorations_asked(s):
    """The modes the compositor has answered the program's windows' xdg-decoration requests
    with, from the program's WAYLAND_DEBUG output: 1 client-side, 2 server-side."""
    log = (s.dir / "corvalo.log").read_text(errors="replace")
    return re.findall(r"zxdg_toplevel_decoration_v1[@#]\d+\.configure\((\d+)\)", log)


def kwin_client_area(frame, surface, modes):
    """Where the window's client area is on the screen, by who draws the frame: KWin around
    the surface (server-side, mode 2), or Qt inside it (client-side, mode 1), where KWin's frame
    is the surface."""
    if set(modes) == {"2"}:
        around = (frame[0] <= surface[0] and frame[1] < surface[1]
                  and frame[0] + frame[2] >= surface[0] + surface[2]
                  and frame[1] + frame[3] >= surface[1] + surface[3])
        check(around, f"KWin's frame {frame} does not lie around the surface {surface}")
        return surface
    check(set(modes) == {"1"}, f"KWin answered the windows' decoration requests with modes "
          f"{modes}, not 2 (server-side) or 1 (client-side) each")
    check(frame == surface, f"KWin draws a frame {frame} around the surface {surface} although "
          "it left the decoration to the client")
    left, top, right, bottom = WAYLAND_FRAME
    return (surface[0] + left, surface[1] + top, surface[2] - left - right,
            surface[3] - top - bottom)


def kwin_client_areas_whole(s):
    # Whoever draws the frame, the client area is the design's and the frame adds outside it.
    # KWin 5.27 draws it (server-side decoration): the surface is the client area, with no room
    # left in it for a title bar Qt does not draw. KWin 6.3 without a decoration of its own
    # leaves it to the client once the window is up: Qt's title bar is then in the surface, and
    # under it the client area must still be the design's, not the surface it had before less
    # the title bar. The main window's buttons, laid out from the bottom right of its design,
    # open their windows where the design puts them: nothing is cut off or left plain.
    kwin = KWinWayland(s)
    try:
        s.start(dict(kwin.env(), WAYLAND_DEBUG="1"))
        seen = []
        main = None
        for title in (MAIN_TITLE, "Settings", "Corvalo Help"):
            if title != MAIN_TITLE:
                kwin.click_button(main, BUTTON_FOR_WINDOW[title])
            frame, surface = kwin.wait_window(title)
            modes = decorations_asked(s)
            client = kwin_client_area(frame, surface, modes)
            main = main or client
            want = tuple(px(v) for v in DESIGN_CLIENTS[title])
            check(client[3] == want[1] and client[2] >= want[0],
                  f'"{title}" has a client area of {client[2]} × {client[3]} px in KWin\'s '
                  f"frame {frame}, not the design's {want[0]} × {want[1]}")
            drawn = "KWin" if set(modes) == {"2"} else "Qt"
            seen.append(f"{title} {client[2]} × {client[3]} in {frame[2]} × {frame[3]} "
                        f"drawn by {drawn}")
            if title != MAIN_TITLE:
                kwin.windows(close=title)
                wait_until(f'"{title}" to close',
                           lambda t=title: t not in (kwin.windows() or {t: None}), 5)
        s.process.send_signal(signal.SIGTERM)
        s.expect_exit(0, "after SIGTERM on kwin_wayland")
        return "; ".join(seen)
    finally:
        kwin.stop()


def kwin_sizes_only(s):
    kwin = KWinWayland(s)
    try:
        return sizes_only_over_five_starts(s, kwin.socket, "kwin_wayland")
    finally:
        kwin.stop()


# --- the read-out under the pointer -----------------------------------------------------------

REFRESH_SLIDER = (3960, 2420, 2175, 300)  # the settings window's refresh-rate slider, in twips


def plot_middle(main):
    """The screen pixel at the middle of the main window's plot, laid out from its outer size."""
    width, height = (v * TWIPS_PER_PIXEL for v in main.outer[2:])
    return main.at((480 + (width - 1275) / 2, 70 + (height - 1000) / 2))


def readout_caption(s, point):
    """The picture of the read-out's first line, the sample's age, with the pointer at `point`.
    The pointer comes from a pixel aside so that the program sees it arrive."""
    s.x("xdotool", "mousemove", str(point[0] - 1), str(point[1]), check_status=True)
    s.x("xdotool", "mousemove", *map(str, point), check_status=True)

    def tip():
        windows = s.windows()
        return next((w for w in windows if "TOOLTIP" in w.kind), None)

    window = wait_until("the read-out under the pointer", tip, 5)
    x, y, width, height = window.client
    # Four lines of one height: the top quarter lies within the first, whatever the margins.
    return s.steady_grab((x, y, width, height // 4))


def hover_age_follows_the_clock(s):
    """After a change from 10 ms to 3000 ms, the read-out's age of one sample grows as time
    passes. Counted as its place times the period, it would read the same on every look."""
    s.seed({"Graph": {"RefreshRate": 10}})
    s.start()
    main = s.wait_started()
    time.sleep(1.5)  # a full graph of 10 ms samples
    settings = s.open_window(main, "Settings")
    left, top, width, height = REFRESH_SLIDER
    s.click(settings.at((left + width - 150, top + height / 2)))
    s.focus(settings)
    s.key("End")
    point = plot_middle(main)
    first = readout_caption(s, point)
    time.sleep(1.5)  # the age moves on by as much; a tick at 3000 ms may come meanwhile
    again = readout_caption(s, point)
    s.click_button(main, "Close")
    s.expect_exit(0, "after a click on Close")
    rate = s.stored().get("Graph", "RefreshRate", fallback=None)
    check(rate == "3000", f"the slider's End key stored a refresh rate of {rate}, not 3000")
    check(first != again, "the read-out told one sample the same age 1.5 s apart")
# --- languages ----------------------------------------------------------------------------------

# What the windows are called in each shipped language; the main window keeps the program's name.
TRANSLATED_TITLES = {
    "de_DE.UTF-8": {"Settings": "Optionen", "Corvalo Help": "Corvalo-Hilfe"},
    "fr_FR.UTF-8": {"Settings": "Réglages", "Corvalo Help": "Aide de Corvalo"},
}


def button_labels_whole(shot, plot):
    """The ink of each button's label, kept off the button's outline on every side."""
    buttons = buttons_inside(shot, plot, 1)
    cut = []
    for number, (left, top, right, bottom) in enumerate(buttons):
        ink = ink_box(shot, left + 2, top + 2, right - 1, bottom - 1)
        if ink is None or ink[0] < left + 3 or ink[2] > right - 3:
            cut.append(f"button {number + 1}: label ink {ink} in the outline x {left}..{right}")
    check(not cut, "; ".join(cut))
    return [box[2] - box[0] + 1 for box in buttons]


def named(s, title):
    """The program's shown window whose _NET_WM_NAME is `title`, or None."""
    for wid in s.x("xdotool", "search", "--onlyvisible", "--class", "^Corvalo$").split():
        if s.x("xdotool", "getwindowname", wid).strip() == title:
            return int(wid)
    return None


def translated_windows(s, lang):
    # The desktop's language comes from LANG alone, as a login session sets it.
    del s.env["LC_ALL"]
    s.env["LANG"] = lang
    titles = TRANSLATED_TITLES[lang]
    s.start()
    main = s.wait_started()
    shot = s.steady_grab(main.client)
    button_labels_whole(shot, plot_inside(shot, 1))
    for english, translated in titles.items():
        s.click_button(main, BUTTON_FOR_WINDOW[english])
        # By the UTF-8 name the window manager shows: xprop writes WM_NAME's accents escaped.
        wid = wait_until(f'a window called "{translated}"', lambda t=translated: named(s, t))
        s.x("xdotool", "windowclose", str(wid))
        wait_until(f'"{translated}" to close', lambda w=wid: s.window(w) is None, 5)
    check(s.main_window() is not None, f'no window called "{MAIN_TITLE}" under {lang}')
    return f"{lang}: " + ", ".join(titles.values())
def startup_failure_translated(s, lang, expected):
    # Qt gives up before the application object, and any translator installed into it, exists.
    env = dict(s.env, LANG=lang)
    del env["LC_ALL"]
    done = subprocess.run([str(s.program), "-platform", "bogus"], env=env, capture_output=True,
                          text=True, timeout=30)
    check(done.returncode == 1, f"the program ended with status {done.returncode}, not 1")
    first = done.stderr.splitlines()[0] if done.stderr else ""
    check(first == expected, f"under {lang} the program said {done.stderr.strip()!r}")
    return first


# --- window-manager and compositor cases ------------------------------------------------------

# Qt's own title bar on Wayland: 3 px on three sides, 30 px with the caption; its maximise box is
# 40 px in from the surface's right edge, its close box 17 px, both 15 px down.
WAYLAND_FRAME = (3, 30, 3, 3)
WAYLAND_MAXIMISE = (40, 15)
WAYLAND_CLOSE = (17, 15)


class Weston:
    """weston on the case's own X server, drawing into one X window at the screen's corner, so
    that xdotool's clicks reach the program through it; its debug scope tells every window's
    place and size."""

    def __init__(self, s, width=1200, height=900):
        if not shutil.which("weston") or not shutil.which("weston-debug"):
            raise Failure("weston and weston-debug are not installed (weston)")
        self.s, self.width, self.height = s, width, height
        self.socket = f"corvalo-e2e-{os.getpid()}-{id(s)}"
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--debug",
             f"--socket={self.socket}", f"--width={width}", f"--height={height}",
             "--idle-time=0"],
            env=s.env, stdout=s.log("weston"), stderr=subprocess.STDOUT,
        )
        runtime = Path(s.env["XDG_RUNTIME_DIR"])
        try:
            wait_until("weston's socket", lambda: (runtime / self.socket).exists(), 10)
            wait_until("weston's panel", lambda: "panel" in self.scene(), 10)
        except Failure:
            self.stop()
            raise Failure("weston does not start on X11 here; see weston.log") from None

    def stop(self):
        stop(self.process)

    def env(self):
        return {"WAYLAND_DISPLAY": self.socket, "QT_QPA_PLATFORM": "wayland"}

    def scene(self):
        done = subprocess.run(
            ["weston-debug", "scene-graph"], env=dict(self.s.env, WAYLAND_DISPLAY=self.socket),
            capture_output=True, text=True, timeout=10,
        )
        return done.stdout

    def windows(self):
        """The top-level surfaces that wear Qt's title bar (the splash wears none, and shares
        the main window's title), by title: x, y, width, height in pixels, the bar included."""
        found = {}
        pattern = (r"top-level window '([^']*)'.*\n\s*position: \((-?\d+), (-?\d+)\) -> "
                   r"\((-?\d+), (-?\d+)\)\n\s*\[opaque: \((-?\d+), (-?\d+)\)")
        for match in re.finditer(pattern, self.scene()):
            x0, y0, x1, y1, inner_x, inner_y = map(int, match.groups()[1:])
            if (inner_x - x0, inner_y - y0) == WAYLAND_FRAME[:2]:
                found[match.group(1)] = (x0, y0, x1 - x0, y1 - y0)
        return found

    def wait_window(self, title):
        def shown():
            check(self.s.running(), f"the program ended with status {self.s.process.returncode}")
            return self.windows().get(title)

        history = [wait_until(f'"{title}" on weston', shown)]

        def steady():
            history.append(shown())
            return history[-1] if history[-3:] == [history[-1]] * 3 else None

        return wait_until(f'"{title}" to keep still on weston', steady, 5, 0.15)

    def pointer_at(self, point):
        """Whether weston's own pointer is at the point: its cursor's picture is drawn with the
        hot spot, a few pixels in from the picture's top left corner, on the pointer."""
        pattern = r"\bcursor\b.*\n\s*position: \((-?\d+), (-?\d+)\)"
        return any(0 <= point[0] - int(x) <= 16 and 0 <= point[1] - int(y) <= 16
                   for x, y in re.findall(pattern, self.scene()))

    def move_pointer(self, point):
        """Moves the pointer and waits until weston's own follows. weston follows the X
        server's pointer by its motion within weston's window, and at times takes none of it
        in: its pointer stays in the top left corner, over the panel's terminal launcher,
        where a button then goes. Entering the window tells weston where the pointer is, so
        the pointer comes in from outside it."""
        outside = (self.width + 10, self.height + 10)
        self.s.x("xdotool", "mousemove", *map(str, outside), check_status=True)
        self.s.x("xdotool", "mousemove", *map(str, point), check_status=True)
        wait_until(f"weston's pointer at {point}", lambda: self.pointer_at(point), 5)

    def click(self, point, repeat=1):
        self.move_pointer(point)
        self.s.x("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1")

    def click_button(self, main, name):
        """Clicks a button of the main window, laid out from its outer size: the surface."""
        x, y, width, height = main
        left = (width * TWIPS_PER_PIXEL - BUTTON_FROM_RIGHT[name] + BUTTON_SIZE[0] / 2) / 15
        top = (height * TWIPS_PER_PIXEL - BUTTON_FROM_BOTTOM + BUTTON_SIZE[1] / 2) / 15
        self.click((round(x + WAYLAND_FRAME[0] + left), round(y + WAYLAND_FRAME[1] + top)))

    def click_title_box(self, surface, box):
        x, y, width, _ = surface
        self.click((x + width - box[0], y + box[1]))


def weston_splash_has_no_caption(s):
    # What weston holds as each top-level window's title, from the splash's showing until the
    # main window has joined it: never the program's name twice.
    weston = Weston(s)
    try:
        s.start(weston.env())
        seen = []

        def both_shown():
            check(s.running(), f"the program ended with status {s.process.returncode}")
            titles = sorted(re.findall(r"top-level window '([^']*)'", weston.scene()))
            if titles and titles not in seen:
                seen.append(titles)
            return len(titles) >= 2

        wait_until("the splash and the main window on weston", both_shown, 10, 0.05)
        check(all(titles.count(MAIN_TITLE) <= 1 and titles[0] == "" for titles in seen),
              f"weston's top-level windows, titled in turn: {seen}")
        return f"titled in turn: {seen}"
    finally:
        weston.stop()


def weston_maximise_fixed_windows(s):
    # Qt's title bar offers maximise on every window, and weston grants it whatever the size
    # limits; the surface must then have the configured size, or the compositor ends the
    # connection. Neither the button nor a double click on the caption may end the program,
    # and the window comes back at its own size.
    weston = Weston(s)
    try:
        s.start(weston.env())
        main = weston.wait_window(MAIN_TITLE)
        seen = []
        for title in ("Settings", "Corvalo Help"):
            weston.click_button(main, BUTTON_FOR_WINDOW[title])
            before = weston.wait_window(title)
            for _ in range(2):
                weston.click_title_box(before, WAYLAND_MAXIMISE)
                time.sleep(1)
                check(s.running(), f'maximising "{title}" ended the program with status '
                      f"{s.process.returncode}")
            x, y, width, _ = before
            weston.click((x + width // 3, y + 15), repeat=2)
            time.sleep(1)
            check(s.running(), f'a double click on the caption of "{title}" ended the program '
                  f"with status {s.process.returncode}")
            after = weston.wait_window(title)
            check(after[2:] == before[2:],
                  f'"{title}" came back {after[2]} × {after[3]} px, not {before[2]} × {before[3]}')
            seen.append(f"{title} {after[2]} × {after[3]}")
            weston.click_title_box(after, WAYLAND_CLOSE)
            wait_until(f'"{title}" to close', lambda: title not in weston.windows(), 5)
        weston.click_button(main, "Close")
        s.expect_exit(0, "after the Close button on weston")
        check(s.settings_file.exists(), "closing on weston wrote no settings file")
        return "; ".join(seen)
    finally:
        weston.stop()


def weston_client_areas_whole(s):
    # Qt's title bar adds to the design's client area, not fitted inside the outer size: the
    # settings window's lowest row (the slider's scale, "Always on Top") is not cut off.
    weston = Weston(s)
    try:
        s.start(weston.env())
        main = weston.wait_window(MAIN_TITLE)
        seen = []
        for title, client_twips in (("Settings", 3015), ("Corvalo Help", 4665)):
            weston.click_button(main, BUTTON_FOR_WINDOW[title])
            _, _, width, height = weston.wait_window(title)
            client = height - WAYLAND_FRAME[1] - WAYLAND_FRAME[3]
            check(client >= px(client_twips), f'"{title}" has a client area {client} px high '
                  f"under Qt's title bar, not {px(client_twips)}")
            seen.append(f"{title} {width} × {height}")
            weston.click_title_box(weston.wait_window(title), WAYLAND_CLOSE)
            wait_until(f'"{title}" to close', lambda t=title: t not in weston.windows(), 5)
        return "; ".join(seen)
    finally:
        weston.stop()


def another_program_above_tool_windows(s):
    # Only the main window may stay on top of another program's active window: the settings
    # and help windows stack as any window does, outside the on-top main window's layer.
    if not shutil.which("xmessage"):
        raise Skip("xmessage is not installed (x11-utils)")
    s.seed({"Form": {"OnTop": 1}})
    s.start()
    main = s.wait_started()
    state = s.props(main.id, "_NET_WM_STATE").get("_NET_WM_STATE", "")
    check("_NET_WM_STATE_ABOVE" in state, f"the main window is not kept on top: {state!r}")
    tools = [s.open_window(main, title) for title in ("Settings", "Corvalo Help")]
    other = subprocess.Popen(
        ["xmessage", "-name", "corvalo-e2e-other", "-geometry", "+0+0", "another program"],
        env=s.env, stdout=s.log("xmessage"), stderr=subprocess.STDOUT,
    )
    try:
        found = wait_until("the other program's window", lambda: s.x(
            "xdotool", "search", "--onlyvisible", "--classname", "^corvalo-e2e-other$").split())
        wid = int(found[0])
        s.x("xdotool", "windowactivate", str(wid))
        wait_until("the other program's window to be active", lambda: s.active() == wid, 5)
        time.sleep(0.3)  # a window raised back over it would be by now
        order = s.stacking()
        check(wid in order, f"the other window {wid:#x} is not in the stacking list")
        for tool in tools:
            check(
                tool.id in order and order.index(tool.id) < order.index(wid),
                f'"{tool.title}" {tool.id:#x} stays above another program\'s active window '
                f"{wid:#x}; stacking from the bottom: {[hex(w) for w in order]}",
            )
        return f"stacking from the bottom: {[hex(w) for w in order]}, the other {wid:#x}"
    finally:
        stop(other)


def maximised_layout_follows_frame(s):
    # openbox sets the maximised window's frame after the resize, at times well after it; the
    # buttons must then sit where the outer size of the window as it is framed now puts them.
    s.start()
    main = s.wait_started()
    x, y, width, _ = main.outer
    s.x("xdotool", "mousemove", str(x + width // 2), str(y + main.frame[2] // 2), "click",
        "--repeat", "2", "--delay", "80", "1")
    wait_until("the main window to be maximised", lambda: "MAXIMIZED_HORZ" in s.props(
        main.id, "_NET_WM_STATE").get("_NET_WM_STATE", ""), 5)
    now = s.settle(main)
    time.sleep(1)  # a frame that comes late has come by now
    now = s.settle(now)
    left, right, top, bottom = now.frame
    client_height = now.client[3]
    outer_height = client_height + min(top + bottom, 34)  # the frame the design has room for
    expected = round((outer_height * TWIPS_PER_PIXEL - BUTTON_FROM_BOTTOM) / TWIPS_PER_PIXEL)
    shot = s.steady_grab(now.client)
    plot = black_box(shot)
    check(plot is not None, "no plot to be seen on the maximised main window")
    buttons = button_outlines(shot, plot[3] + 1, px(BUTTON_SIZE[0]))
    check(len(buttons) == 3, f"below the plot, {len(buttons)} whole buttons, not three")
    tops = {b[1] for b in buttons}
    check(
        all(abs(t - expected) <= 1 for t in tops),
        f"maximised with the frame {now.frame} around {now.client[2]} × {client_height}, the "
        f"buttons' top is at {sorted(tops)}, not {expected}",
    )
    return f"frame {now.frame}, client {now.client[2:]}, buttons at y {sorted(tops)}"


# --- the accessibility tree -------------------------------------------------------------------

ATSPI_TREE = Path(__file__).with_name("atspi_tree.py")
# Nodes that only hold others: a screen reader passes over them, named or not, as long as they
# hold something.
CONTAINER_ROLES = {"filler", "panel", "scroll pane", "viewport"}
# Widths that reach both ends of the range, so that a spinner reporting its own scale shows.
SEEDED_WIDTHS = {"Width1": 1, "Width2": 7, "Width3": 20, "WidthGrid": 13}
WIDTH_SPINNERS = {"CPU line": 1, "Physical memory line": 7, "Virtual memory line": 20, "Grid line": 13}


def start_group(command, env, log):
    """A process in a group of its own, so that what it starts ends with it."""
    return subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)


def stop_group(process):
    if process is None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        try:
            process.wait(5)
            # Its children may outlive it by a moment; the group's id stays theirs.
            os.killpg(process.pid, 0)
            time.sleep(0.2)
        except (subprocess.TimeoutExpired, ProcessLookupError):
            continue
    process.poll()


class AccessibilityBus:
    """A session bus of the case's own and the accessibility bus on it, as a desktop session
    starts them; only the case's environment knows their addresses."""

    def __init__(self, s):
        for tool in ("dbus-daemon", "dbus-send", "/usr/libexec/at-spi-bus-launcher"):
            if not shutil.which(tool):
                raise Skip(f"{tool} is not installed (dbus-daemon, at-spi2-core)")
        self.session = self.launcher = None
        read_end, write_end = os.pipe()
        try:
            self.session = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                env=s.env, pass_fds=(write_end,), stdout=s.log("dbus"),
                stderr=subprocess.STDOUT, start_new_session=True,
            )
        finally:
            os.close(write_end)
        address = b""
        try:
            while not address.endswith(b"\n") and select.select([read_end], [], [], 10)[0]:
                chunk = os.read(read_end, 256)
                if not chunk:
                    break
                address += chunk
        finally:
            os.close(read_end)
        if not address.strip():
            self.close()
            raise Failure("the session bus did not start")
        s.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()
        self.launcher = start_group(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], s.env, s.log("atspi")
        )
        ask = ["dbus-send", "--session", "--print-reply", "--reply-timeout=2000",
               "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"]
        try:
            wait_until("the accessibility bus", lambda: "unix:" in s.x(*ask), 10, 0.2)
        except Failure:
            self.close()
            raise

    def close(self):
        stop_group(self.launcher)
        stop_group(self.session)


def client_python():
    """A Python that has the AT-SPI bindings: Debian's own, where the suite runs in another."""
    for python in ("/usr/bin/python3", sys.executable):
        if os.access(python, os.X_OK):
            return python
    return sys.executable


def accessibility_tree(s):
    done = subprocess.run(
        [client_python(), str(ATSPI_TREE), MAIN_TITLE], env=s.env, capture_output=True,
        text=True, timeout=90,
    )
    if done.returncode == 3:
        raise Skip("no AT-SPI client library (gir1.2-atspi-2.0, python3-gi)")
    check(done.returncode == 0, f"the AT-SPI client failed: {done.stderr.strip()[-500:]}")
    return json.loads(done.stdout)


def tree_lines(nodes):
    lines = []
    for n in nodes:
        line = "  " * n["depth"] + f'{n["role"]} "{n["name"]}"'
        if "value" in n:
            line += " value {:g} in {:g}..{:g}".format(*n["value"])
        if not n["showing"]:
            line += " (not showing)"
        lines.append(line)
    return lines


def windows_of(nodes):
    """The application's children, each with the nodes beneath it."""
    windows = []
    for n in nodes[1:]:
        if n["depth"] == 1:
            windows.append((n, []))
        elif windows:
            windows[-1][1].append(n)
    return windows


def unnamed(nodes):
    """Shown nodes without a name, apart from containers that hold something."""
    found = []
    for i, n in enumerate(nodes):
        holds = i + 1 < len(nodes) and nodes[i + 1]["depth"] > n["depth"]
        if n["showing"] and not n["name"].strip() and not (n["role"] in CONTAINER_ROLES and holds):
            found.append(n["role"])
    return found


def tree_names_everything(s):
    s.seed({"Graph": SEEDED_WIDTHS})
    bus = AccessibilityBus(s)
    try:
        s.start({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
        main = s.wait_started()
        s.open_window(main, "Settings")
        s.open_window(s.main_window(), "Corvalo Help")
        nodes = accessibility_tree(s)
    finally:
        bus.close()
    dump = tree_lines(nodes)
    try:
        check_tree(nodes)
    except Failure as failure:
        raise Failure(f"{failure}\n    the tree:\n      " + "\n      ".join(dump)) from None
    return "the AT-SPI tree:\n       " + "\n       ".join(dump)


def check_tree(nodes):
    check(nodes and nodes[0]["role"] == "application", "the tree's root is not an application")
    windows = windows_of(nodes)
    shown = [(w["role"], w["name"]) for w, _ in windows if w["showing"]]
    for expected in (("frame", MAIN_TITLE), ("dialog", "Settings"), ("dialog", "Corvalo Help")):
        check(expected in shown, f"no window {expected} among the shown windows {shown}")
    fillers = [w["name"] for w, _ in windows if w["role"] == "filler"]
    check(not fillers, f"windows with the role filler: {fillers}")
    for window, beneath in windows:
        if not window["showing"]:
            continue
        nameless = unnamed([window] + beneath)
        check(not nameless, f'in the window "{window["name"]}", shown nodes without a name: '
              f"{', '.join(nameless)}")
    # Tab reaches only the buttons there: the window itself tells a screen reader the figures.
    main = [w for w, _ in windows if w["role"] == "frame" and w["name"] == MAIN_TITLE][0]
    check(re.fullmatch(r"CPU \d+%, physical memory \d+%, virtual memory \d+%",
                       main["description"]),
          f'the main window\'s description is {main["description"]!r}, not its figures')
    everything = {(n["role"], n["name"]) for n in nodes if n["showing"]}
    for role, name in (("image", "Percent (%) Used"), ("push button", "Settings"),
                       ("push button", "Help"), ("push button", "Close"),
                       ("chart", "Usage graph"), ("check box", "Always on Top"),
                       ("slider", "Refresh rate"), ("scroll bar", "Help page position")):
        check((role, name) in everything, f'no {role} called "{name}"')
    boxes = {n["name"]: n.get("text") for n in nodes if n["role"] == "text"}
    for line, width in WIDTH_SPINNERS.items():
        spinners = [n for n in nodes if n["name"] == f"{line} width spinner"]
        check(len(spinners) == 1, f'{len(spinners)} nodes called "{line} width spinner", not 1')
        spinner = spinners[0]
        check(spinner["role"] == "spin button",
              f'"{spinner["name"]}" has the role {spinner["role"]}, not spin button')
        # The arrows give 1 to 5; a wider width typed in the box stretches the range to it.
        expected = [width, 1, max(5, width)]
        check(spinner.get("value") == expected,
              f'"{spinner["name"]}" reports the value {spinner.get("value")} (current, least, '
              f"most), not {expected}")
        check(boxes.get(f"{line} width") == str(width),
              f'the text box "{line} width" reads {boxes.get(f"{line} width")!r}, not "{width}"')


def clear_first_show_box(s, settings):
    """Clears the CPU Show box of a settings window on the screen, by a click."""
    box = settings.at(CPU_SHOW_BOX)
    area = (box[0] - 8, box[1] - 8, 16, 16)
    ticked = s.grab(*area)
    s.click(box)
    wait_until('the first "Show" box to clear', lambda: s.changed(area, ticked), 5)


def stored_enable1(s):
    return s.stored().get("Graph", "Enable1", fallback="not written")


def second_copy_keeps_first_copys_option(s):
    s.start()
    first = s.wait_started()
    second = start_another(s, "--new-instance")
    try:

        def other_main():
            check(second.poll() is None, f"the second copy ended with status {second.returncode}")
            windows = s.windows()
            mains = [w for w in windows if w.title == MAIN_TITLE and not w.splash]
            others = [w for w in mains if w.id != first.id]
            return others[0] if others and not any(w.splash for w in windows) else None

        other = s.settle(wait_until("the second copy's main window", other_main))
        # Both windows come up at the stored placement, one over the other: each is raised
        # before its Settings button is clicked.
        for main, change in ((first, True), (other, False)):
            s.focus(main)
            settings = s.open_window(main, "Settings")
            if change:
                clear_first_show_box(s, settings)
            s.focus(settings)
            s.key("Escape")
            wait_until("Escape to close the settings window", lambda: not s.find("Settings"), 5)
            check(
                stored_enable1(s) == "0",
                f"[Graph] Enable1 is {stored_enable1(s)} after the "
                f"{'first' if change else 'second'} copy closed its settings window, not 0",
            )
        second.send_signal(signal.SIGTERM)
        check(second.wait(10) == 0, f"the second copy ended with status {second.returncode}")
        s.process.send_signal(signal.SIGTERM)
        s.expect_exit(0, "after SIGTERM")
        check(stored_enable1(s) == "0", f"[Graph] Enable1 is {stored_enable1(s)} at the end")
    finally:
        stop(second, signal.SIGKILL)


def display_loss_saves(s):
    s.start()
    main = s.wait_started()
    clear_first_show_box(s, s.open_window(main, "Settings"))
    placement = s.placement("Form")
    s.xvfb.kill()
    s.xvfb.wait(5)
    s.expect_exit(1, "after its X server was killed")
    check(stored_enable1(s) == "0", f"[Graph] Enable1 is {stored_enable1(s)}, not 0")
    check(
        s.placement("Form") == placement,
        f"the stored [Form] placement went from {placement} to {s.placement('Form')}",
    )


def always_on_top_at_run_time(s):
    # Ticking "Always on Top" while the main window shows reaches the window manager, which
    # then keeps the main window above; unticking lets it go again. What counts is the state the
    # window manager gives the window, not the flags the program holds.
    s.seed({"Form": {"OnTop": 0}})
    s.start()
    main = s.wait_started()
    check(not above(s, main.id), "the main window is on top before the box is ticked")
    settings = s.open_window(main, "Settings")
    s.focus(settings)
    box = settings.at((2160 + 400, 2640 + 127))
    for ticked in (True, False):
        s.click(box)
        wait_until(
            "the window manager to " + ("keep the main window on top" if ticked else "let it go"),
            lambda: above(s, main.id) == ticked, 5,
        )
        check(s.active() == settings.id, "the settings window lost the focus to the main window")
    return "_NET_WM_STATE_ABOVE came and went with the box"


def skipping_taskbar(s, window):
    """The window's _NET_WM_STATE when it keeps the window out of the taskbar, else None."""
    state = s.props(window.id, "_NET_WM_STATE").get("_NET_WM_STATE", "")
    return state if "_NET_WM_STATE_SKIP_TASKBAR" in state else None


def tool_windows_skip_the_taskbar(s):
    # The window manager's answer: the settings and help windows have no taskbar entry, also
    # when shown again after a close, and the main window has its own.
    s.start()
    main = s.wait_started()
    seen = []
    for title in ("Settings", "Corvalo Help", "Corvalo Help"):
        window = s.open_window(main, title)
        seen.append(title + ": " + wait_until(
            f'"{title}" to be kept out of the taskbar', lambda: skipping_taskbar(s, window), 5))
        if title == "Corvalo Help":
            s.focus(window)
            s.key("Escape")
            wait_until(f'"{title}" to close', lambda: s.find(title) is None, 5)
    check(not skipping_taskbar(s, main), "the main window has no taskbar entry")
    return "; ".join(seen)


@dataclasses.dataclass
class Case:
    name: str
    run: object
    args: dict = dataclasses.field(default_factory=dict)
    wm: bool = True
    manager: str = "openbox"  # one of MANAGERS, when the case runs under a window manager
    screen: tuple = (1280, 1024)
    dpi: int = 96  # of the X server
    xft_dpi: int = None  # the Xft.dpi resource, when the desktop sets one


def window_manager_cases():
    """The window cases, under each window manager of MANAGERS_FOR_WINDOW_CASES."""
    cases = []
    for manager in MANAGERS_FOR_WINDOW_CASES:
        for title in ("Settings", "Corvalo Help"):
            cases.append(Case(f"{manager}: Escape on {title} gives the focus to the main window",
                              escape_gives_focus_back, {"title": title}, manager=manager))
            cases.append(Case(f"{manager}: another program open: Escape on {title} gives the "
                              f"focus back to the main window", escape_beside_another_program,
                              {"title": title}, manager=manager))
        for how in ("Escape", "Return"):
            cases.append(Case(f"{manager}: {how} on the colour dialog gives the focus back to "
                              f"the settings window", colour_dialog_gives_focus_back,
                              {"how": how}, manager=manager))
        # A tiling one puts the windows where it likes.
        if manager != "i3":
            for title in ("Settings", "Corvalo Help"):
                cases.append(Case(f"{manager}: {title} keeps 50 twips from the main window's "
                                  f"frame", keeps_the_gap, {"title": title}, manager=manager))
        # A tiling window manager has no minimised state; some others minimise no window
        # without a minimise button.
        minimises = manager != "i3" and manager not in NO_MINIMISE_WITHOUT_BUTTON
        for title in ("Settings", "Corvalo Help") if minimises else ():
            for how in ("its button", "F1") if title == "Corvalo Help" else ("its button",):
                cases.append(Case(f"{manager}: a minimised {title} window comes back from {how}",
                                  minimised_comes_back, {"title": title, "how": how},
                                  manager=manager))
        for title in ("Settings", "Corvalo Help"):
            for where, (left, top) in SMALL_SCREEN_PLACES.items():
                cases.append(Case(f"{manager}: 1024 x 768, main window {where}: {title} is never "
                                  f"under it", never_under_main,
                                  {"title": title, "left": left, "top": top},
                                  screen=(1024, 768), manager=manager))
            cases.append(Case(f"{manager}: QT_SCALE_FACTOR=2 on 1920 x 1080: {title} is never "
                              f"under the main window", never_under_main,
                              {"title": title, "left": 500, "top": 300,
                               "env": {"QT_SCALE_FACTOR": "2"}},
                              screen=(1920, 1080), manager=manager))
    return cases


def on_top_cases():
    """Always on Top under the window managers besides openbox that keep a window above: fvwm
    keeps none (it ignores _NET_WM_STATE_ABOVE), so these cases do not apply there."""
    cases = []
    for manager in ("kwin_x11", "icewm"):
        cases.append(Case(f"{manager}: ticking Always on Top keeps the main window above, "
                          f"unticking lets it go", always_on_top_at_run_time, manager=manager))
        cases.append(Case(f"{manager}: another program's active window stacks above the "
                          f"settings and help windows", another_program_above_tool_windows,
                          manager=manager))
    return cases


# Where the main window's outer corner lies, px: no room beside it for one tool window or both.
SMALL_SCREEN_PLACES = {"in the middle": (300, 280), "at the left": (40, 300)}

# Window managers that refuse to minimise a window whose hints offer no minimise button: the
# user cannot minimise the settings or help window there (their allowed actions lack
# _NET_WM_ACTION_MINIMIZE and xdotool's request is ignored).
NO_MINIMISE_WITHOUT_BUTTON = ("kwin_x11", "icewm")

MANAGERS_FOR_WINDOW_CASES = ("openbox", "xfwm4", "marco", "metacity", "i3", "fluxbox",
                             "kwin_x11", "icewm", "fvwm")

CASES = [
    Case("restarts at 10 ms, openbox", restarts, {"rate": 10}),
    Case("restarts at 1000 ms, openbox", restarts, {"rate": 1000}),
    Case("restarts at 10 ms, no window manager", restarts, {"rate": 10}, wm=False),
    Case("restarts at 1000 ms, no window manager", restarts, {"rate": 1000}, wm=False),
    Case("stored size of a few twips", tiny_stored_size),
    Case("first CPU reading fails", cpu_reading_fails),
    Case("SIGTERM saves", signal_saves, {"sig": signal.SIGTERM}),
    Case("SIGINT saves", signal_saves, {"sig": signal.SIGINT}),
    Case("help page moves on a wheel step", help_page_moves, {"how": "wheel"}),
    Case("help page moves on the down arrow", help_page_moves, {"how": "arrow"}),
    Case("Escape closes settings", escape_closes, {"title": "Settings"}),
    Case("Escape closes help", escape_closes, {"title": "Corvalo Help"}),
    Case("settings outer size", first_size, {"title": "Settings", "twips": (8490, 3350)}),
    Case("help outer size", first_size, {"title": "Corvalo Help", "twips": (6210, 5025)}),
    Case("settings has no minimise or maximise", no_minimise_or_maximise, {"title": "Settings"}),
    Case("help has no minimise or maximise", no_minimise_or_maximise, {"title": "Corvalo Help"}),
    Case("settings on a small screen", on_small_screen, {"title": "Settings"}, screen=(640, 480)),
    Case("help on a small screen", on_small_screen, {"title": "Corvalo Help"}, screen=(640, 480)),
    Case("192 dpi with Xft.dpi 192", dense_screen, {"scale": 2}, screen=(2560, 1600), dpi=192,
         xft_dpi=192),
    Case("QT_SCALE_FACTOR=2", dense_screen, {"scale": 2, "env": {"QT_SCALE_FACTOR": "2"}},
         screen=(2560, 1600)),
    Case("QT_SCALE_FACTOR=1.5", dense_screen, {"scale": 1.5, "env": {"QT_SCALE_FACTOR": "1.5"}},
         screen=(1920, 1200)),
    # Qt takes its scale from Xft.dpi alone; the window manager's title bar grows regardless.
    Case("192 dpi without Xft.dpi", dense_screen, {"scale": 1}, dpi=192),
    Case("dark desktop theme keeps the readouts readable", dark_theme_readouts),
    Case("Tab reaches a swatch and Space opens the colour dialog", keyboard_opens_colour_dialog),
    Case("a second start raises the first and exits 0", second_start_raises_first),
    Case("a killed copy's socket does not block the next start", killed_copy_does_not_block),
    Case("a second copy that opens and closes its settings keeps the first copy's option",
         second_copy_keeps_first_copys_option),
    Case("killing the X server with the settings window open saves the options",
         display_loss_saves),
    Case("a stopped X server: the socket answers and SIGTERM ends the program",
         stopped_server_answers),
    Case("frames held back while the X server was stopped reach the screen", drawn_after_a_stop),
    Case("native Wayland stores sizes only, over five starts on weston", weston_sizes_only),
    Case("the read-out's age follows the clock after a change of refresh rate",
         hover_age_follows_the_clock),
    Case("Return on the focused Settings button opens the settings window", return_opens_settings),
    Case("F1 on the main window opens help", f1_opens_help),
    Case("LANG=de_DE.UTF-8 shows German titles and whole button labels", translated_windows,
         {"lang": "de_DE.UTF-8"}),
    Case("LANG=de_DE.UTF-8 tells a platform that cannot start in German",
         startup_failure_translated,
         {"lang": "de_DE.UTF-8",
          "expected": "corvalo: konnte das Qt-Plattform-Plugin „bogus“ nicht laden"}, wm=False),
    Case("LANG=fr_FR.UTF-8 shows French titles and whole button labels", translated_windows,
         {"lang": "fr_FR.UTF-8"}),
    Case("native Wayland: maximising the settings and help windows keeps the program",
         weston_maximise_fixed_windows, wm=False),
    Case("another program's active window stacks above the settings and help windows",
         another_program_above_tool_windows),
    Case("maximised under openbox, the main window is laid out for its frame as it is now",
         maximised_layout_follows_frame),
    Case("the AT-SPI tree names every window and control, the width spinners tell their widths",
         tree_names_everything),
    Case("native Wayland: Qt's title bar adds to the settings and help windows' client areas",
         weston_client_areas_whole, wm=False),
    Case("i3 lays the main window out for the tile it gives", tiled_layout, manager="i3"),
    Case("native Wayland stores sizes only, over five starts on mutter", compositor_sizes_only,
         {"compositor": "mutter"}, wm=False),
    Case("native Wayland stores sizes only, over five starts on kwin_wayland", kwin_sizes_only,
         wm=False),
    Case("kwin_wayland: the frame adds to the main, settings and help windows' client areas",
         kwin_client_areas_whole, wm=False),
    Case("i3: the tile's size is not stored over the size stored before", tile_is_not_stored,
         manager="i3"),
] + [
    Case(f"{manager}: a size the user gives the main window is stored", resized_size_is_stored,
         manager=manager)
    for manager in ("openbox", "xfwm4", "marco", "metacity", "fluxbox")
] + [
    Case("1024 x 768: cleared Always on Top takes the overlapping settings window down too",
         overlapping_settings_leave_the_top_with_main, screen=(1024, 768)),
    Case("1024 x 768: the overlapping settings window stays a utility window when Always on Top "
         "is cleared", overlapping_settings_stay_a_utility_window, screen=(1024, 768)),
    Case("fluxbox: Alt+F11 on the settings window is undone", full_screen_undone,
         {"title": "Settings"}, manager="fluxbox"),
    Case("the splash window has no caption", splash_has_no_caption),
    Case("native Wayland: the splash window has no caption on weston",
         weston_splash_has_no_caption, wm=False),
    Case("a main window destroyed by another client ends the program as closing does",
         destroyed_main_window_ends),
    Case("fluxbox at Xft.dpi 192 restarts with its plot inside the window",
         dense_restarts_in_place, screen=(1920, 1080), dpi=192, xft_dpi=192, manager="fluxbox"),
    Case("ticking Always on Top on a shown window keeps it above, unticking lets it go",
         always_on_top_at_run_time),
    Case("the settings and help windows stay out of the taskbar, also when shown again",
         tool_windows_skip_the_taskbar),
] + window_manager_cases() + on_top_cases()


# --- running ------------------------------------------------------------------------------------


def run_case(case, options):
    started = time.monotonic()
    session = Session(case, options)
    problem = note = skipped = None
    try:
        session.start_display()
        note = case.run(session, **case.args)
    except Skip as reason:
        skipped = str(reason)
    except Failure as failure:
        problem = str(failure)
    except Exception:  # a fault of the suite or the tools: report it like a failure
        problem = traceback.format_exc().strip()
    stem = options.screenshots / re.sub(r"\W+", "-", case.name).strip("-")
    if problem and "DISPLAY" in session.env:
        try:
            session.screenshot(stem.with_suffix(".png"))
            problem += f"\n    screenshot: {stem.with_suffix('.png')}"
        except Exception as error:
            problem += f"\n    no screenshot: {error}"
    session.close()
    if problem and (session.dir / "corvalo.log").exists():
        shutil.copy(session.dir / "corvalo.log", stem.with_suffix(".log"))
    return problem, skipped, note, time.monotonic() - started


def x_server_available(workdir):
    if not shutil.which("Xvfb"):
        return "Xvfb is not installed"
    with open(workdir / "probe-xvfb.log", "ab") as log:
        try:
            xvfb, _ = start_xvfb(320, 240, log)
        except Failure as failure:
            return str(failure)
    stop(xvfb)
    return None


def main():
    parser = argparse.ArgumentParser(description="Corvalo's end-to-end tests on a private Xvfb.")
    parser.add_argument(
        "--program", type=Path,
        default=Path(os.environ.get("CORVALO_PROGRAM", CHECKOUT / "build-ci" / "corvalo")),
    )
    parser.add_argument("--screenshots", type=Path, help="folder for screenshots of failures")
    parser.add_argument("-k", dest="pattern", default="", help="run the cases whose name has this")
    parser.add_argument("-j", dest="jobs", type=int, default=min(4, os.cpu_count() or 1))
    options = parser.parse_args()
    options.program = options.program.resolve()
    if not os.access(options.program, os.X_OK):
        sys.exit(f"e2e: no program at {options.program}; build it first or pass --program")
    shots = options.screenshots or options.program.parent / "e2e-screenshots"
    options.screenshots = shots.resolve()

    with tempfile.TemporaryDirectory(prefix="corvalo-e2e-") as workdir:
        options.workdir = Path(workdir)
        missing = x_server_available(options.workdir)
        if missing:
            print(f"e2e: skipped, no X server can be started ({missing})")
            return 0
        shutil.rmtree(options.screenshots, ignore_errors=True)
        options.screenshots.mkdir(parents=True)

        cases = [c for c in CASES if options.pattern.lower() in c.name.lower()]
        started = time.monotonic()
        failed = []
        with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
            futures = {pool.submit(run_case, case, options): case for case in cases}
            for future in concurrent.futures.as_completed(futures):
                case = futures[future]
                problem, skipped, note, seconds = future.result()
                if problem:
                    failed.append(case.name)
                    print(f"FAIL {case.name} ({seconds:.1f} s)\n    {problem}", flush=True)
                elif skipped:
                    print(f"skip {case.name}: {skipped}", flush=True)
                else:
                    print(f"ok   {case.name} ({seconds:.1f} s)", flush=True)
                    if note:
                        print(f"     {note}", flush=True)

    took = time.monotonic() - started
    if failed:
        print(f"e2e: {len(failed)} of {len(cases)} cases failed in {took:.0f} s; "
              f"screenshots in {options.screenshots}")
        return 1
    print(f"e2e: all {len(cases)} cases passed in {took:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
