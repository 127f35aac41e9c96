"""Message boxes in a real X server belong to the window they are asked for:
transient for it (so the desktop keeps them above it) and centred over it."""

import os
import subprocess
import unittest

from harness import Display, E2ETestCase, Program, wait_for

ABOUT = "^Pixmoraのﾊﾞｰｼﾞｮﾝ情報$"


def transient_for(display, window):
    out = subprocess.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], env=display.env(),
                         capture_output=True, text=True, timeout=30).stdout
    return int(out.split("#")[1], 16) if "#" in out else None


def centre(geometry):
    x, y, w, h = geometry
    return x + w / 2, y + h / 2


class MessageBoxOwner(E2ETestCase):
    def wait_box(self, display, name, besides):
        return wait_for(lambda: next((w for w in display.find_windows(name) if w not in besides), None),
                        what="the message box")

    def assert_over(self, display, box, owner):
        self.assertEqual(transient_for(display, box), owner)
        bx, by = centre(display.geometry(box))
        ox, oy = centre(display.geometry(owner))
        self.assertLessEqual(abs(bx - ox), 2, "centred across the window")
        self.assertLessEqual(abs(by - oy), 2, "centred down the window")
        # On the screen too: the box's text and buttons are drawn there, over
        # the window; with the box gone the window shows through.
        x, y, w, h = display.geometry(box)
        before = display.screenshot()
        display.xdotool("windowunmap", "--sync", box)
        after = display.screenshot()
        changed = sum(before.pixel(px, py) != after.pixel(px, py)
                      for py in range(y, y + h, 2) for px in range(x, x + w, 2))
        self.assertGreater(changed, w * h // 4 // 50, "the box is drawn where its window says")

    def test_print_question_over_the_main_window(self):
        with Display(1200, 800) as display, Program(display) as program:
            main = program.main_window()
            display.key(main, "alt+f", "p")  # ファイル, 印刷(P)
            box = self.wait_box(display, "^Pixmora$", [main])
            self.assert_over(display, box, main)

    def test_not_a_bitmap_at_start_over_the_main_window(self):
        text = os.path.join(self.tmp, "note.bmp")
        with open(text, "w") as f:
            f.write("not a picture")
        with Display(1200, 800) as display, Program(display, [text]) as program:
            main = wait_for(lambda: min(display.find_windows("^Pixmora$") or [0]) or None, what="the main window")
            box = self.wait_box(display, "^Pixmora$", [main])
            self.assert_over(display, box, main)

    def test_system_information_message_over_the_about_box(self):
        hive = os.path.join(self.tmp, "no-such-hive.reg")
        with Display(1200, 800) as display, Program(display, extra_env={"PIXMORA_HKLM": hive}) as program:
            main = program.main_window()
            display.key(main, "alt+h", "v")  # ヘルプ, バージョン(V)
            about = display.wait_window(ABOUT)
            display.key(about, "alt+s")  # ｼｽﾃﾑ情報(S)...
            box = self.wait_box(display, ".", [main, about])
            self.assert_over(display, box, about)


if __name__ == "__main__":
    unittest.main()
