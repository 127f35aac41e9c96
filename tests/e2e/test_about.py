"""The About box in a real X server: opened from the Help menu, what it draws,
its access key starting the system-information program named in the registry
hive, and its life after the main window has closed."""

import os
import stat
import subprocess
import unittest

from harness import Display, E2ETestCase, Program, close_to, is_dark, wait_for

CAPTION = "^Pixmoraのﾊﾞｰｼﾞｮﾝ情報$"
# Places in the box's client area, in pixels at 15 twips a pixel.
ICON = (18, 18)  # inside the box's two-pixel frame
DESCRIPTION = (70, 75, 259, 78)   # ｱﾌﾟﾘｹｰｼｮﾝの説明
DISCLAIMER = (17, 175, 258, 55)   # 警告: ...
VERSION = (70, 52, 259, 15)       # ﾊﾞｰｼﾞｮﾝ 1.0.0
OK_BUTTON = (284 + 44, 175 + 11)


class Ink:
    """The dark pixels of a text's box in a screenshot."""

    def __init__(self, shot, x, y, w, h):
        self.rows = [[is_dark(shot.pixel(x + c, y + r)) for c in range(w)] for r in range(h)]

    def count(self):
        return sum(map(sum, self.rows))

    def glyph_runs(self):
        """Runs of columns holding ink, left to right: roughly one a character."""
        columns = [any(row[c] for row in self.rows) for c in range(len(self.rows[0]))]
        return sum(1 for i, dark in enumerate(columns) if dark and (i == 0 or not columns[i - 1]))

    def widest_row(self):
        """The share of the inked width that the most inked row covers. A missing
        glyph is drawn as an empty box, and a line of boxes has rows of ink right
        across; real characters do not."""
        columns = [c for c in range(len(self.rows[0])) if any(row[c] for row in self.rows)]
        if not columns:
            return 0.0
        span = columns[-1] - columns[0] + 1
        return max(sum(row) for row in self.rows) / span


