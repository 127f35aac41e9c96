"""Opening and dropping a picture in a real X server, and the command line.

The picture has four coloured quadrants, so a screenshot tells whether it is
stretched over the client area (Image mode) or sits at its own size in the
top left corner (Picture mode).
"""

import os
import subprocess
import time
import unittest

from harness import Display, E2ETestCase, Program, close_to, wait_for, write_bmp24

RED, GREEN, BLUE, YELLOW = (220, 30, 30), (30, 200, 60), (40, 60, 220), (240, 220, 20)
W, H = 40, 30  # the picture; each quadrant is 20 x 15


def quadrant(x, y):
    if y < H // 2:
        return RED if x < W // 2 else GREEN
    return BLUE if x < W // 2 else YELLOW


def drag_source_binary():
    return os.path.join(os.environ.get("PIXMORA_BUILD_DIR", ""), "tests", "tools", "drag_source",
                        "pixmora-drag-source")


class OpenAndDrop(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.picture = os.path.join(self.tmp, "quadrants.bmp")
        write_bmp24(self.picture, W, H, quadrant)

    def home_with(self, target):
        home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(home, "config", "Pixmora"), exist_ok=True)
        with open(os.path.join(home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\nTarget=%s\n" % target)
        return home

    def client_top(self, display, window):
        """The first row below the menu bar that shows the picture's red corner."""
        x, y, w, h = display.geometry(window)

        def find():
            shot = display.screenshot()
            for row in range(y, y + h):
                if close_to(shot.pixel(x + 2, row), RED, 24):
                    return shot, row
            return None
        shot, top = wait_for(find, timeout=10, what="the picture on the screen")
        self.assertLess(top - y, 60, "the picture starts right below the menu bar")
        return shot, top

    def assert_stretched(self, display, window):
        x, y, w, h = display.geometry(window)
        shot, top = self.client_top(display, window)
        ch = y + h - top
        # Each quadrant fills a quarter of the client area, up to its edges;
        # points are kept away from the blended borders between quadrants.
        for fx, fy, colour in ((0.02, 0.03, RED), (0.47, 0.47, RED), (0.53, 0.03, GREEN), (0.98, 0.47, GREEN),
                               (0.02, 0.53, BLUE), (0.47, 0.98, BLUE), (0.53, 0.53, YELLOW), (0.98, 0.98, YELLOW)):
            px, py = x + int(fx * w), top + int(fy * ch)
            self.assertTrue(close_to(shot.pixel(px, py), colour, 24),
                            "%s at (%d, %d), expected %s" % (shot.pixel(px, py), px, py, colour))

    def assert_own_size_top_left(self, display, window):
        x, y, w, h = display.geometry(window)
        shot, top = self.client_top(display, window)
        for px, py, colour in ((0, 0, RED), (19, 14, RED), (20, 0, GREEN), (39, 14, GREEN),
                               (0, 15, BLUE), (19, 29, BLUE), (20, 15, YELLOW), (39, 29, YELLOW)):
            self.assertEqual(shot.pixel(x + px, top + py), colour, "picture pixel (%d, %d)" % (px, py))
        for px, py in ((40, 0), (40, 29), (0, 30), (39, 30), (w // 2, (y + h - top) // 2)):
            self.assertNotIn(shot.pixel(x + px, top + py), (RED, GREEN, BLUE, YELLOW),
                             "outside the picture at (%d, %d)" % (px, py))

    def test_open_dialog_shows_the_chosen_picture_stretched(self):
        with Display(1000, 700) as display, Program(display, home=self.home_with("Image")) as program:
            window = program.main_window()
            display.open_menu(window, "alt+f")
            display.xdotool("key", "o")
            dialog = display.wait_window("^フォルダ選択$")
            display.focus(dialog)
            display.type(self.picture)
            # The pointer rests on the bare screen: without a window manager
            # the keyboard would follow it there, to no window at all.
            display.xdotool("mousemove", "--sync", 990, 690)
            display.key(dialog, "Return")
            wait_for(lambda: not display.find_windows("^フォルダ選択$"), what="the dialog to close")
            self.assert_stretched(display, window)
            wait_for(lambda: "Folder=" + self.tmp + "/" in program.settings_text(), what="the stored folder")
            display.key_to_whichever_window("alt+f")

    def test_drop_from_another_program_shows_the_picture_at_its_own_size(self):
        helper = drag_source_binary()
        self.assertTrue(os.access(helper, os.X_OK), helper)
        with Display(1000, 700) as display, Program(display, home=self.home_with("Picture")) as program:
            window = program.main_window()
            source = subprocess.Popen([helper, "800", "550", self.picture], env=display.env(),
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.addCleanup(source.stdout.close)
            self.addCleanup(source.wait, 5)
            self.addCleanup(source.kill)
            source_window = display.wait_window("^pixmora-drag-source$")
            sx, sy, sw, sh = display.geometry(source_window)
            x, y, w, h = display.geometry(window)
            start, end = (sx + sw // 2, sy + sh // 2), (x + w // 2, y + h // 2)
            display.xdotool("mousemove", "--sync", *start)
            display.xdotool("mousedown", 1)
            for i in range(1, 11):
                display.xdotool("mousemove", "--sync", start[0] + (end[0] - start[0]) * i // 10,
                                start[1] + (end[1] - start[1]) * i // 10)
                time.sleep(0.05)
            display.xdotool("mouseup", 1)
            self.assertEqual(source.stdout.readline().strip(), "dropped")
            self.assert_own_size_top_left(display, window)
            self.assertNotIn("Folder", program.settings_text(), "a drop remembers no folder")

    def test_command_line_file_relative_to_the_current_folder(self):
        os.makedirs(os.path.join(self.tmp, "cwd"))
        write_bmp24(os.path.join(self.tmp, "cwd", "Here.BMP"), W, H, quadrant)
        with open(os.path.join(self.tmp, "cwd", "note.txt"), "w") as f:
            f.write("not a picture")
        old = os.getcwd()
        os.chdir(os.path.join(self.tmp, "cwd"))
        self.addCleanup(os.chdir, old)
        with Display(1000, 700) as display:
            # Further files are ignored, as a drop ignores them.
            with Program(display, ["Here.BMP", "note.txt"], home=self.home_with("Image")) as program:
                window = program.main_window()
                self.assert_stretched(display, window)
                # The command line is handled before the program takes any
                # input: once it has taken some, a message about the second
                # file would be up.
                def messages():
                    return [w for w in display.find_windows("^Pixmora$") if w != window]
                display.wait_idle(window, blocked=messages)
                self.assertEqual(messages(), [], "no message")
            with Program(display, ["note.txt", "Here.BMP"], home=self.home_with("Image")) as program:
                program.main_window()
                wait_for(lambda: len(display.find_windows("^Pixmora$")) == 2, what="the not-a-bitmap message")

    def test_command_line_name_whose_bytes_are_not_utf8_shows_that_file(self):
        # The quadrants are in "a\xfe.bmp"; beside it, under the name Qt's
        # text would make of those bytes (U+FFFD for the byte), a blue one.
        named = os.fsdecode(os.fsencode(self.tmp) + b"/a\xfe.bmp")
        write_bmp24(named, W, H, quadrant)
        write_bmp24(os.path.join(self.tmp, "a\ufffd.bmp"), W, H, lambda x, y: BLUE)
        with Display(1000, 700) as display, Program(display, [named], home=self.home_with("Image")) as program:
            self.assert_stretched(display, program.main_window())


if __name__ == "__main__":
    unittest.main()
