"""The thumbnail preview in a real X server: a file opened with the preview
switch on brings up the folder's thumbnails, 次 pages them, a click on one
shows it in the main window, and closing the main window closes both. The
focused thumbnail is framed so that it can be seen on any picture.

Each bitmap of the folder is one plain colour, so a screenshot tells which
file every slot shows.
"""

import os
import random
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


class PreviewCase(E2ETestCase):
    """A home whose settings have the preview switch on."""

    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(self.home, "config", "Pixmora"))
        with open(os.path.join(self.home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\nTarget=Image\nPreview=On\n")

    @staticmethod
    def open_with_dialog(display, window, path):
        """File, 開く, the path typed into the dialog's name box. The dialog is
        found as the window that is not `window`: where the program's locale
        is not installed, Qt writes its Japanese title into the old title
        property as Latin-1, and xdotool cannot match the name."""
        display.open_menu(window, "alt+f")
        display.xdotool("key", "o")
        dialog = wait_for(lambda: ([w for w in display.find_windows(".") if w != window] or [None])[0],
                          what="the open dialog")
        display.focus(dialog)
        display.type(path)
        display.key(dialog, "Return")
        wait_for(lambda: dialog not in display.find_windows("."), what="the dialog to close")


class Preview(PreviewCase):
    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.tmp, "pictures") + "/"
        os.makedirs(self.folder)
        for k, colour in enumerate(COLOURS):
            write_bmp24(os.path.join(self.folder, "pic%d.bmp" % (k + 1)), 40, 30, lambda x, y, c=colour: c)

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

    def test_the_keyboard_goes_back_to_the_main_window_when_the_dialog_is_cancelled(self):
        slots, _ = design_layout()
        with Display(1366, 768) as display, Program(display, home=self.home) as program:
            main, preview, (x, y, _, _) = self.open_preview(display, program, slots)
            display.focus(main)
            display.key_to_whichever_window("alt+f")
            display.xdotool("key", "o")
            dialog = wait_for(lambda: ([w for w in display.find_windows(".") if w not in (main, preview)] or
                                       [None])[0], what="the open dialog")
            # The pointer rests on the preview: without a window manager the
            # keyboard would follow it there when the dialog goes.
            display.xdotool("mousemove", "--sync", *centre(slots[0], (x, y)))
            display.key(dialog, "Escape")
            wait_for(lambda: dialog not in display.find_windows("."), what="the dialog to close")
            display.key_to_whichever_window("alt+f")


class FocusMark(PreviewCase):
    """Under a Japanese locale at 1x: the window opens with no thumbnail
    focused (both buttons are off with four files); Tab and the arrow keys
    then move a frame from thumbnail to thumbnail, on a black, a white, a
    noisy picture and on the placeholder of a file that is no bitmap.
    PIXMORA_TEST_SHOTS names a folder to keep the screenshots in."""

    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.tmp, "marks") + "/"
        os.makedirs(self.folder)
        noise = random.Random(7)
        pixels = [[tuple(noise.randrange(256) for _ in range(3)) for _ in range(40)] for _ in range(30)]
        write_bmp24(self.folder + "black.bmp", 40, 30, lambda x, y: (0, 0, 0))
        with open(self.folder + "broken.bmp", "wb") as f:
            f.write(b"not a bitmap")
        write_bmp24(self.folder + "noise.bmp", 40, 30, lambda x, y: pixels[y][x])
        write_bmp24(self.folder + "white.bmp", 40, 30, lambda x, y: (255, 255, 255))

    def keep(self, display, name):
        folder = os.environ.get("PIXMORA_TEST_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            display.save_screenshot(os.path.join(folder, name + ".png"))

    @staticmethod
    def frame_sides(before, after, rect, origin, outside=1):
        """What changed on each side of a slot, scanning inwards along its
        middle row and column from `outside` pixels beyond its edge (the
        slots are less than two pixels apart): the first changed pixel's
        colour and how many pixels in a row have it. None for a side
        without change."""
        x, y, w, h = (round(v) for v in (origin[0] + rect[0], origin[1] + rect[1], rect[2], rect[3]))
        cx, cy = x + w // 2, y + h // 2
        lines = [[(i, cy) for i in range(x - outside, cx)], [(i, cy) for i in range(x + w - 1 + outside, cx, -1)],
                 [(cx, j) for j in range(y - outside, cy)], [(cx, j) for j in range(y + h - 1 + outside, cy, -1)]]
        sides = []
        for line in lines:
            changed = [p for p in line if after.pixel(*p) != before.pixel(*p)]
            if not changed:
                sides.append(None)
                continue
            start = line.index(changed[0])
            colour = after.pixel(*changed[0])
            run = 0
            while start + run < len(line) and after.pixel(*line[start + run]) == colour:
                run += 1
            sides.append((colour, run))
        return sides

    def test_the_focused_thumbnail_is_framed_on_any_picture(self):
        slots, _ = design_layout()
        with Display(1366, 768) as display, \
                Program(display, home=self.home, extra_env={"LANG": "ja_JP.UTF-8"}) as program:
            main = program.main_window()
            self.open_with_dialog(display, main, self.folder + "black.bmp")
            preview = display.wait_window("^" + self.folder + "$")
            x, y, _, _ = display.geometry(preview)
            wait_for(lambda: display.screenshot().pixel(*centre(slots[3], (x, y))) == (255, 255, 255),
                     what="the four thumbnails")
            display.focus(preview)
            before = display.screenshot()
            self.keep(display, "focus-none")
            colours = []
            for index, (key, kind) in enumerate([("Tab", "black"), ("Right", "placeholder"),
                                                 ("Right", "noise"), ("Right", "white")]):
                display.key(preview, key)
                sides = wait_for(lambda: (lambda s: s if None not in s else None)(
                    self.frame_sides(before, display.screenshot(), slots[index], (x, y))),
                    what="the frame on the %s thumbnail" % kind)
                self.keep(display, "focus-" + kind)
                for colour, run in sides:
                    self.assertGreaterEqual(run, 2, "a frame of two pixels or more on the %s thumbnail" % kind)
                    colours.append(colour)
                after = display.screenshot()
                for other in range(4):
                    if other != index:
                        self.assertEqual(self.frame_sides(before, after, slots[other], (x, y), outside=-2), [None] * 4,
                                         "only the focused thumbnail is framed")
                middle = centre(slots[index], (x, y))
                self.assertEqual(after.pixel(*middle), before.pixel(*middle), "the picture itself is not veiled")
            self.assertEqual(len(set(colours)), 1, "one frame colour on every picture: %s" % set(colours))
            frame = colours[0]
            for plain in ((0, 0, 0), (255, 255, 255)):
                self.assertFalse(close_to(frame, plain, 60), "the frame %s stands out from %s" % (frame, plain))


if __name__ == "__main__":
    unittest.main()