class AboutBox(E2ETestCase):
    def setUp(self):
        super().setUp()
        fonts = subprocess.run(["fc-list", ":lang=ja"], capture_output=True, text=True).stdout
        self.assertTrue(fonts.strip(), "no Japanese font: every text would be empty boxes")
        # The stand-in for the system-information program: it leaves a mark when it starts.
        self.mark = os.path.join(self.tmp, "started")
        self.sysinfo = os.path.join(self.tmp, "sys info", "sysinfo")
        os.makedirs(os.path.dirname(self.sysinfo))
        with open(self.sysinfo, "w") as f:
            f.write("#!/bin/sh\necho started > '%s'\n" % self.mark)
        os.chmod(self.sysinfo, stat.S_IRWXU)
        self.hive = os.path.join(self.tmp, "HKEY_LOCAL_MACHINE.reg")
        with open(self.hive, "w", encoding="utf-8") as f:
            f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                    "\"PATH\"=\"%s\"\r\n" % self.sysinfo)

    def program(self, display):
        return Program(display, extra_env={"PIXMORA_HKLM": self.hive})

    def open_about(self, display, main):
        display.key(main, "alt+h", "v")  # ヘルプ, バージョン(V)
        return display.wait_window(CAPTION)

    def test_version_shows_the_box_whose_access_key_starts_system_information_and_esc_closes_it(self):
        with Display(1000, 700) as display, self.program(display) as program:
            main = program.main_window()
            about = self.open_about(display, main)
            x, y, w, h = display.geometry(about)
            self.assertEqual((w, h), (382, 237))  # 5730 x 3555 twips

            def drawn():
                shot = display.screenshot()
                return shot if Ink(shot, x + DESCRIPTION[0], y + DESCRIPTION[1], *DESCRIPTION[2:]).count() > 80 \
                    else None
            shot = wait_for(drawn, what="the box's texts")

            # Its icon: two tiles above a box with a purple arched opening, on the dialog's own background.
            ix, iy = x + ICON[0], y + ICON[1]
            self.assertTrue(close_to(shot.pixel(ix + 9, iy + 6), (224, 64, 48)), shot.pixel(ix + 9, iy + 6))
            self.assertTrue(close_to(shot.pixel(ix + 21, iy + 6), (48, 120, 224)), shot.pixel(ix + 21, iy + 6))
            self.assertTrue(close_to(shot.pixel(ix + 15, iy + 24), (120, 40, 160)), shot.pixel(ix + 15, iy + 24))
            self.assertEqual(shot.pixel(ix, iy), shot.pixel(x + 2, y + 2))  # transparent corner

            # The Japanese texts are characters, not empty boxes.
            for name, (lx, ly, lw, lh), runs in (("description", DESCRIPTION, 8), ("disclaimer", DISCLAIMER, 4),
                                                 ("version", VERSION, 8)):
                ink = Ink(shot, x + lx, y + ly, lw, lh)
                self.assertGreaterEqual(ink.glyph_runs(), runs, name)
                self.assertLess(ink.widest_row(), 0.6, name)

            # The etched rule: grey, then two rows of white.
            self.assertEqual(shot.pixel(x + 100, y + 163), (128, 128, 128))
            self.assertEqual(shot.pixel(x + 100, y + 164), (255, 255, 255))

            # No task-bar button: the window asks the desktop to leave it out. No owner: it is
            # transient for no window, so the desktop may stack the main window above it.
            props = subprocess.run(["xprop", "-id", str(about), "_NET_WM_STATE", "WM_TRANSIENT_FOR"],
                                   env=display.env(), capture_output=True, text=True).stdout
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", props)
            self.assertIn("WM_TRANSIENT_FOR:  not found", props)
            # Neither minimise nor maximise among what the desktop may offer (Motif functions 0x8, 0x10).
            motif = subprocess.run(["xprop", "-id", str(about), "_MOTIF_WM_HINTS"], env=display.env(),
                                   capture_output=True, text=True).stdout
            flags, functions = [int(v, 16) for v in motif.split("=")[1].split(",")[:2]]
            self.assertTrue(flags & 1, motif)
            self.assertFalse(functions & 0x18, motif)

            display.key(about, "alt+s")  # ｼｽﾃﾑ情報(S)...
            wait_for(lambda: os.path.exists(self.mark), what="the system-information program")
            # The mark is left from inside the button's handler: once the program
            # has taken new input, a message from the same handler would be up.
            def messages():
                return [w for w in display.find_windows("^Pixmora$") if w != main]
            display.wait_idle(main, blocked=messages)
            self.assertEqual(messages(), [], "a message came as well")
            self.assertTrue(display.find_windows(CAPTION), "the box stays open")

            display.key(about, "Escape")
            wait_for(lambda: not display.find_windows(CAPTION), what="the box to close")
            self.assertTrue(display.find_windows("^Pixmora$"))
            self.assertIsNone(program.proc.poll())

    def test_after_the_could_not_start_message_the_focus_is_back_in_the_box(self):
        with open(self.hive, "w", encoding="utf-8") as f:
            f.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                    "\"PATH\"=\"%s\"\r\n" % os.path.join(self.tmp, "no such program"))
        with Display(1000, 700) as display, self.program(display) as program:
            main = program.main_window()
            about = self.open_about(display, main)
            display.key(about, "alt+s")
            message = wait_for(lambda: [w for w in display.find_windows("^Pixmora$") if w != main],
                               what="the message that system information cannot be used")[0]
            # The pointer rests on the main window, beside the box: without a
            # window manager the keyboard would follow it there.
            mx, my, _, mh = display.geometry(main)
            x, y, _, _ = display.geometry(about)
            self.assertLess(mx + 5, x)
            display.xdotool("mousemove", mx + 5, my + mh - 5)
            display.key(message, "Return")
            wait_for(lambda: message not in display.find_windows("^Pixmora$"), what="the message to close")
            # Escape to whichever window has the keyboard now, as a user presses it.
            display.xdotool("key", "Escape")
            wait_for(lambda: not display.find_windows(CAPTION), what="Escape to close the box")
            self.assertEqual(display.find_windows("^Pixmora$"), [main])
            self.assertFalse(os.path.exists(self.mark))

    def test_the_box_outlives_the_main_window_and_the_program_ends_when_it_closes(self):
        with Display(1000, 700) as display, self.program(display) as program:
            main = program.main_window()
            about = self.open_about(display, main)
            display.key(main, "alt+f", "x")  # ファイル, 終了(X)
            wait_for(lambda: not display.find_windows("^Pixmora$"), what="the main window to close")
            self.assertEqual(display.find_windows(CAPTION), [about])
            self.assertIsNone(program.proc.poll())

            x, y, w, h = display.geometry(about)
            display.click(x + OK_BUTTON[0], y + OK_BUTTON[1])
            self.assertEqual(program.wait_exit(10), 0)
            self.assertFalse(display.find_windows(CAPTION))
            self.assertFalse(os.path.exists(self.mark))


if __name__ == "__main__":
    unittest.main()
