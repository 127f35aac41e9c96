"""A Wayland desktop for the real-window tests: Debian's weston, nested in a
private Xvfb with its X11 backend.

weston's output is an ordinary X window at the corner of the X screen, so a
screenshot of the X screen shows what the Wayland clients draw, and input
sent to that window with xdotool reaches them as the seat's keyboard and
pointer. Wayland has no way to ask for a window by name, so the compositor
is started with its debug protocol on and `weston-debug scene-graph` tells
where each window is, with its title and role.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

from harness import Display, wait_for

# The desktop's plain background, with no panel to cover part of the output.
WESTON_INI = """[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff204060
locking=false
animation=none
startup-animation=none
"""
BACKGROUND = (0x20, 0x40, 0x60)
# The X screen is larger than weston's output by this much, so that the
# pointer can leave the output and enter it again (see `move`).
MARGIN = 8

VIEW = re.compile(r"View \d+ \(role (?P<role>[\w-]+|\(null\)), PID \d+, surface ID (?P<id>\d+), (?P<what>.*), 0x[0-9a-f]+\):"
                  r"\n\s+position: \((?P<x0>-?\d+), (?P<y0>-?\d+)\) -> \((?P<x1>-?\d+), (?P<y1>-?\d+)\)"
                  r"(?:\n\s+\[opaque: \((?P<cx0>-?\d+), (?P<cy0>-?\d+)\) -> \((?P<cx1>-?\d+), (?P<cy1>-?\d+)\)\])?")
TOPLEVEL = re.compile(r"top-level window '(?P<title>.*)' of (?P<app>.*)")


class View:
    """A surface weston shows: its role (xdg_toplevel, xdg_popup...), its
    title for a top-level window, and its place on the output."""

    def __init__(self, match):
        self.role = match["role"]
        self.surface = int(match["id"])
        toplevel = TOPLEVEL.fullmatch(match["what"])
        self.title = toplevel["title"] if toplevel else None
        self.x, self.y = int(match["x0"]), int(match["y0"])
        self.width, self.height = int(match["x1"]) - self.x, int(match["y1"]) - self.y
        # Qt draws the title bar and frame itself (weston offers no server-side
        # decorations) and marks only the window's own area as opaque: that
        # is the client area, inside the frame.
        self.client = None
        if match["cx0"] is not None:
            cx, cy = int(match["cx0"]), int(match["cy0"])
            self.client = (cx, cy, int(match["cx1"]) - cx, int(match["cy1"]) - cy)

    @property
    def rect(self):
        return self.x, self.y, self.width, self.height

    def __repr__(self):
        return "<%s %r %s client %s>" % (self.role, self.title, self.rect, self.client)


class Compositor:
    """weston on a free X display, with a private runtime folder. Programs get
    its environment from `env()`: Wayland only, no X display at all."""

    platform = "wayland"

    def __init__(self, width=1000, height=700):
        self.width, self.height = width, height
        self.display = Display(width + MARGIN, height + MARGIN)
        self.runtime = None
        self.proc = None
        self.window = None

    def __enter__(self):
        self.display.__enter__()
        try:
            self.runtime = tempfile.mkdtemp(prefix="pixmora-weston-")
            os.chmod(self.runtime, 0o700)
            ini = os.path.join(self.runtime, "weston.ini")
            with open(ini, "w") as f:
                f.write(WESTON_INI)
            env = self.display.env()
            env["XDG_RUNTIME_DIR"] = self.runtime
            env.pop("WAYLAND_DISPLAY", None)
            self.log = os.path.join(self.runtime, "weston.log")
            self.proc = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--socket=wayland-test",
                 "--width=%d" % self.width, "--height=%d" % self.height, "--config=" + ini, "--log=" + self.log],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: self.proc.poll() is not None or any(v.role == "(null)" for v in self.views()),
                     timeout=20, what="weston's desktop")
            if self.proc.poll() is not None:
                raise AssertionError("weston did not start:\n" + self.log_text())
            # The background is drawn by the shell's own client, a moment after it is up.
            wait_for(lambda: self.screenshot().pixel(self.width // 2, self.height // 2) == BACKGROUND,
                     what="weston's background")
            self.window = int(self.display.xdotool("search", "--class", "Weston Compositor").split()[0])
            # Once: weston hands the keyboard to its Wayland windows again at
            # every focus change of its own window, and a key that comes while
            # that happens can miss them.
            self.display.focus(self.window)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.display.__exit__()
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def log_text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    @property
    def socket(self):
        return os.path.join(self.runtime, "wayland-test")

    def env(self):
        """For a Wayland client: the socket by its full path, so that the
        client may keep a runtime folder of its own."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["WAYLAND_DISPLAY"] = self.socket
        return env

    def views(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        out = subprocess.run(["weston-debug", "scene-graph"], env=env, capture_output=True, text=True,
                             timeout=30).stdout
        return [View(m) for m in VIEW.finditer(out)]

    def windows(self, title=None):
        """The top-level windows, topmost first; with `title`, those whose
        title is exactly that."""
        return [v for v in self.views() if v.role == "xdg_toplevel" and (title is None or v.title == title)]

    def popups(self):
        return [v for v in self.views() if v.role == "xdg_popup"]

    def wait_window(self, title, count=1, timeout=15):
        """The topmost of `count` windows titled `title`, once they are up."""
        return wait_for(lambda: (lambda w: w[0] if len(w) >= count else None)(self.windows(title)),
                        timeout=timeout, what="%d window(s) %r" % (count, title))

    def wait_focused(self, title, timeout=15):
        """The window titled `title` once it has the keyboard. Qt draws the
        title of the window with the keyboard dark and the others' grey; keys
        sent before then would go to no window."""
        def focused():
            window = (self.windows(title) or [None])[0]
            if not window or not window.client:
                return None
            shot = self.screenshot()
            bar = shot.region(window.x + window.width // 4, window.y + 4, window.width // 2, window.client[1] - window.y - 8)
            return window if sum(1 for p in bar if sum(p) < 150) > 20 else None
        return wait_for(focused, timeout=timeout, what="%r to have the keyboard" % title)

    def screenshot(self):
        return self.display.screenshot()

    def save_screenshot(self, path):
        self.display.save_screenshot(path)

    def key(self, *keys):
        """Keys to the focused Wayland window, through weston's X window."""
        for k in keys:
            self.display.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.1)

    def hold(self, combo, until, what):
        """Presses the keys of `combo` (alt+f) and lets them go only once
        `until()` gives something, which it returns. A menu needs that: weston
        grants the popup's grab only for the latest key event, so a key let
        go before the program asks for it closes the menu at once."""
        keys = combo.split("+")
        for k in keys:
            self.display.xdotool("keydown", k)
        try:
            return wait_for(until, what=what)
        finally:
            for k in reversed(keys):
                self.display.xdotool("keyup", k)

    def type(self, text):
        self.display.type(text)

    def move(self, x, y):
        """Puts weston's pointer at (x, y) on its output. weston follows the X
        pointer by its steps, not by where it is, but takes its place as it is
        when it comes into the window: so it leaves the window first."""
        self.display.xdotool("mousemove", "--sync", self.width + MARGIN // 2, self.height + MARGIN // 2)
        self.display.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.05)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.display.xdotool("click", button)

    def drag(self, start, end, steps=10):
        """Presses the button at `start`, moves to `end` in small steps and lets go."""
        self.move(*start)
        self.display.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.display.xdotool("mousemove", "--sync", start[0] + (end[0] - start[0]) * i // steps,
                                 start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.05)
        self.display.xdotool("mouseup", 1)
