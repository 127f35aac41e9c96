"""A picture larger than a few screens, in the real program on a real X
server: the view at its own size shows its top left corner pixel for pixel,
the stretched view the area average of the whole picture; and a picture
that takes long to read, named on the command line, follows a window already
drawn with its menu bar."""

import os
import struct
import unittest

from harness import Display, E2ETestCase, Program, close_to, wait_for

WIDTH, HEIGHT = 2000, 1500


# Each channel depends on x or on y alone, so that its area average over a
# box is the average along one side.
def red(x):
    return x * 255 // (WIDTH - 1)


def green(y):
    return y * 255 // (HEIGHT - 1)


def blue(x, y):
    return x * 127 // (WIDTH - 1) + y * 128 // (HEIGHT - 1)


def write_picture(path):
    stride = (WIDTH * 3 + 3) & ~3
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * HEIGHT, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, stride * HEIGHT, 2835, 2835, 0, 0))
        for y in range(HEIGHT - 1, -1, -1):
            row = bytearray()
            for x in range(WIDTH):
                row += bytes((blue(x, y), green(y), red(x)))
            f.write(bytes(row) + bytes(stride - 3 * WIDTH))


def area_weights(source, out):
    """For each of `out` pixels, the source pixels its span covers and the share of each."""
    step = source / out
    spans = []
    for j in range(out):
        a, b = j * step, (j + 1) * step
        spans.append([(i, (min(b, i + 1) - max(a, i)) / step) for i in range(int(a), min(source, int(b) + 1))
                      if min(b, i + 1) > max(a, i)])
    return spans


def averaged(values, spans):
    return [sum(values[i] * w for i, w in span) for span in spans]


class LargePicture(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.picture = os.path.join(self.tmp, "large.bmp")
        write_picture(self.picture)
        # Kept as an overview and a corner from a megabyte on: this picture
        # is 12 MB decoded, a few times the screen.
        self.env = {"PIXMORA_WHOLE_PICTURE_MB": "1"}

    def start(self, display, mode):
        home = os.path.join(self.tmp, mode)
        os.makedirs(os.path.join(home, "config", "Pixmora"))
        with open(os.path.join(home, "config", "Pixmora", "Pixmora.conf"), "w") as f:
            f.write("[Setting]\nTarget=%s\n" % mode)
        return Program(display, [self.picture], home=home, extra_env=self.env)

    @staticmethod
    def view_top(display, window):
        """The first row of the client area: below the menu bar, whose light pixels the
        picture's dark top left corner is not."""
        x, y, w, h = display.geometry(window)
        shot = display.screenshot()
        rows = [r for r in range(y, y + h) if sum(shot.pixel(x + 1, r)) < 60]
        return (shot, rows[0]) if rows and rows[0] < y + 60 else None

    def settled_view(self, display, window):
        """The screenshot and the view's first row once the window has its size and
        shows the same twice running: a loaded machine may still be resizing the
        window, or painting it, when the picture first shows."""
        seen = []

        def same_twice():
            geometry = display.geometry(window)
            found = self.view_top(display, window)
            if not found:
                return None
            x, y, w, h = geometry
            now = (geometry, found[1], found[0].region(x, y, w, h))
            settled = bool(seen) and seen[-1] == now
            seen.append(now)
            return found if settled else None

        return wait_for(same_twice, interval=0.2, what="the picture, settled")

    def test_picture_mode_shows_the_top_left_corner_pixel_for_pixel(self):
        with Display() as display, self.start(display, "Picture") as program:
            window = program.main_window()
            shot, top = self.settled_view(display, window)
            x, y, w, h = display.geometry(window)
            wrong = [(c, r) for r in range(top, y + h) for c in range(x, x + w)
                     if shot.pixel(c, r) != (red(c - x), green(r - top), blue(c - x, r - top))]
            self.assertFalse(wrong[:10], "%d pixels differ" % len(wrong))

    def test_image_mode_shows_the_area_average_of_the_whole_picture(self):
        with Display() as display, self.start(display, "Image") as program:
            window = program.main_window()
            shot, top = self.settled_view(display, window)
            x, y, w, h = display.geometry(window)
            across, down = area_weights(WIDTH, w), area_weights(HEIGHT, y + h - top)
            reds = averaged([red(i) for i in range(WIDTH)], across)
            greens = averaged([green(i) for i in range(HEIGHT)], down)
            blues_x = averaged([blue(i, 0) for i in range(WIDTH)], across)
            blues_y = averaged([blue(0, i) for i in range(HEIGHT)], down)
            worst = 0
            for r in range(top, y + h):
                for c in range(x, x + w):
                    expected = (reds[c - x], greens[r - top], blues_x[c - x] + blues_y[r - top])
                    worst = max(worst, *(abs(a - b) for a, b in zip(shot.pixel(c, r), expected)))
            self.assertLessEqual(worst, 1.5)


GREEN = (30, 180, 60)


def write_long_rle8(path, width, height):
    """An RLE8 bitmap of one colour, a few megabytes that decode to a billion pixels: long
    enough to read that the window is seen before it arrives."""
    row = bytearray()
    left = width
    while left:
        run = min(255, left)
        row += bytes((run, 1))
        left -= run
    pixels = bytes(row + b"\0\0") * height
    pixels = pixels[:-2] + b"\0\1"  # the last row's end is the bitmap's end
    palette = bytes(4) + bytes((GREEN[2], GREEN[1], GREEN[0], 0)) + bytes(4 * 254)
    offset = 14 + 40 + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(pixels), 2835, 2835, 256, 0))
        f.write(palette + pixels)


class LongCommandLineLoad(E2ETestCase):
    def test_the_window_shows_its_menu_bar_before_the_picture_arrives(self):
        picture = os.path.join(self.tmp, "long.bmp")
        write_long_rle8(picture, 32000, 32000)
        with Display(1366, 768) as display, Program(display, [picture]) as program:
            window = program.main_window()
            x, y, w, h = display.geometry(window)
            shot = self.assert_menu_captions_drawn(display, x, y)
            inside = shot.pixel(x + w // 2, y + h // 2)
            self.assertNotEqual(inside, (0, 0, 0), "the client area is painted, not left black")
            self.assertFalse(close_to(inside, GREEN), "the menu bar came before the picture")
            wait_for(lambda: close_to(display.screenshot().pixel(x + w // 2, y + h // 2), GREEN), timeout=60,
                     what="the picture")


if __name__ == "__main__":
    unittest.main()
