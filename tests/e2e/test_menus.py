"""The menus in a real X server: a checked item shows a check mark beside its
caption, an item that is not checked shows nothing there (no empty box)."""

import os
import unittest

from harness import Display, E2ETestCase, Program, wait_for


def differs(a, b, tolerance=40):
    return any(abs(x - y) > tolerance for x, y in zip(a, b))


class MenuMarks(E2ETestCase):
    def home_with(self, settings):
        home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(home, "config", "Pixmora"), exist_ok=True)
        with open(os.path.join(home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\n" + "".join("%s=%s\n" % kv for kv in settings.items()))
        return home

    def open_menu(self, display, window, key):
        """The popup of a menu title, as the rows of its items: for each item a
        band of screen rows, and the popup's left edge and width."""
        x, y, w, h = display.geometry(window)
        before = display.screenshot()
        display.key(window, key)
        shot = wait_for(lambda: self.popup_shown(display.screenshot(), before, x, y, w, h), what="the menu")
        return shot

    def popup_shown(self, shot, before, x, y, w, h):
        """The area that changed below the menu bar, once it is there."""
        changed = [(px, py) for py in range(y + 25, min(y + h, shot.height), 2)
                   for px in range(x, min(x + w + 300, shot.width), 2)
                   if shot.pixel(px, py) != before.pixel(px, py)]
        if len(changed) < 50:
            return None
        left, right = min(p[0] for p in changed), max(p[0] for p in changed)
        top, bottom = min(p[1] for p in changed), max(p[1] for p in changed)
        return shot, left, top, right, bottom

    def item_rows(self, popup):
        """Bands of rows with a caption's text in them, top to bottom; each with
        whether its check column (left of the caption) holds anything."""
        shot, left, top, right, bottom = popup
        caption_from = left + 26  # past the check column
        bands, current = [], None
        for py in range(top + 2, bottom - 1):
            background = shot.pixel(right - 2, py)
            has_text = any(differs(shot.pixel(px, py), background) for px in range(caption_from, right - 4))
            if has_text and current is None:
                current = [py, py]
            elif has_text:
                current[1] = py
            elif current is not None:
                bands.append(current)
                current = None
        rows = []
        for first, last in bands:
            if last - first < 5:
                continue  # a separator line
            marked = False
            for py in range(first - 2, last + 3):
                background = shot.pixel(right - 2, py)
                if any(differs(shot.pixel(px, py), background) for px in range(left + 3, caption_from - 4)):
                    marked = True
            rows.append(marked)
        return rows

    def test_file_menu_items_show_nothing_beside_their_captions(self):
        with Display(1000, 700) as display, Program(display) as program:
            window = program.main_window()
            rows = self.item_rows(self.open_menu(display, window, "alt+f"))
            self.assertEqual(rows, [False, False, False], "開く, 印刷, 終了")

    def test_view_menu_marks_the_checked_items_only(self):
        cases = [({"Target": "Image"}, [True, False, False]),
                 ({"Target": "Picture", "Preview": "On"}, [False, True, True])]
        for settings, expected in cases:
            with self.subTest(settings=settings), Display(1000, 700) as display, \
                    Program(display, home=self.home_with(settings)) as program:
                window = program.main_window()
                rows = self.item_rows(self.open_menu(display, window, "alt+v"))
                self.assertEqual(rows, expected)


if __name__ == "__main__":
    unittest.main()
