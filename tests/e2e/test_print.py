"""File, Print in a real X server, on a real print server of the test's own.

The test starts its own cupsd (configuration, spool, logs and socket in one
private folder) and points the program at it with CUPS_SERVER, so the
machine's print system is neither used nor changed. With a cups-pdf queue as
the default printer, a print that is answered Yes must give a PDF that shows
the window's client area as the screen shows it, shrunk to the page when it
is wider; with no queue at all, a queue that refuses the job, or no printing
module beside the program, it must report the failure as a run-time error
(482, 印刷できませんでした), and the program must go on.
"""

import glob
import grp
import os
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import PIXMORA, Display, E2ETestCase, Program, close_to, parse_ppm, wait_for, write_bmp24

CUPSD = "/usr/sbin/cupsd"
PDF_MODEL = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"
# cups-pdf reads its settings from this folder only, one file a queue.
CUPS_PDF_CONF_DIR = "/etc/cups"

# A picture of eight blocks of 20 x 20 in clearly different colours: where each
# block lands on the page tells position, size and orientation at once.
BLOCKS = [(220, 30, 30), (30, 180, 30), (30, 30, 220), (230, 200, 20),
          (200, 30, 200), (20, 200, 200), (120, 60, 10), (10, 10, 10)]
PICTURE_W, PICTURE_H, BLOCK = 80, 40, 20
PAGE_DPI = 96  # the desktop's logical DPI: one page pixel is one screen pixel


