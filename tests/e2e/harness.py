"""Drives the real program in a real X server (Xvfb), as a person would.

Each test gets its own X display, its own config folder and its own program
process; nothing here touches the user's desktop or settings.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

PIXMORA = os.environ.get("PIXMORA_BIN", "pixmora")


class Shot:
    """A screenshot: width, height and 8-bit RGB pixels."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        """All pixels of a rectangle, row by row."""
        return [self.pixel(x + dx, y + dy) for dy in range(h) for dx in range(w)]


def parse_ppm(raw):
    # P6\n<w> <h>\n<max>\n<data>, comments allowed between fields.
    fields, pos = [], 0
    while len(fields) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        if raw[pos:pos + 1] == b"#":
            pos = raw.index(b"\n", pos) + 1
            continue
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return Shot(int(fields[1]), int(fields[2]), raw[pos + 1:])


def wait_for(predicate, timeout=10.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def display_numbers():
    """The X display numbers the tests may take: PIXMORA_TEST_DISPLAYS as
    FIRST-LAST (both included), 200-399 when unset, so that several checkouts
    on one machine, or a desktop's own servers, can be kept apart."""
    text = os.environ.get("PIXMORA_TEST_DISPLAYS", "200-399")
    match = re.fullmatch(r"\s*(\d+)\s*-\s*(\d+)\s*", text)
    if not match or int(match.group(1)) > int(match.group(2)):
        raise ValueError("PIXMORA_TEST_DISPLAYS must be FIRST-LAST, such as 200-399, not %r" % text)
    return range(int(match.group(1)), int(match.group(2)) + 1)


def lock_owner(display_number):
    try:
        with open("/tmp/.X%d-lock" % display_number) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return None


class Display:
    """An Xvfb server on a free display number."""

    platform = "xcb"  # Qt's platform for the programs shown on it

    def __init__(self, width=1366, height=768):
        self.width, self.height = width, height
        self.number = None
        self.proc = None

    def __enter__(self):
        for n in display_numbers():
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            proc = subprocess.Popen(
                ["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (self.width, self.height),
                 "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                # Another test may start a server on the same number at the same
                # moment: the display is ours only when the lock names our server.
                wait_for(lambda: proc.poll() is not None or (os.path.exists("/tmp/.X11-unix/X%d" % n)
                                                            and lock_owner(n) == proc.pid),
                         timeout=10, what="Xvfb")
            except AssertionError:
                proc.kill()
                raise
            if proc.poll() is None:
                self.number, self.proc = n, proc
                return self
        raise RuntimeError("no free X display in %s" % display_numbers())

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    @property
    def name(self):
        return ":%d" % self.number

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        return env

    def xdotool(self, *args, check=True):
        out = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True,
                             text=True, timeout=30)
        if check and out.returncode != 0:
            raise AssertionError("xdotool %s failed: %s" % (" ".join(map(str, args)), out.stderr))
        return out.stdout

    def find_windows(self, name_regex):
        out = self.xdotool("search", "--onlyvisible", "--name", name_regex, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name_regex, timeout=15):
        return wait_for(lambda: (self.find_windows(name_regex) or [None])[0], timeout=timeout,
                        what="window " + name_regex)

    def geometry(self, window):
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def key(self, window, *keys):
        self.focus(window)
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.1)

    def window_types(self, window):
        out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"], env=self.env(),
                             capture_output=True, text=True, timeout=30).stdout
        return set(re.findall(r"_NET_WM_WINDOW_TYPE_(\w+)", out))

    def menus(self):
        """The popup menus on the screen (they have no caption of their own)."""
        return [w for w in self.find_windows("") if "POPUP_MENU" in self.window_types(w)]

    def open_menu(self, window, key):
        """Presses `key` (alt+f...) in `window` and waits for its menu to come up."""
        self.key(window, key)
        return wait_for(lambda: (self.menus() or [None])[0], what="the menu of " + key)

    def key_to_whichever_window(self, key):
        """Presses `key` to the window that has the keyboard, choosing none, as
        a user presses it, and waits for the window it brings up (a menu).
        Gives that window. Any window that was not on the screen before
        counts: Qt types a menu's window a popup only the first time it is
        shown, so `menus` misses it from then on."""
        before = set(self.find_windows(""))
        self.xdotool("key", key)
        return wait_for(lambda: (sorted(set(self.find_windows("")) - before) or [None])[0],
                        what="a window brought up by " + key)

    def wait_idle(self, window, blocked):
        """Waits until the program has done everything it was asked before:
        `window`'s first menu (alt+f) is opened and closed again. The program
        takes its input in order, so the menu comes only after all that was
        asked before it. A modal window, such as a message box, keeps the
        menu shut; the wait then ends when `blocked()` finds it. Tells
        whether the menu came."""
        self.key(window, "alt+f")
        wait_for(lambda: self.menus() or blocked(), what="the menu, or a window that keeps it shut")
        if not self.menus():
            return False
        self.xdotool("key", "Escape")
        wait_for(lambda: not self.menus(), what="the menu to close")
        return True

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    def type(self, text):
        self.xdotool("type", "--delay", 20, text)

    def screenshot(self):
        raw = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "ppm:-"],
                             capture_output=True, timeout=30, check=True).stdout
        return parse_ppm(raw)

    def save_screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", path],
                       timeout=30, check=True)


