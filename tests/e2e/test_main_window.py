"""The main window in a real X server: where it opens, what it shows, its
frame and close box, the View menu's display mode remembered from one run to
the next; the command line's --help and --version; and what the viewer
says without a display or a thread to spare."""

import os
import subprocess
import time
import unittest

from harness import (PIXMORA, Display, E2ETestCase, Program, close_to, is_dark, send_close_request, wait_for,
                     write_bmp24)
from wayland import Compositor

RED = (220, 30, 30)
PICTURE_W, PICTURE_H = 40, 30


class MainWindowGeometry(E2ETestCase):
    def test_opens_at_a_third_of_the_screen_a_tenth_from_the_corner(self):
        # 1000 is not a multiple of 3: the width is 333.33 pixels, rounded only by the toolkit.
        with Display(1000, 700) as display, Program(display) as program:
            window = program.main_window()
            x, y, w, h = display.geometry(window)
            self.assertEqual((x, y), (100, 70))
            self.assertEqual((w, h), (333, 233))


def window_properties(display, window):
    out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "WM_PROTOCOLS",
                          "WM_TRANSIENT_FOR"], env=display.env(), capture_output=True, text=True, timeout=30).stdout
    return {line.split("(")[0].split(":")[0]: line for line in out.splitlines()}


class MainWindowFrame(E2ETestCase):
    # Motif hints: the functions word (resize 2, minimise 8, maximise 16, close 32)
    # and the decorations word (title 8, minimise 32, maximise 64).
    FUNCTIONS, DECORATIONS = 2 | 8 | 16 | 32, 8 | 32 | 64

    def test_is_an_ordinary_sizable_window_and_its_close_box_ends_the_program(self):
        with Display(1000, 700) as display, Program(display) as program:
            window = program.main_window()
            props = window_properties(display, window)
            self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", props["_NET_WM_WINDOW_TYPE"])
            self.assertIn("not found", props["WM_TRANSIENT_FOR"])
            self.assertIn("WM_DELETE_WINDOW", props["WM_PROTOCOLS"])
            motif = props["_MOTIF_WM_HINTS"]
            if "not found" not in motif:  # without hints the window manager offers everything
                flags, functions, decorations = (int(v, 16) for v in motif.split("=")[1].split(",")[:3])
                if flags & 1 and not functions & 1:
                    self.assertEqual(functions & self.FUNCTIONS, self.FUNCTIONS, motif)
                if flags & 2 and not decorations & 1:
                    self.assertEqual(decorations & self.DECORATIONS, self.DECORATIONS, motif)
            send_close_request(display.name, window)
            self.assertEqual(program.wait_exit(10), 0)
            self.assertFalse(display.find_windows("^Pixmora$"))


