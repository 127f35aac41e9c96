"""The thumbnail preview in a real X server: a file opened with the preview
switch on brings up the folder's thumbnails, 次 pages them, a click on one
shows it in the main window, and closing the main window closes both.

Each bitmap of the folder is one plain colour, so a screenshot tells which
file every slot shows.
"""

import os
import unittest

from harness import Display, E2ETestCase, Program, close_to, send_close_request, wait_for, write_bmp24

COLOURS = [(220, 30, 30), (30, 200, 60), (40, 60, 220), (240, 220, 20), (200, 40, 200), (20, 200, 210),
           (250, 140, 20), (120, 40, 10), (10, 90, 40), (130, 70, 220), (0, 0, 0), (255, 160, 200)]
TWIPS_PER_PIXEL = 15  # 96 DPI under Xvfb


def design_layout():
    """Slot rectangles and the 次 button in pixels from the client's corner, for
    the window's design client area of 6135 x 2370 twips."""
    w = round((6135 - 120) / 5)
    h = round((2370 - 255 - 80) / 2)
    slots = []
    for i in range(10):
        c = i % 5
        left = w * c + 20 * (c + 1)
        top = 20 if i < 5 else h + 40
        slots.append((left / TWIPS_PER_PIXEL, top / TWIPS_PER_PIXEL, w / TWIPS_PER_PIXEL, h / TWIPS_PER_PIXEL))
    next_button = ((3 * w + 80) / TWIPS_PER_PIXEL, (2 * h + 60) / TWIPS_PER_PIXEL,
                   1095 / TWIPS_PER_PIXEL, 255 / TWIPS_PER_PIXEL)
    return slots, next_button


def centre(rect, origin):
    x, y, w, h = rect
    return int(origin[0] + x + w / 2), int(origin[1] + y + h / 2)


def colour_index(rgb):
    for k, c in enumerate(COLOURS):
        if close_to(rgb, c, 24):
            return k
    return None


class Preview(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.tmp, "pictures") + "/"
        os.makedirs(self.folder)
        for k, colour in enumerate(COLOURS):
            write_bmp24(os.path.join(self.folder, "pic%d.bmp" % (k + 1)), 40, 30, lambda x, y, c=colour: c)
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(self.home, "config", "Pixmora"))
        with open(os.path.join(self.home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\nTarget=Image\nPreview=On\n")

    def open_with_dialog(self, display, window, path):
        display.open_menu(window, "alt+f")
        display.xdotool("key", "o")
        dialog = display.wait_window("^フォルダ選択$")
        display.focus(dialog)
        display.type(path)
        display.key(dialog, "Return")
        wait_for(lambda: not display.find_windows("^フォルダ選択$"), what="the dialog to close")

    def slot_colours(self, display, origin, slots):
        shot = display.screenshot()
        return [colour_index(shot.pixel(*centre(rect, origin))) for rect in slots]

    def main_window_colour(self, display, main, preview):
        """The colour at the main window's left and bottom edges, where the
        preview window, placed by its design position, does not cover it."""
        mx, my, mw, mh = display.geometry(main)
        px, py, pw, ph = display.geometry(preview)
        shot = display.screenshot()
        points = [(mx + 4, my + mh - 4), (mx + mw // 2, my + mh - 4), (mx + mw - 4, my + mh - 4)]
        points = [(x, y) for x, y in points if not (px <= x < px + pw and py <= y < py + ph)]
        self.assertTrue(points, "the preview covers the main window's bottom edge")
        found = {colour_index(shot.pixel(x, y)) for x, y in points}
        return found.pop() if len(found) == 1 else None

    def open_preview(self, display, program, slots):
        """Opens pic1 with the dialog: the preview, captioned with the folder,
        shows its first ten files. Gives the main window, the preview and the
        preview's geometry."""
        main = program.main_window()
        self.open_with_dialog(display, main, self.folder + "pic1.bmp")
        preview = display.wait_window("^" + self.folder + "$")
        x, y, w, h = display.geometry(preview)
        wait_for(lambda: self.slot_colours(display, (x, y), slots) == list(range(10)),
                 what="the first ten thumbnails")
        return main, preview, (x, y, w, h)

    def test_open_page_click_and_close(self):
        slots, next_button = design_layout()
        with Display(1366, 768) as display, Program(display, home=self.home) as program:
            main, preview, (x, y, w, h) = self.open_preview(display, program, slots)
            self.assertEqual((w, h), (409, 158), "the design client area, 6135 x 2370 twips")
            wait_for(lambda: self.main_window_colour(display, main, preview) == 0, what="pic1 in the main window")

            # 次 shows the last two files; the eight slots after them are empty.
            display.click(*centre(next_button, (x, y)))
            wait_for(lambda: self.slot_colours(display, (x, y), slots) == [10, 11] + [None] * 8,
                     what="the second page")

            # A click on the second thumbnail shows pic12 stretched in the main window.
            display.click(*centre(slots[1], (x, y)))
            wait_for(lambda: self.main_window_colour(display, main, preview) == 11, what="pic12 in the main window")
            self.assertEqual(self.slot_colours(display, (x, y), slots), [10, 11] + [None] * 8, "the page stays")

            # The main window's close box closes the preview too, and the program ends.
            send_close_request(display.name, main)
            self.assertEqual(program.wait_exit(10), 0)
            self.assertFalse(display.find_windows("^Pixmora$"))
            self.assertFalse(display.find_windows("^" + self.folder + "$"))
            self.assertIn("Folder=" + self.folder, program.settings_text())

    def test_keyboard_from_the_preview_to_the_main_window(self):
        slots, _ = design_layout()
        with Display(1366, 768) as display, Program(display, home=self.home) as program:
            main, preview, (x, y, _, _) = self.open_preview(display, program, slots)

            def shows(index, what):
                wait_for(lambda: self.main_window_colour(display, main, preview) == index, what=what)

            # The focus starts on 次; Tab skips the disabled 前 to the first
            # thumbnail and goes on through them; the arrow keys move along a
            # row and between the rows; Enter opens the focused one.
            display.key(preview, "Tab", "Tab", "Right", "Down", "Return")
            shows(7, "pic8, below the third thumbnail, in the main window")
            # Shift+Tab goes back a thumbnail; Space opens it too.
            display.key(preview, "shift+Tab", "space")
            shows(6, "pic7 in the main window")
            # Back past the first thumbnail to 次, which pages on.
            display.key(preview, *["shift+Tab"] * 7, "space")
            wait_for(lambda: self.slot_colours(display, (x, y), slots) == [10, 11] + [None] * 8,
                     what="the second page, paged by 次 from the keyboard")
            # The empty slots are skipped: from the last thumbnail Tab comes round to 前.
            display.key(preview, "Tab", "Tab", "Return")
            shows(11, "pic12 in the main window")
            display.key(preview, "Tab", "space")
            wait_for(lambda: self.slot_colours(display, (x, y), slots) == list(range(10)),
                     what="the first page again, paged by 前")


if __name__ == "__main__":
    unittest.main()