def send_close_request(display_name, window):
    """What a window manager sends when the close box is pressed: a
    WM_DELETE_WINDOW message. There is no window manager here to send it."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display_name.encode())
    if not dpy:
        raise AssertionError("cannot open " + display_name)
    try:
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)):
            raise AssertionError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class Program:
    """One run of the viewer on a display, with a private home and config.
    An `extra_env` value of None removes that variable."""

    def __init__(self, display, args=(), home=None, extra_env=None, binary=None):
        self.display = display
        self.binary = binary or PIXMORA
        self.args = list(args)
        self.own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="pixmora-e2e-")
        self.extra_env = extra_env or {}
        self.proc = None

    def env(self):
        env = self.display.env()
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "QT_QPA_PLATFORM": self.display.platform,
            "LANG": env.get("LANG", "C.UTF-8"),
        })
        env.pop("QT_QPA_PLATFORMTHEME", None)
        for name, value in self.extra_env.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def start(self):
        os.makedirs(os.path.join(self.home, "config"), exist_ok=True)
        os.makedirs(os.path.join(self.home, "runtime"), mode=0o700, exist_ok=True)
        self.proc = subprocess.Popen([self.binary, *self.args], env=self.env(), stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        return self

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        if self.own_home:
            shutil.rmtree(self.home, ignore_errors=True)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(5)

    def wait_exit(self, timeout=10):
        return self.proc.wait(timeout)

    def main_window(self):
        return self.display.wait_window("^Pixmora$")

    def settings_file(self):
        return os.path.join(self.home, "config", "Pixmora", "Pixmora.conf")

    def settings_text(self):
        try:
            with open(self.settings_file(), encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def output(self):
        return self.proc.stdout.read().decode(errors="replace") if self.proc.stdout else ""


def write_bmp24(path, width, height, pixel):
    """A plain bottom-up 24-bit bitmap; pixel(x, y) gives (r, g, b), y from the top."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = b"BM" + (54 + len(data)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little", signed=True) + \
        height.to_bytes(4, "little", signed=True) + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + \
        b"\0" * 24
    with open(path, "wb") as f:
        f.write(header + info + data)


def close_to(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def has_tool(name):
    return shutil.which(name) is not None


def is_dark(rgb):
    return sum(rgb) < 300


class E2ETestCase(unittest.TestCase):
    """Skips nothing: the test command installs Xvfb and xdotool."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pixmora-e2e-data-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def assert_menu_captions_drawn(self, screen, x, y):
        """Waits until the menu bar of the window whose client area starts at (x, y) on `screen`
        (an X display or a compositor) shows ファイル(F) at its left end, about 65 by 14
        pixels, as glyphs and not one dark box: each of the four katakana leaves light gaps
        too. Gives the screenshot that shows it.

        It waits for the glyphs themselves, not for the first dark pixels: a compositor
        lists a new window a frame before the screen shows it, and the dark desktop
        behind it would pass for ink."""
        def glyph_gaps(shot):
            columns = [any(is_dark(shot.pixel(x + 4 + c, y + r)) for r in range(2, 18)) for c in range(80)]
            return sum(1 for a, b in zip(columns, columns[1:]) if a and not b)

        def caption_drawn():
            shot = screen.screenshot()
            dark = [p for p in shot.region(x + 4, y + 2, 80, 16) if is_dark(p)]
            return shot if len(dark) > 60 and glyph_gaps(shot) >= 4 else None
        return wait_for(caption_drawn, what="the File menu's caption as glyphs, not one dark box")