def block_colour(x, y):
    return BLOCKS[(y // BLOCK) * 4 + x // BLOCK]


class PrintServer:
    """A cupsd of the test's own, stopped by its PID; optionally with a cups-pdf
    queue as the default printer that writes its PDFs into `out`."""

    def __init__(self, folder, pdf_queue=None):
        self.folder = folder
        self.socket = os.path.join(folder, "cups.sock")
        self.queue = pdf_queue
        self.out = os.path.join(folder, "out")
        self.pdf_conf = os.path.join(CUPS_PDF_CONF_DIR, "cups-pdf-%s.conf" % pdf_queue) if pdf_queue else None
        self.proc = None

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def env(self):
        env = dict(os.environ)
        env["CUPS_SERVER"] = self.socket
        return env

    def run(self, *cmd):
        return subprocess.run(cmd, env=self.env(), capture_output=True, text=True, timeout=30)

    def write_config(self):
        for sub in ("conf/ppd", "spool/tmp", "cache", "state", "log", "ssl", "out"):
            os.makedirs(self.path(sub), exist_ok=True)
        # The filters run as an unprivileged user and must reach the spool.
        os.chmod(self.folder, 0o755)
        with open(self.path("conf", "cupsd.conf"), "w") as f:
            f.write("Listen %s\nBrowsing No\nLogLevel info\nIdleExitTimeout 0\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n" % self.socket)
        with open(self.path("conf", "cups-files.conf"), "w") as f:
            f.write("".join("%s %s\n" % kv for kv in (
                ("ServerRoot", self.path("conf")), ("RequestRoot", self.path("spool")),
                ("TempDir", self.path("spool", "tmp")), ("CacheDir", self.path("cache")),
                ("StateDir", self.path("state")), ("ServerKeychain", self.path("ssl")),
                ("Printcap", self.path("state", "printcap")),
                ("ErrorLog", self.path("log", "error_log")), ("AccessLog", self.path("log", "access_log")),
                ("PageLog", self.path("log", "page_log")),
                ("SystemGroup", grp.getgrgid(os.getgid()).gr_name))))

    def __enter__(self):
        self.write_config()
        self.proc = subprocess.Popen([CUPSD, "-f", "-c", self.path("conf", "cupsd.conf"),
                                      "-s", self.path("conf", "cups-files.conf")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: self.proc.poll() is not None or self.run("lpstat", "-r").returncode == 0,
                     timeout=15, what="cupsd")
            if self.proc.poll() is not None:
                raise AssertionError("cupsd stopped at once: %s" % self.log())
            if self.queue:
                self.add_pdf_queue()
        except BaseException:
            self.__exit__()
            raise
        return self

    def add_pdf_queue(self):
        with open(self.pdf_conf, "w") as f:
            f.write("Out %s\nAnonDirName %s\nSpool %s\nLog %s\n"
                    % (self.out, self.out, self.path("spool", "cups-pdf"), self.path("log")))
        for cmd in (("lpadmin", "-p", self.queue, "-E", "-v", "cups-pdf:/" + self.queue, "-m", PDF_MODEL),
                    ("lpadmin", "-d", self.queue)):
            # A server that has just started may still drop the first
            # administrative connection on a busy machine; ask again.
            for _ in range(5):
                done = self.run(*cmd)
                if done.returncode == 0 or "Unable to connect" not in done.stderr:
                    break
                time.sleep(1)
            if done.returncode != 0:
                raise AssertionError("%s failed: %s" % (" ".join(cmd), done.stderr))

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        if self.pdf_conf and os.path.exists(self.pdf_conf):
            os.remove(self.pdf_conf)

    def jobs(self, which):
        """The ids of the jobs that are "completed" or "not-completed"."""
        lines = self.run("lpstat", "-W", which, "-o").stdout.split()
        return {int(word.rsplit("-", 1)[1]) for word in lines if self.queue and word.startswith(self.queue + "-")}

    def pdf_of_job(self, job):
        """cups-pdf names the file after the job. Where it may not read its
        settings from /etc/cups (AppArmor confines it to its own files) it
        writes into its built-in folder instead of ours."""
        for folder in (self.out, os.path.join("/var/spool/cups-pdf", pwd.getpwuid(os.getuid()).pw_name)):
            found = glob.glob(os.path.join(folder, "*-job_%d.pdf" % job))
            if found:
                return found[0]
        return None

    def log(self):
        try:
            with open(self.path("log", "error_log"), errors="replace") as f:
                return f.read()[-3000:]
        except FileNotFoundError:
            return "(no log)"


def render_page(pdf):
    raw = subprocess.run(["pdftoppm", "-r", str(PAGE_DPI), "-f", "1", "-l", "1", pdf],
                         capture_output=True, timeout=60, check=True).stdout
    return parse_ppm(raw)


def inked_box(page):
    """The smallest rectangle holding everything that is not paper white."""
    rows = [y for y in range(page.height) if any(min(p) < 245 for p in page.region(0, y, page.width, 1))]
    if not rows:
        return None
    cols = [x for x in range(page.width)
            if any(min(page.pixel(x, y)) < 245 for y in range(rows[0], rows[-1] + 1))]
    return cols[0], rows[0], cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1


class PrintTestCase(E2ETestCase):
    def start(self, display, server, target="Image", binary=None):
        home = os.path.join(self.tmp, "home-" + target)
        os.makedirs(os.path.join(home, "config", "Pixmora"), exist_ok=True)
        with open(os.path.join(home, "config", "Pixmora", "Pixmora.conf"), "w", encoding="utf-8") as f:
            f.write("[Setting]\nTarget=%s\n" % target)
        program = Program(display, [self.picture], home=home, extra_env={"CUPS_SERVER": server.socket},
                          binary=binary)
        program.start()
        self.addCleanup(program.proc.stdout.close)
        self.addCleanup(program.stop)
        return program

    def setUp(self):
        super().setUp()
        self.picture = os.path.join(self.tmp, "blocks.bmp")
        write_bmp24(self.picture, PICTURE_W, PICTURE_H, block_colour)

    def client_area(self, display, window):
        """A screenshot with the picture drawn, and the client area's rectangle on the screen."""
        x, y, w, h = display.geometry(window)

        def drawn():
            shot = display.screenshot()
            for row in range(y, y + h):
                if close_to(shot.pixel(x + 2, row), BLOCKS[0], 24):
                    return shot, row
            return None
        shot, top = wait_for(drawn, what="the picture on the screen")
        return shot, (x, top, w, y + h - top)

    @staticmethod
    def loads_print_support(program):
        """Whether the program has Qt's print support in its memory."""
        with open("/proc/%d/maps" % program.proc.pid) as f:
            return "libQt6PrintSupport" in f.read()

    def answer_print_question(self, display, window, program):
        """File, 印刷(&P), then Return on the question, whose default button is はい."""
        display.key(window, "alt+f", "p")
        question = wait_for(lambda: [w for w in display.find_windows("^Pixmora$") if w != window],
                            what="the print question")[0]
        display.key(question, "Return")
        wait_for(lambda: question not in display.find_windows("^Pixmora$"), what="the question to close")
        self.assertIsNone(program.proc.poll(), "the program ended while printing")
        return question

    def assert_could_not_print(self, server, binary=None):
        """Print, Yes: a message with the critical icon comes at once, closing
        it gives the window back, and nothing was printed. The box's text,
        title and buttons are checked offscreen. Gives what the program wrote
        on its terminal."""
        with Display(1000, 700) as display:
            program = self.start(display, server, binary=binary)
            window = program.main_window()
            self.client_area(display, window)
            jobs = server.jobs("all")
            question = self.answer_print_question(display, window, program)
            message = wait_for(lambda: [w for w in display.find_windows("^Pixmora$") if w not in (window, question)],
                               timeout=10, what="the could-not-print message")[0]
            mx, my, mw, mh = display.geometry(message)
            # The critical icon: a red disc, where the question had a blue one.
            red = wait_for(lambda: [p for p in display.screenshot().region(mx, my, mw, mh)
                                    if p[0] > 180 and p[1] < 90 and p[2] < 90],
                           what="the message's critical icon")
            self.assertGreater(len(red), 50)
            display.key(message, "Return")
            wait_for(lambda: display.find_windows("^Pixmora$") == [window], what="the message to close")
            self.assertEqual(server.run("lpstat", "-o").stdout.strip(), "", "no job is waiting")
            self.assertEqual(server.jobs("all"), jobs, "no job was taken")
            display.key(window, "alt+f", "x")
            self.assertEqual(program.wait_exit(10), 0)
            return program.output()


class PrintOnAPdfPrinter(PrintTestCase):
    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            # cupsd runs the cups-pdf backend only as root, and its settings live in /etc/cups.
            raise unittest.SkipTest("printing to a cups-pdf queue needs root")
        cls.server_dir = tempfile.mkdtemp(prefix="pixmora-cups-")
        try:
            cls.server = PrintServer(cls.server_dir, pdf_queue="pixmora-e2e-%d" % os.getpid()).__enter__()
        except BaseException:
            shutil.rmtree(cls.server_dir, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__()
        shutil.rmtree(cls.server_dir, ignore_errors=True)

    def print_window(self, target, screen=(1000, 700), window_size=None):
        """Prints the window in the given mode; gives the screenshot, the client
        rectangle on the screen and the rendered page."""
        with Display(*screen) as display:
            program = self.start(display, self.server, target)
            window = program.main_window()
            if window_size:
                display.xdotool("windowsize", "--sync", window, *window_size)
                wait_for(lambda: display.geometry(window)[2:] == window_size, what="the new window size")
            shot, client = self.client_area(display, window)
            # Print support is loaded only when the user prints.
            self.assertFalse(self.loads_print_support(program), "print support loaded at start")
            before = self.server.jobs("all")
            self.answer_print_question(display, window, program)
            try:
                job = wait_for(lambda: self.server.jobs("completed") - before, timeout=60, what="the job done")
                self.assertEqual(len(job), 1, job)
                pdf = wait_for(lambda: self.server.pdf_of_job(min(job)), timeout=10, what="the job's PDF")
            except AssertionError as e:
                self.fail("%s; print server log:\n%s" % (e, self.server.log()))
            if not pdf.startswith(self.server.out):
                self.addCleanup(os.remove, pdf)
            self.assertTrue(self.loads_print_support(program), "printed without Qt's print support")
            # Printing changed nothing on the screen and left no message behind.
            self.assertEqual(display.find_windows("^Pixmora$"), [window])
            display.key(window, "alt+f", "x")
            self.assertEqual(program.wait_exit(10), 0)
            return shot, client, render_page(pdf)

    def assert_page_shows_the_client_area(self, shot, client, page):
        """The client area lands at its on-screen size near the top left of the
        page, and every part of it that is one flat colour on the screen has
        that colour on the page too."""
        cx, cy, cw, ch = client
        box = inked_box(page)
        self.assertIsNotNone(box, "the page is blank")
        bx, by, bw, bh = box
        self.assertLessEqual(abs(bw - cw), 2, "printed width %d, on the screen %d" % (bw, cw))
        self.assertLessEqual(abs(bh - ch), 2, "printed height %d, on the screen %d" % (bh, ch))
        self.assertLess(max(bx, by), PAGE_DPI, "the print starts at the top left of the printable area")
        compared = 0
        for j in range(3, ch - 3, 4):
            for i in range(3, cw - 3, 4):
                colour = shot.pixel(cx + i, cy + j)
                if not all(close_to(shot.pixel(cx + i + dx, cy + j + dy), colour, 4)
                           for dx in (-3, 0, 3) for dy in (-3, 0, 3)):
                    continue  # an edge between two colours, blended differently at print
                compared += 1
                printed = page.pixel(bx + i, by + j)
                self.assertTrue(close_to(printed, colour, 24),
                                "client pixel (%d, %d) is %s on the screen, %s on the page"
                                % (i, j, colour, printed))
        self.assertGreater(compared, cw * ch // 16 // 2)
        return bx, by

    def test_yes_prints_the_stretched_picture_filling_the_client_area(self):
        shot, client, page = self.print_window("Image")
        bx, by = self.assert_page_shows_the_client_area(shot, client, page)
        _, _, cw, ch = client
        for index, colour in enumerate(BLOCKS):
            col, row = index % 4, index // 4
            centre = (bx + int((col + 0.5) * cw / 4), by + int((row + 0.5) * ch / 2))
            self.assertTrue(close_to(page.pixel(*centre), colour, 24), "block %d at %s" % (index, centre))

    def test_yes_prints_the_picture_at_its_own_size_in_picture_mode(self):
        shot, client, page = self.print_window("Picture")
        bx, by = self.assert_page_shows_the_client_area(shot, client, page)
        for index, colour in enumerate(BLOCKS):
            col, row = index % 4, index // 4
            centre = (bx + col * BLOCK + BLOCK // 2, by + row * BLOCK + BLOCK // 2)
            self.assertTrue(close_to(page.pixel(*centre), colour, 24), "block %d at %s" % (index, centre))
        # Beyond the picture's own size the window's background is printed, not more picture.
        beyond = page.pixel(bx + PICTURE_W + 10, by + PICTURE_H + 10)
        self.assertFalse(any(close_to(beyond, c, 24) for c in BLOCKS), beyond)
        self.assertLess(min(beyond), 245, "the window's background is printed too")


    def test_a_queue_that_refuses_the_job_gives_the_message(self):
        self.assertEqual(self.server.run("cupsreject", self.server.queue).returncode, 0)
        try:
            self.assert_could_not_print(self.server)
        finally:
            self.server.run("cupsaccept", self.server.queue)

    def test_a_window_wider_than_the_page_is_shrunk_to_fit_keeping_its_shape(self):
        shot, client, page = self.print_window("Image", screen=(1366, 768), window_size=(1300, 400))
        _, _, cw, ch = client
        self.assertGreater(cw, page.width, "the window must be wider than the page for this test")
        bx, by, bw, bh = inked_box(page)
        self.assertLessEqual(abs(bx - (page.width - bx - bw)), 2, "as wide as the printable area: %s" % ((bx, bw),))
        self.assertLess(by, PAGE_DPI)
        self.assertAlmostEqual(bh / bw, ch / cw, delta=0.01)
        for index, colour in enumerate(BLOCKS):
            col, row = index % 4, index // 4
            centre = (bx + int((col + 0.5) * bw / 4), by + int((row + 0.5) * bh / 2))
            self.assertTrue(close_to(page.pixel(*centre), colour, 24), "block %d at %s" % (index, centre))


class PrintWithoutAPrinter(PrintTestCase):
    def test_yes_says_it_could_not_print_and_the_program_goes_on(self):
        with PrintServer(os.path.join(self.tmp, "cups")) as server:
            self.assert_could_not_print(server)

    def test_a_missing_printing_module_gives_the_message_and_the_loaders_words(self):
        # The program alone in a folder of its own: its printing module is not beside it.
        binary = os.path.join(self.tmp, "alone", "pixmora")
        os.makedirs(os.path.dirname(binary))
        shutil.copy(PIXMORA, binary)
        with PrintServer(os.path.join(self.tmp, "cups")) as server:
            said = self.assert_could_not_print(server, binary=binary)
        self.assertIn("cannot open the printing module", said)
        self.assertIn("cannot open shared object file", said, "the loader's own error")


if __name__ == "__main__":
    unittest.main()
