"""The Debian package that CPack builds: what it holds and says about itself,
and, as root, what installing it into this machine with apt gives, using it
there, and what removing it leaves.

The install tests change the machine: they install the package (and, for
the System Info button, stand-in system-information packages of their own)
and remove them again at their end, whether their checks passed or not.

Run as a script, a run in which a test was skipped ends with status 77, which
ctest shows as skipped, not as passed.
"""

import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.environ.get("PIXMORA_E2E_DIR", os.path.join(os.path.dirname(__file__), "..", "e2e")))
from harness import Display, Program, close_to, wait_for, write_bmp24  # noqa: E402

PACKAGE_DIR = os.environ.get("PIXMORA_PACKAGE_DIR", "")
VERSION = os.environ.get("PIXMORA_PACKAGE_VERSION", "1.0.0")
HIVE = "/etc/xdg/Pixmora/HKEY_LOCAL_MACHINE.reg"
HIVE_SUM = "/var/lib/pixmora/HKEY_LOCAL_MACHINE.reg.md5sum"
# What the scripts say of a thing at the hive path that they leave alone.
LEFT_ALONE = "pixmora: %s is not a regular file; it is left as it is" % HIVE
# What the package's postinst searches, in its order of preference.
SYSINFO_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
SYSINFO_PROGRAMS = ["hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor", "mate-system-monitor"]
STAND_IN = "pixmora-test-sysinfo"
RED = (220, 30, 30)
ABOUT = "^Pixmoraのﾊﾞｰｼﾞｮﾝ情報$"


def architecture():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()


def package_file():
    return os.path.join(PACKAGE_DIR, "pixmora_%s_%s.deb" % (VERSION, architecture()))


def run(*args, check=True, timeout=240, **kwargs):
    done = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, **kwargs)
    if check and done.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done


def field(name):
    return run("dpkg-deb", "--field", package_file(), name).stdout.strip()


def contents():
    """The package's paths, as installed (/usr/bin/pixmora), files and folders apart."""
    files, folders = [], []
    for line in run("dpkg-deb", "--contents", package_file()).stdout.splitlines():
        mode, path = line.split()[0], line.split()[-1]
        path = "/" + path.lstrip("./").rstrip("/")
        if path != "/":
            (folders if mode.startswith("d") else files).append(path)
    return files, folders