class CommandLine(unittest.TestCase):
    """Answered in a terminal with no desktop at all."""

    def test_help_and_version(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args, wanted in ((["--version"], "Pixmora 1.0.0\n"), (["-v"], "Pixmora 1.0.0\n"),
                             (["--help"], "--version"), (["-h"], "[FILE]")):
            with self.subTest(args=args):
                done = subprocess.run([PIXMORA, *args], env=env, capture_output=True, text=True, timeout=30)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(wanted, done.stdout)
                if wanted.startswith("Pixmora"):
                    self.assertEqual(done.stdout, wanted)

    def test_an_unknown_option_is_refused_without_opening_a_window(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run([PIXMORA, "--no-such-option"], env=env, capture_output=True, text=True, timeout=30)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no-such-option", done.stderr)

    def test_without_a_display_says_how_to_run_it_and_ends_with_status_1(self):
        # Qt on its own aborts here (status 134, a core) and advises reinstalling.
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        dead = next(n for n in range(599, 0, -1) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        for name, env in (("nothing named", {}), ("Wayland asked for", {"QT_QPA_PLATFORM": "wayland"}),
                          ("a display nobody serves", {"DISPLAY": ":%d" % dead}),
                          ("a platform that does not exist", {"DISPLAY": ":%d" % dead, "QT_QPA_PLATFORM": "none"})):
            with self.subTest(name):
                done = subprocess.run([PIXMORA, "picture.bmp"], env={**base, **env}, capture_output=True, text=True,
                                      timeout=30)
                self.assertEqual(done.returncode, 1, done.stderr)
                ours = [line for line in done.stderr.splitlines() if line.startswith("pixmora: ")]
                self.assertEqual(len(ours), 1, done.stderr)
                self.assertIn("display", ours[0])
                self.assertIn("xvfb-run -a pixmora FILE", ours[0])
                self.assertNotIn("einstall", done.stderr)


class NoThreadToSpare(E2ETestCase):
    """Under a process limit, as a user of its own: the threads that read ahead at start-up are an
    optimisation, and the viewer starts without them, leaving the room to Qt's own; but Qt cannot
    show a window on X11 or Wayland without its threads for the display's events, the session bus
    and one painting helper, and the viewer says so instead of waiting for ever."""

    def start_limited(self, platform, screen=None, processes=1):
        if os.geteuid() != 0:
            raise unittest.SkipTest("needs root to run the viewer as a user of its own")
        # A user id no one else on the machine runs as, so that its process count is this process alone.
        uid = 61000 + os.getpid() % 1000
        home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(home, "runtime"), mode=0o700, exist_ok=True)
        picture = os.path.join(self.tmp, "red.bmp")
        write_bmp24(picture, PICTURE_W, PICTURE_H, lambda x, y: RED)
        os.chmod(self.tmp, 0o755)
        for path in (home, os.path.join(home, "runtime")):
            os.chown(path, uid, uid)
        env = screen.env() if screen else {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        if platform == "wayland":
            # The compositor's socket, in its private runtime folder, for that user too.
            os.chmod(screen.runtime, 0o711)
            os.chmod(screen.socket, 0o777)
        else:
            env.pop("WAYLAND_DISPLAY", None)
        env.update({"HOME": home, "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "QT_QPA_PLATFORM": platform})
        return subprocess.Popen(["prlimit", "--nproc=%d" % processes, "setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                                 "--clear-groups", PIXMORA, picture], env=env, stderr=subprocess.PIPE, text=True)

    def test_starts_offscreen_without_the_threads_that_read_ahead(self):
        proc = self.start_limited("offscreen")
        try:
            time.sleep(3)
            alive = proc.poll() is None
        finally:
            proc.kill()
            errors = proc.communicate(timeout=10)[1]
        self.assertTrue(alive, "ended with status %s: %s" % (proc.returncode, errors))
        self.assertIn("Thread creation error", errors, "the limit took effect")
        self.assertNotIn("system_error", errors)

    def test_says_on_x11_that_its_threads_cannot_start(self):
        # One process: no thread for the display's events; two: none for the session bus; three:
        # none to help paint, and Qt would wait for it for ever.
        for processes in (1, 2, 3):
            with self.subTest(processes=processes), Display(1000, 700) as display:
                proc = self.start_limited("xcb", display, processes)
                try:
                    errors = proc.communicate(timeout=30)[1]
                finally:
                    proc.kill()
                self.assertEqual(proc.returncode, 1, errors)
                ours = [line for line in errors.splitlines() if line.startswith("pixmora: ")]
                self.assertEqual(len(ours), 1, errors)
                self.assertIn("thread", ours[0])
                self.assertNotIn("system_error", errors)

    def test_says_on_wayland_that_its_threads_cannot_start(self):
        # Two threads read a compositor's events: with four processes none is left to help paint.
        with Compositor(1000, 700) as compositor:
            proc = self.start_limited("wayland", compositor, 4)
            try:
                errors = proc.communicate(timeout=30)[1]
            finally:
                proc.kill()
        self.assertEqual(proc.returncode, 1, errors)
        self.assertEqual([line for line in errors.splitlines() if line.startswith("pixmora: ")],
                         ["pixmora: too few threads can be started to show a window (a limit on processes or "
                          "memory is reached)"])

    def test_shows_the_picture_on_x11_with_room_for_qts_threads_alone(self):
        # The main thread, the display's events, the session bus and one painting helper, for a
        # picture stretched over a window large enough for Qt to share its drawing: no room to
        # read ahead.
        with Display(1000, 700) as display:
            proc = self.start_limited("xcb", display, 4)
            try:
                window = display.wait_window("^Pixmora$")
                x, y, w, h = display.geometry(window)

                def shown():
                    shot = display.screenshot()
                    return proc.poll() is not None or any(close_to(shot.pixel(x + 2, r), RED, 24)
                                                          for r in range(y, y + h))
                wait_for(shown, what="the picture")
                self.assertIsNone(proc.poll(), proc.stderr.read() if proc.poll() is not None else "")
            finally:
                proc.kill()
                errors = proc.communicate(timeout=10)[1]
        self.assertNotIn("pixmora: ", errors)


class MainWindowMenus(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.tmp, "home")
        self.picture = os.path.join(self.tmp, "red.bmp")
        write_bmp24(self.picture, PICTURE_W, PICTURE_H, lambda x, y: RED)

    def test_menu_bar_draws_its_japanese_captions(self):
        fonts = subprocess.run(["fc-list", ":lang=ja"], capture_output=True, text=True).stdout
        self.assertTrue(fonts.strip(), "no Japanese font: every caption would be empty boxes")
        with Display(1000, 700) as display, Program(display, home=self.home) as program:
            window = program.main_window()
            x, y, w, h = display.geometry(window)
            shot = self.assert_menu_captions_drawn(display, x, y)
            # Beyond the three captions the bar is empty.
            self.assertFalse([p for p in shot.region(x + 230, y + 2, 90, 16) if is_dark(p)])

    def picture_fills_client(self, display, window):
        x, y, w, h = display.geometry(window)
        shot = display.screenshot()
        return close_to(shot.pixel(x + w - 10, y + h - 10), RED, 24)

    def picture_at_own_size(self, display, window):
        """Red in the top left corner, and not beyond the picture's own size."""
        x, y, w, h = display.geometry(window)
        shot = display.screenshot()
        rows = [r for r in range(y, y + h) if close_to(shot.pixel(x + 2, r), RED, 24)]
        if not rows:
            return False
        top = rows[0]
        return (len(rows) == PICTURE_H and close_to(shot.pixel(x + PICTURE_W - 1, top), RED, 24)
                and not close_to(shot.pixel(x + PICTURE_W + 5, top), RED, 24)
                and not close_to(shot.pixel(x + w - 10, y + h - 10), RED, 24))

    def view_menu_marks(self, display, window):
        """Opens the View menu and tells which of its first two items carries the radio mark."""
        before = display.screenshot()
        display.key(window, "alt+v")
        x, y, w, h = display.geometry(window)

        def popup():
            shot = display.screenshot()
            rows = [r for r in range(y + 18, min(y + 150, shot.height))
                    if shot.pixel(x + 100, r) != before.pixel(x + 100, r)]
            return (shot, rows[0], rows[-1]) if rows else None
        shot, top, bottom = wait_for(popup, what="the View menu")
        # Two text rows and a separator above the preview switch: the first item's row is the
        # top third of the popup, the second item's row the next.
        row_h = (bottom - top) // 3.4
        marks = []
        for item in range(2):
            band = range(int(top + 3 + item * row_h), int(top + (item + 1) * row_h - 2))
            # The highlighted first item draws its mark light on dark; either way it contrasts with
            # the row's own background at the left edge of the popup.
            xs = [c for c in range(x + 1, x + 400) if shot.pixel(c, band[len(band) // 2]) != before.pixel(c, band[len(band) // 2])]
            left = xs[0] if xs else x + 60
            background = shot.pixel(left + 2, band[0])
            contrast = [1 for r in band for c in range(left + 8, left + 22)
                        if sum(abs(a - b) for a, b in zip(shot.pixel(c, r), background)) > 200]
            marks.append(len(contrast) > 6)
        display.key(window, "Escape")
        return marks

    def test_picture_mode_chosen_in_the_menu_is_stored_and_back_at_the_next_start(self):
        with Display(1000, 700) as display:
            with Program(display, [self.picture], home=self.home) as first:
                window = first.main_window()
                wait_for(lambda: self.picture_fills_client(display, window), what="the stretched picture")
                self.assertEqual(self.view_menu_marks(display, window), [True, False])
                # 画像サイズに合わせる has no access key: it is the second item.
                display.key(window, "alt+v", "Down", "Return")
                wait_for(lambda: "Target=Picture" in first.settings_text(), what="Target=Picture in the file")
                self.assertIn("[Setting]", first.settings_text())
                wait_for(lambda: self.picture_at_own_size(display, window), what="the picture at its own size")
                display.key(window, "alt+f", "x")  # 終了(X)
                self.assertEqual(first.wait_exit(10), 0)
                self.assertFalse(display.find_windows("^Pixmora$"))

            with Program(display, [self.picture], home=self.home) as second:
                window = second.main_window()
                wait_for(lambda: self.picture_at_own_size(display, window), what="Picture mode at start")
                self.assertEqual(self.view_menu_marks(display, window), [False, True])
                self.assertIn("Target=Picture", second.settings_text())


if __name__ == "__main__":
    unittest.main()
