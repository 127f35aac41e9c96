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
        """The popup of a menu title once it is drawn: a screenshot that stays
        the same twice, and the popup's edges in it."""
        popup = display.open_menu(window, key)
        x, y, w, h = display.geometry(popup)
        shots = [display.screenshot()]

        def settled():
            shots.append(display.screenshot())
            a, b = shots[-2], shots[-1]
            return all(a.pixel(px, py) == b.pixel(px, py) for py in range(y, y + h) for px in range(x, x + w))

        wait_for(settled, what="the menu to be drawn")
        return shots[-1], x, y, x + w - 1, y + h - 1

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
