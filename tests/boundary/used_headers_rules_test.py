"""Which header each user may use, as the check of the headers each object
used decides it: a row a rule, each way round, on paths alone."""
import unittest

from check_used_headers import refusal

SOURCES = "/tree"
QT = "/usr/include/qt6"

# (user, header below the source tree or a whole path, allowed)
CASES = [
    ("program", "src/shell/form1.h", True),
    ("program", "src/platform/forms.h", True),
    ("program", "src/platform/controls/menu.h", True),
    ("program", "/usr/include/c++/12/vector", True),
    ("program", "src/platform/controls/internal/menu_native.h", False),
    ("program", "src/platform/pictures/native/picture_data.h", False),
    ("program", "src/platform/pictures/bmp/bitmap_decoder.h", False),
    ("program", "src/platform/testing/testing.h", False),
    ("program", "tests/boundary/somewhere.h", False),
    ("program", f"{QT}/QtCore/qstring.h", False),
    ("controls", "src/platform/controls/internal/menu_native.h", True),
    ("controls", "src/platform/pictures/native/picture_data.h", True),
    ("controls", "src/platform/pictures/picture.h", True),
    ("controls", f"{QT}/QtWidgets/qwidget.h", True),
    ("controls", "src/platform/pictures/internal/picture_limit.h", False),
    ("controls", "src/platform/forms/form.h", False),
    ("controls", "src/shell/form1.h", False),
    ("pictures", "src/platform/pictures/bmp/bitmap_decoder.h", True),
    ("pictures", "src/platform/system/native/cpu_budget.h", True),
    ("system", "src/platform/pictures/picture.h", False),
    ("runtime", "src/platform/pictures/bmp/bitmap_decoder.h", False),
    ("bmp", "src/platform/pictures/bmp/bitmap_pixels.h", True),
    ("bmp", "src/platform/runtime/values.h", False),
    ("bmp", f"{QT}/QtCore/qglobal.h", False),
]


class UsedHeadersRules(unittest.TestCase):
    def test_each_user_sees_what_its_place_offers(self):
        for user, header, allowed in CASES:
            path = header if header.startswith("/") else f"{SOURCES}/{header}"
            with self.subTest(user=user, header=header):
                self.assertEqual(refusal(user, path, SOURCES, QT) is None, allowed)


if __name__ == "__main__":
    unittest.main()
