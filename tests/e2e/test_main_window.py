"""The main window in a real X server: where it opens and what it shows."""

import unittest

from harness import Display, E2ETestCase, Program


class MainWindowGeometry(E2ETestCase):
    def test_opens_at_a_third_of_the_screen_a_tenth_from_the_corner(self):
        # 1000 is not a multiple of 3: the width is 333.33 pixels, rounded only by the toolkit.
        with Display(1000, 700) as display, Program(display) as program:
            window = program.main_window()
            x, y, w, h = display.geometry(window)
            self.assertEqual((x, y), (100, 70))
            self.assertEqual((w, h), (333, 233))


if __name__ == "__main__":
    unittest.main()