class Contents(unittest.TestCase):
    def test_control_fields(self):
        self.assertTrue(os.path.isfile(package_file()), package_file())
        self.assertEqual(field("Package"), "pixmora")
        self.assertEqual(field("Version"), VERSION)
        self.assertEqual(field("Architecture"), architecture())
        self.assertEqual(field("Section"), "graphics")
        self.assertRegex(field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        summary, _, long = field("Description").partition("\n")
        self.assertEqual(summary, "viewer for Windows bitmap files")
        self.assertIn("Wayland", long)
        depends = [d.strip() for d in field("Depends").split(",")]
        # From dpkg-shlibdeps: the Qt libraries the programs link, with versions.
        for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libqt6printsupport6", "libc6"):
            self.assertTrue(any(d.startswith(library + " (>= ") for d in depends), (library, depends))
        # Loaded, not linked: the menus' Japanese glyphs.
        self.assertIn("fonts-ipafont-gothic | fonts-japanese-gothic", depends)
        self.assertEqual(field("Recommends"), "qt6-wayland, qt6-translations-l10n")

    def test_files_under_usr_and_nothing_of_the_machine(self):
        files, _ = contents()
        for path in ("/usr/bin/pixmora", "/usr/bin/pixmora-decode", "/usr/share/applications/pixmora.desktop",
                     "/usr/share/metainfo/org.pixmora.pixmora.metainfo.xml",
                     "/usr/share/icons/hicolor/scalable/apps/pixmora.svg",
                     "/usr/share/man/man1/pixmora.1.gz", "/usr/share/man/man1/pixmora-decode.1.gz",
                     "/usr/share/doc/pixmora/README.md", "/usr/share/doc/pixmora/copyright",
                     "/usr/share/doc/pixmora/changelog.gz"):
            self.assertIn(path, files)
        for size in (16, 32, 48, 64, 128, 256):
            self.assertIn("/usr/share/icons/hicolor/%dx%d/apps/pixmora.png" % (size, size), files)
        # Printing, which the program opens from beside itself when the user prints.
        self.assertTrue([f for f in files if f.startswith("/usr/lib/") and f.endswith("/pixmora/pixmora-print.so")],
                        "no printing module")
        # The hive is the machine's: written by the maintainer scripts, never shipped.
        self.assertEqual([f for f in files if not f.startswith("/usr/")], [])
        control = run("dpkg-deb", "--info", package_file()).stdout
        for script in ("postinst", "postrm", "triggers"):
            self.assertIn(" " + script, control)

    def test_lintian_finds_no_error_warning_or_missing_hardening(self):
        done = run("lintian", "--fail-on", "error,warning", "--pedantic", "--display-info", package_file(),
                   check=False)
        print(done.stdout, end="")
        lines = done.stdout.splitlines()
        self.assertEqual([line for line in lines if line[:2] in ("E:", "W:")], [])
        # Built as Debian's programs are: fortified, PIE, read-only relocations bound at start.
        self.assertEqual([line for line in lines if " hardening-" in line], [])
        self.assertEqual(done.returncode, 0, done.stderr)
        # Fortified calls the check does not count are there too.
        root = tempfile.mkdtemp(prefix="pixmora-package-")
        self.addCleanup(shutil.rmtree, root, True)
        run("dpkg-deb", "--extract", package_file(), root)
        self.assertRegex(run("objdump", "-T", os.path.join(root, "usr/bin/pixmora")).stdout, r"\b__mem(cpy|set)_chk\b")

    def test_licence_is_named_where_debian_and_software_centres_look(self):
        root = tempfile.mkdtemp(prefix="pixmora-package-")
        self.addCleanup(shutil.rmtree, root, True)
        run("dpkg-deb", "--extract", package_file(), root)
        with open(os.path.join(root, "usr/share/doc/pixmora/copyright"), encoding="utf-8") as f:
            copyright = f.read()
        # The machine-readable form, whose syntax lintian checks.
        dep5 = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
        self.assertTrue(copyright.startswith("Format: %s\n" % dep5), copyright)
        self.assertIn("\nFiles: *\nCopyright: 2026 The Pixmora developers\nLicense: Expat\n", copyright)
        with open(os.path.join(root, "usr/share/metainfo/org.pixmora.pixmora.metainfo.xml"), encoding="utf-8") as f:
            self.assertIn("<project_license>MIT</project_license>", f.read())

    def test_metainfo_and_desktop_entry_validate(self):
        root = tempfile.mkdtemp(prefix="pixmora-package-")
        self.addCleanup(shutil.rmtree, root, True)
        run("dpkg-deb", "--extract", package_file(), root)
        metainfo = os.path.join(root, "usr/share/metainfo/org.pixmora.pixmora.metainfo.xml")
        done = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo, check=False)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotRegex(done.stdout, r"(?m)^[EWI]:", done.stdout)
        done = run("desktop-file-validate", os.path.join(root, "usr/share/applications/pixmora.desktop"), check=False)
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        # The manual pages format without complaint.
        for page in glob.glob(os.path.join(root, "usr/share/man/man1/*.1.gz")):
            done = run("man", "--warnings", "-E", "UTF-8", "-l", page, check=False,
                       env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            self.assertEqual((done.returncode, done.stderr), (0, ""), page)
            self.assertIn("NAME", done.stdout)


def installed(package):
    done = run("dpkg-query", "-W", "-f=${Status}", package, check=False)
    return done.returncode == 0 and "installed" in done.stdout.split()[-1:]


def known(package):
    """Installed, or removed with its configuration left."""
    done = run("dpkg-query", "-W", "-f=${Status}", package, check=False)
    return done.returncode == 0 and not done.stdout.endswith("not-installed")


def apt_get(*args, timeout=240):
    # apt waits for a lock that another install on this machine holds.
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run("apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", *args, env=env, timeout=timeout)


def first_sysinfo_program():
    for name in SYSINFO_PROGRAMS:
        found = shutil.which(name, path=SYSINFO_PATH)
        if found:
            return found
    return None


def absent_sysinfo_programs():
    """The names a stand-in may bring without clashing with this machine's."""
    return [name for name in SYSINFO_PROGRAMS if not shutil.which(name, path=SYSINFO_PATH)]


def what_is_at(path):
    """The kind of thing at `path`, and where it leads if it is a link."""
    mode = os.lstat(path).st_mode
    return stat.S_IFMT(mode), os.readlink(path) if stat.S_ISLNK(mode) else None


def release_fifo(path):
    """Lets a reader blocked on the FIFO at `path` go on, reading its end."""
    for _ in range(50):
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # no reader yet, or not a FIFO any more
        time.sleep(0.1)


@unittest.skipUnless(os.geteuid() == 0, "not root: installing into the system needs root")
class Install(unittest.TestCase):
    def setUp(self):
        if installed("pixmora"):
            self.skipTest("pixmora is installed on this machine; these tests install and remove it themselves")
        if os.path.lexists(HIVE):
            self.skipTest(HIVE + " is already there; the package would keep it")
        # Removed with its configuration left (as `apt remove` leaves it): what
        # is left is the package's own state, which purging takes away.
        self.purge("pixmora")
        self.tmp = tempfile.mkdtemp(prefix="pixmora-package-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        # Whatever happens below, the machine is left without the packages.
        self.stand_ins = []
        self.addCleanup(self.purge, "pixmora")
        self.addCleanup(lambda: [self.purge(name) for name in self.stand_ins])

    def purge(self, package):
        if known(package):
            try:
                apt_get("purge", package)
            except AssertionError:
                # Another install on this machine may purge it while apt waits for the lock.
                if known(package):
                    raise

    def stand_in_package(self, name=SYSINFO_PROGRAMS[0], package=STAND_IN):
        """A package that brings a system-information program, as hardinfo2
        would: a script that leaves a mark where PIXMORA_TEST_MARK says."""
        deb = os.path.join(self.tmp, package + ".deb")
        if package in self.stand_ins:
            return deb
        root = os.path.join(self.tmp, package)
        os.makedirs(os.path.join(root, "DEBIAN"))
        os.makedirs(os.path.join(root, "usr", "bin"))
        with open(os.path.join(root, "DEBIAN", "control"), "w") as f:
            f.write("Package: %s\nVersion: 1\nArchitecture: all\nMaintainer: Pixmora tests <tests@localhost>\n"
                    "Description: stand-in system-information program\n" % package)
        program = os.path.join(root, "usr", "bin", name)
        with open(program, "w") as f:
            f.write('#!/bin/sh\necho started > "$PIXMORA_TEST_MARK"\n')
        os.chmod(program, 0o755)
        run("dpkg-deb", "--build", "--root-owner-group", root, deb)
        self.stand_ins.append(package)
        return deb

    def upgraded_package(self):
        """The same package under a later version, for an upgrade."""
        root = os.path.join(self.tmp, "upgrade")
        run("dpkg-deb", "--raw-extract", package_file(), root)
        control = os.path.join(root, "DEBIAN", "control")
        with open(control, encoding="utf-8") as f:
            text = f.read()
        with open(control, "w", encoding="utf-8") as f:
            f.write(text.replace("\nVersion: %s\n" % VERSION, "\nVersion: %s+1\n" % VERSION))
        deb = os.path.join(self.tmp, "pixmora-upgrade.deb")
        run("dpkg-deb", "--build", "--root-owner-group", root, deb)
        return deb

    def install_with_a_program(self):
        """Installs the package where a system-information program is (a
        stand-in's when this machine has none), so that it writes the hive;
        gives the stand-in package, if one was needed."""
        stand_in = None
        if not first_sysinfo_program():
            stand_in = self.stand_in_package()
            apt_get("install", stand_in)
        apt_get("install", package_file())
        self.assert_hive_names(first_sysinfo_program())
        return stand_in

    def hive_text(self):
        # Opened only as a file: a FIFO there would block the test.
        self.assertTrue(os.path.isfile(HIVE) and not os.path.islink(HIVE), HIVE + " is not a file")
        with open(HIVE, encoding="utf-8") as f:
            return f.read()

    def assert_hive_names(self, program):
        self.assertEqual(self.hive_text(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                                           "\"PATH\"=\"%s\"\n" % program)
        self.assertEqual(oct(os.stat(HIVE).st_mode & 0o777), "0o644")

    def assert_nothing_left(self):
        files, folders = contents()
        self.assertEqual([f for f in files if os.path.lexists(f)], [], "files left behind")
        # A folder may stay only as another package's.
        left = [d for d in folders if os.path.isdir(d)]
        owned = run("dpkg-query", "-S", *left, check=False).stdout if left else ""
        owned = {line.split(": ", 1)[1] for line in owned.splitlines() if ": " in line}
        self.assertEqual([d for d in left if d not in owned], [], "folders left behind")

    def use_the_installed_viewer(self, sysinfo):
        """/usr/bin/pixmora FILE shows the picture; the About box's button
        starts the program the hive names; a View menu choice is stored."""
        picture = os.path.join(self.tmp, "red.bmp")
        write_bmp24(picture, 40, 30, lambda x, y: RED)
        mark = os.path.join(self.tmp, "started")
        home = os.path.join(self.tmp, "home")
        env = {"XDG_CONFIG_DIRS": None, "PIXMORA_HKLM": None, "PIXMORA_TEST_MARK": mark}
        with Display(1000, 700) as display, \
                Program(display, [picture], home=home, extra_env=env, binary="/usr/bin/pixmora") as program:
            window = program.main_window()
            x, y, w, h = display.geometry(window)
            wait_for(lambda: close_to(display.screenshot().pixel(x + w - 10, y + h - 10), RED, 24),
                     what="the picture, stretched over the window")
            if sysinfo:
                display.key(window, "alt+h", "v")  # ヘルプ, バージョン(V)
                about = display.wait_window(ABOUT)
                display.key(about, "alt+s")  # ｼｽﾃﾑ情報(S)...
                wait_for(lambda: os.path.exists(mark), what="the system-information program")
                display.key(about, "Escape")
                wait_for(lambda: not display.find_windows(ABOUT), what="the About box to close")
            display.key(window, "alt+v", "Down", "Return")  # 画像サイズに合わせる
            wait_for(lambda: "Target=Picture" in program.settings_text(), what="the stored display mode")
            display.key(window, "alt+f", "x")  # 終了(X)
            self.assertEqual(program.wait_exit(10), 0)
            return program.settings_file()

    def decode_with_the_installed_tool(self):
        picture = os.path.join(self.tmp, "two.bmp")
        write_bmp24(picture, 2, 1, lambda x, y: ((255, 0, 0), (0, 0, 255))[x])
        done = subprocess.run(["/usr/bin/pixmora-decode", picture], capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        header = b"P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
        self.assertEqual(done.stdout, header + bytes((255, 0, 0, 255, 0, 0, 255, 255)))

    def test_install_use_upgrade_and_remove(self):
        deb = package_file()
        files, _ = contents()
        already = first_sysinfo_program()

        # Installed with apt, which takes what it needs from Debian.
        apt_get("install", deb)
        self.assertTrue(installed("pixmora"))
        self.assertEqual([f for f in files if not os.path.lexists(f)], [], "files not installed")
        if already:
            self.assert_hive_names(already)
        else:
            self.assertFalse(os.path.exists(HIVE), "a hive with no system-information program")
            # One arriving later is found all the same.
            apt_get("install", self.stand_in_package())
            self.assert_hive_names("/usr/bin/" + SYSINFO_PROGRAMS[0])

        # A stand-in is safe to start; a real program would open its window.
        settings = self.use_the_installed_viewer(sysinfo=not already)
        self.decode_with_the_installed_tool()

        # An upgrade keeps the hive the administrator edited.
        with open(HIVE, "a", encoding="utf-8") as f:
            f.write("; edited by the administrator\n")
        edited = self.hive_text()
        apt_get("install", "--reinstall", deb)
        self.assertEqual(self.hive_text(), edited)

        # Removal takes what the package installed and leaves the edited hive
        # and the user's settings; purging takes the hive too.
        apt_get("remove", "pixmora")
        self.assertFalse(installed("pixmora"))
        self.assert_nothing_left()
        self.assertEqual(self.hive_text(), edited)
        self.assertTrue(os.path.isfile(settings), "the user's settings file")
        apt_get("purge", "pixmora")
        for path in (HIVE, os.path.dirname(HIVE), HIVE_SUM, os.path.dirname(HIVE_SUM)):
            self.assertFalse(os.path.exists(path), path)

        # Installed where a program is there already, the hive is written at
        # once; untouched, it goes with the package.
        apt_get("install", deb)
        self.assertTrue(os.path.exists(HIVE))
        apt_get("remove", "pixmora")
        self.assert_nothing_left()
        for path in (HIVE, os.path.dirname(HIVE), HIVE_SUM, os.path.dirname(HIVE_SUM)):
            self.assertFalse(os.path.exists(path), path)

    def test_hive_the_administrator_deleted_stays_deleted(self):
        """Deleting the hive switches the System Info button off for good:
        nothing the package does writes it again until it is purged."""
        names = absent_sysinfo_programs()
        if not names:
            self.skipTest("every system-information program is on this machine; a stand-in would clash")
        self.install_with_a_program()
        os.remove(HIVE)
        another = self.stand_in_package(names[-1], STAND_IN + "-other")
        steps = [("reinstall", lambda: apt_get("install", "--reinstall", package_file())),
                 ("upgrade", lambda: apt_get("install", self.upgraded_package())),
                 ("a program arriving", lambda: apt_get("install", another)),
                 ("install after removal", lambda: (apt_get("remove", "pixmora"), apt_get("install", package_file())))]
        for what, step in steps:
            step()
            self.assertFalse(os.path.lexists(HIVE), "the hive is back after " + what)
        apt_get("purge", "pixmora")
        self.assertFalse(os.path.lexists(HIVE_SUM))

    def test_what_is_not_a_regular_file_at_the_hive_path_is_left_alone(self):
        """A FIFO (which blocks whoever opens it) or a dangling link at the
        hive path, there before the package or put in place of the hive it
        wrote: every script ends, leaves it as it is and says so."""
        names = absent_sysinfo_programs()
        if not names:
            self.skipTest("every system-information program is on this machine; a stand-in would clash")
        trigger = self.stand_in_package(names[-1], STAND_IN + "-other")
        things = {"FIFO": os.mkfifo, "dangling link": lambda path: os.symlink("/nonexistent/pixmora.reg", path)}
        self.addCleanup(self.clear_hive_path)
        for what, make in things.items():
            for written_first in (False, True):
                with self.subTest(what, written_first=written_first):
                    self.clear_hive_path()
                    if written_first:
                        self.install_with_a_program()
                        os.remove(HIVE)
                    os.makedirs(os.path.dirname(HIVE), exist_ok=True)
                    make(HIVE)
                    there = what_is_at(HIVE)
                    steps = [("install", trigger), ("remove", "pixmora"), ("purge", "pixmora")]
                    if not written_first:
                        steps.insert(0, ("install", package_file()))
                    said = "".join(self.ending_step(*step) for step in steps)
                    self.assertEqual(what_is_at(HIVE), there)
                    self.assertIn(LEFT_ALONE, said)
                    self.assertFalse(os.path.lexists(HIVE_SUM))
                    for package in self.stand_ins:
                        self.purge(package)

    def ending_step(self, *args):
        """apt-get with `args`, which must end: should a script block on a
        FIFO at the hive path, it is let go and dpkg left to finish (killed,
        it would leave the package half removed), and the test fails. Gives
        what apt-get printed."""
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        with subprocess.Popen(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120", *args], env=env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT) as apt:
            try:
                said, _ = apt.communicate(timeout=90)
            except subprocess.TimeoutExpired:
                release_fifo(HIVE)
                apt.communicate(timeout=240)
                raise AssertionError("apt-get %s did not end with %s at the hive path" % (" ".join(args), HIVE))
        self.assertEqual(apt.returncode, 0, said)
        return said

    def clear_hive_path(self):
        if os.path.lexists(HIVE) and not os.path.isfile(HIVE):
            os.remove(HIVE)
        for folder in (os.path.dirname(HIVE), os.path.dirname(HIVE_SUM)):
            if os.path.isdir(folder) and not os.listdir(folder):
                os.rmdir(folder)

    def test_trigger_brings_the_packages_own_hive_up_to_date(self):
        """The package's unedited hive follows the system-information programs
        as they come and go: it names the preferred one found; with none left
        it stays as it was. An edited hive is the administrator's."""
        names = absent_sysinfo_programs()
        if len(names) < 2:
            self.skipTest("a stand-in needs two system-information programs that this machine does not have")
        preferred = self.stand_in_package(names[0], STAND_IN)
        other = self.stand_in_package(names[-1], STAND_IN + "-other")
        apt_get("install", other)
        apt_get("install", package_file())
        named = first_sysinfo_program()
        # Another arrives, the named one goes, the last one goes, one arrives.
        steps = [("install", preferred), ("remove", STAND_IN), ("remove", STAND_IN + "-other"),
                 ("install", preferred)]
        for step in steps:
            apt_get(*step)
            named = first_sysinfo_program() or named
            with self.subTest(step):
                self.assert_hive_names(named)
        with open(HIVE, "a", encoding="utf-8") as f:
            f.write("; edited by the administrator\n")
        edited = self.hive_text()
        apt_get("remove", STAND_IN)
        self.assertEqual(self.hive_text(), edited)


if __name__ == "__main__":
    outcome = unittest.main(exit=False, verbosity=2).result
    sys.exit(1 if not outcome.wasSuccessful() else 77 if outcome.skipped else 0)
