"""The viewer as a native Wayland client, on a real compositor (weston, see
wayland.py): the program has no X display at all, so whatever it shows it
shows through Wayland.

Under Wayland the compositor places every window and a client cannot ask for
a place; the sizes are the program's own. weston offers no server-side
decorations, so Qt draws each window's title bar and frame itself, inside
the window's size."""

import os
import stat
import subprocess
import unittest

from harness import E2ETestCase, Program, close_to, wait_for, write_bmp24
from test_preview import COLOURS, centre, colour_index, design_layout
from wayland import BACKGROUND, Compositor

RED, GREEN = (220, 30, 30), (30, 200, 60)
ABOUT = "Pixmoraのﾊﾞｰｼﾞｮﾝ情報"
DIALOG = "フォルダ選択"


def drag_source_binary():
    return os.path.join(os.environ.get("PIXMORA_BUILD_DIR", ""), "tests", "tools", "drag_source",
                        "pixmora-drag-source")


class Wayland(E2ETestCase):
    def setUp(self):
        super().setUp()
        fonts = subprocess.run(["fc-list", ":lang=ja"], capture_output=True, text=True).stdout
        self.assertTrue(fonts.strip(), "no Japanese font: every caption would be empty boxes")
        self.home = os.path.join(self.tmp, "home")
        self.red = os.path.join(self.tmp, "red.bmp")
        write_bmp24(self.red, 40, 30, lambda x, y: RED)

    def program(self, compositor, args=(), extra_env=None):
        # No X display to fall back on: a client that comes up is on Wayland.
        env = {"DISPLAY": None}
        env.update(extra_env or {})
        return Program(compositor, args, home=self.home, extra_env=env)

    def write_settings(self, text):
        os.makedirs(os.path.join(self.home, "config", "Pixmora"), exist_ok=True)
        with open(os.path.join(self.home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\n" + text)

    def colour_at(self, compositor, x, y):
        return compositor.screenshot().pixel(x, y)

    def shows(self, compositor, window, colour):
        """The main window's client area shows `colour` stretched over it, up to its far corner."""
        x, y, w, h = window.client
        return close_to(self.colour_at(compositor, x + w - 6, y + h - 6), colour, 24)

    def open_menu(self, compositor, key, window="Pixmora"):
        compositor.wait_focused(window)
        return compositor.hold(key, lambda: (compositor.popups() or [None])[0], what="the menu of " + key)

    def open_with_dialog(self, compositor, path):
        self.open_menu(compositor, "alt+f")
        compositor.key("o")  # 開く(O)
        compositor.wait_focused(DIALOG)
        compositor.type(path)
        compositor.key("Return")
        wait_for(lambda: not compositor.windows(DIALOG), what="the dialog to close")

    def test_comes_up_with_its_menu_bar_and_the_named_file_and_file_exit_ends_it(self):
        with Compositor(1000, 700) as compositor, self.program(compositor, [self.red]) as program:
            window = compositor.wait_window("Pixmora")
            # Form_Load's size, a third of the screen each way, title bar and frame included.
            self.assertEqual((window.width, window.height), (333, 233))
            x, y, w, h = window.client
            self.assert_menu_captions_drawn(compositor, x, y)
            wait_for(lambda: self.shows(compositor, window, RED), what="the named file, stretched")
            self.assertTrue(close_to(self.colour_at(compositor, x + 4, y + 40), RED, 24))

            self.open_menu(compositor, "alt+f")
            compositor.key("x")  # 終了(X)
            self.assertEqual(program.wait_exit(10), 0)
            self.assertFalse(compositor.windows("Pixmora"))
            # The screen follows the scene a frame later.
            wait_for(lambda: compositor.screenshot().pixel(x + w // 2, y + h // 2) == BACKGROUND,
                     what="the desktop where the window was")

    def test_pointer_in_the_menus_and_the_print_question(self):
        with Compositor(1000, 700) as compositor, self.program(compositor, [self.red]) as program:
            window = compositor.wait_window("Pixmora")
            x, y, w, h = window.client
            wait_for(lambda: self.shows(compositor, window, RED), what="the picture")

            # 表示 opened by the pointer, its second item 画像サイズに合わせる clicked.
            compositor.click(x + 110, y + 8)
            popup = wait_for(lambda: (compositor.popups() or [None])[0], what="the View menu")
            rows = popup.height // 3
            compositor.click(popup.x + popup.width // 2, popup.y + rows + rows // 2)
            wait_for(lambda: "Target=Picture" in program.settings_text(), what="Target=Picture stored")
            wait_for(lambda: not self.shows(compositor, window, RED), what="the picture at its own size")
            self.assertTrue(close_to(self.colour_at(compositor, x + 4, y + 24), RED, 24))

            # ファイル, 印刷 asks first; いいえ (N) leaves it at the question.
            self.open_menu(compositor, "alt+f")
            compositor.key("p")
            question = compositor.wait_window("Pixmora", count=2)
            self.assertLess(question.width * question.height, window.width * window.height)
            compositor.wait_focused("Pixmora")
            compositor.key("n")
            wait_for(lambda: len(compositor.windows("Pixmora")) == 1, what="the question to close")
            self.assertIsNone(program.proc.poll())

    def test_open_dialog_then_a_drop_from_another_wayland_client(self):
        helper = drag_source_binary()
        self.assertTrue(os.access(helper, os.X_OK), helper)
        green = os.path.join(self.tmp, "green.bmp")
        write_bmp24(green, 40, 30, lambda x, y: GREEN)
        with Compositor(1000, 700) as compositor, self.program(compositor) as program:
            window = compositor.wait_window("Pixmora")
            self.open_with_dialog(compositor, green)
            wait_for(lambda: self.shows(compositor, window, GREEN), what="the chosen picture")
            wait_for(lambda: "Folder=" + self.tmp + "/" in program.settings_text(), what="the stored folder")

            source = subprocess.Popen([helper, "0", "0", self.red], env=program.env(), stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True)
            self.addCleanup(source.stdout.close)
            self.addCleanup(source.wait, 5)
            self.addCleanup(source.kill)
            # Its window's place is the compositor's choice; its grey is plain to find.
            helper_window = compositor.wait_window("pixmora-drag-source")
            hx, hy, hw, hh = helper_window.client
            wait_for(lambda: self.colour_at(compositor, hx + hw // 2, hy + hh // 2) == (128, 128, 128),
                     what="the drag source drawn")
            x, y, w, h = window.client
            target = (x + w - 30, y + h - 30)
            if hx <= target[0] < hx + hw and hy <= target[1] < hy + hh:
                target = (x + 30, y + h - 30)
            compositor.drag((hx + hw // 2, hy + hh // 2), target)
            self.assertEqual(source.stdout.readline().strip(), "dropped")
            wait_for(lambda: self.shows(compositor, window, RED), what="the dropped picture")

    def test_preview_pages_and_its_thumbnail_click_shows_the_file(self):
        folder = os.path.join(self.tmp, "pictures") + "/"
        os.makedirs(folder)
        for k, colour in enumerate(COLOURS):
            write_bmp24(os.path.join(folder, "pic%d.bmp" % (k + 1)), 40, 30, lambda x, y, c=colour: c)
        self.write_settings("Target=Image\nPreview=On\n")
        slots, next_button = design_layout()
        with Compositor(1000, 700) as compositor, self.program(compositor) as program:
            main = compositor.wait_window("Pixmora")
            self.open_with_dialog(compositor, folder + "pic1.bmp")
            preview = compositor.wait_window(folder)
            origin = preview.client[:2]
            self.assertEqual(preview.client[2:], (409, 158), "the design client area, 6135 x 2370 twips")

            def slot_colours():
                shot = compositor.screenshot()
                return [colour_index(shot.pixel(*centre(rect, origin))) for rect in slots]
            wait_for(lambda: slot_colours() == list(range(10)), what="the first ten thumbnails")

            compositor.click(*centre(next_button, origin))  # 次
            wait_for(lambda: slot_colours() == [10, 11] + [None] * 8, what="the second page")

            # A click on the second thumbnail shows pic12 in the main window,
            # seen wherever the preview does not cover it.
            compositor.click(*centre(slots[1], origin))
            mx, my, mw, mh = main.client
            px, py, pw, ph = preview.rect
            points = [(mx + 4, my + mh - 4), (mx + mw // 2, my + mh - 4), (mx + mw - 4, my + mh - 4),
                      (mx + mw - 4, my + 30)]
            points = [(a, b) for a, b in points if not (px <= a < px + pw and py <= b < py + ph)]
            self.assertTrue(points, "the preview covers the main window's edges")
            wait_for(lambda: all(colour_index(self.colour_at(compositor, a, b)) == 11 for a, b in points),
                     what="pic12 in the main window")
            self.assertIsNone(program.proc.poll())

    def test_about_box_starts_system_information_and_closes(self):
        mark = os.path.join(self.tmp, "started")
        sysinfo = os.path.join(self.tmp, "sysinfo")
        with open(sysinfo, "w") as f:
            f.write("#!/bin/sh\necho started > '%s'\n" % mark)
        os.chmod(sysinfo, stat.S_IRWXU)
        hive = os.path.join(self.tmp, "HKEY_LOCAL_MACHINE.reg")
        with open(hive, "w", encoding="utf-8") as f:
            f.write("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                    "\"PATH\"=\"%s\"\n" % sysinfo)
        with Compositor(1000, 700) as compositor, \
                self.program(compositor, extra_env={"PIXMORA_HKLM": hive}) as program:
            compositor.wait_window("Pixmora")
            self.open_menu(compositor, "alt+h")
            compositor.key("v")  # バージョン(V)
            about = compositor.wait_window(ABOUT)
            self.assertEqual(about.client[2:], (382, 237), "5730 x 3555 twips")
            x, y = about.client[:2]
            # Its icon's red tile, inside the box's two-pixel frame.
            wait_for(lambda: close_to(self.colour_at(compositor, x + 27, y + 24), (224, 64, 48)),
                     what="the box drawn")
            # weston has no task bar, and Wayland no request to stay off one:
            # there is nothing to check about it here.

            compositor.wait_focused(ABOUT)
            compositor.key("alt+s")  # ｼｽﾃﾑ情報(S)...
            wait_for(lambda: os.path.exists(mark), what="the system-information program")
            self.assertTrue(compositor.windows(ABOUT), "the box stays open")
            compositor.key("Escape")
            wait_for(lambda: not compositor.windows(ABOUT), what="the box to close")
            self.assertTrue(compositor.windows("Pixmora"))
            self.assertIsNone(program.proc.poll())


if __name__ == "__main__":
    unittest.main()
