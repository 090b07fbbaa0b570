"""The install rules and the Debian package: what an install under a prefix
holds, what the package holds, and one uninstall run from the unpacked
vorskutil through the unpacked vorskcmd."""
import glob
import gzip
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from game_scratch import DECOY_DIRS, DECOYS, GameScratch
from harness import BUILD_DIR, E2ETestCase
from test_dos_programs import DOS_TIMEOUT, DosTestCase

DOC = "usr/share/doc/vorskutil"
EXPECTED_FILES = ["usr/bin/vorskutil", "usr/bin/vorskcmd", "usr/lib/vorskutil/vmirror.com",
                  "usr/lib/vorskutil/dosbox-splash-skip.so", "usr/lib/vorskutil/vkeyfeed.so",
                  "usr/share/man/man1/vorskutil.1.gz", "usr/share/man/man1/vorskcmd.1.gz",
                  f"{DOC}/copyright", f"{DOC}/changelog.Debian.gz", f"{DOC}/README.md.gz",
                  "usr/share/lintian/overrides/vorskutil"]


def built_package():
    found = glob.glob(os.path.join(BUILD_DIR, "vorskutil_*_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one package in {BUILD_DIR}, found {found}: "
                             f"build it with cmake --build {BUILD_DIR} --target deb")
    return found[0]


class PackageTest(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = built_package()
        cls.root = tempfile.mkdtemp(prefix="vorsk-e2e-package-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def unpacked(self, path):
        return os.path.join(self.root, path)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def test_holds_stripped_programs_compressed_pages_and_the_copyright(self):
        for path in EXPECTED_FILES:
            self.assertTrue(os.path.isfile(self.unpacked(path)), path)
        for program in ("vorskutil", "vorskcmd"):
            path = self.unpacked(f"usr/bin/{program}")
            self.assertTrue(os.access(path, os.X_OK), program)
            described = subprocess.run(["file", "-b", path], check=True, capture_output=True,
                                       text=True).stdout
            self.assertIn(", stripped", described, program)
            self.assertIn("static-pie linked", described, program)
            with gzip.open(self.unpacked(f"usr/share/man/man1/{program}.1.gz"), "rt") as page:
                self.assertTrue(page.readline().startswith(f".TH {program.upper()} 1 "), program)
        for name in ("Section", "Priority", "Maintainer", "Description"):
            self.assertNotEqual(self.field(name), "", name)
        # Static programs load no library to depend on; what they carry is named.
        # The one dependency is the C library of the library preloaded into
        # the emulator, which loads that C library anyway.
        self.assertRegex(self.field("Depends"), r"^libc6 \(>= [0-9.]+\)$")
        described = subprocess.run(["file", "-b", self.unpacked("usr/lib/vorskutil/dosbox-splash-skip.so")],
                                   check=True, capture_output=True, text=True).stdout
        self.assertIn("shared object", described)
        self.assertIn(", stripped", described)
        for source in ("glibc (= ", "ncurses (= "):
            self.assertIn(source, self.field("Built-Using"))
        # The game's DOS tools run in it; the programs work without it.
        self.assertEqual(self.field("Recommends"), "dosbox")

    def test_version_is_the_programs_own(self):
        shown = subprocess.run([self.unpacked("usr/bin/vorskutil"), "--version"], check=True,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True).stdout
        program_version = shown.splitlines()[0].split()[1]
        self.assertEqual(self.field("Version"), program_version + "-1")
        self.assertEqual(os.path.basename(self.deb),
                         f"vorskutil_{program_version}-1_{self.field('Architecture')}.deb")

    def test_unpacked_program_uninstalls_through_its_own_interpreter(self):
        scratch = GameScratch(self.scratch_dir())
        # Started from / with no COMSPEC: only the vorskcmd beside the
        # unpacked vorskutil can run the lines.
        command = "env -u COMSPEC " + shlex.quote(self.unpacked("usr/bin/vorskutil"))
        s = self.session(command, env=scratch.env, cwd="/")
        self.wait_option_screen(s)
        s.type("b")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.type(scratch.game)
        s.send("Enter")
        s.wait_for(lambda lines: lines[4].rstrip() == "Complete...", what="Complete...")
        self.assertEqual(scratch.remaining(), set(DECOYS) | set(DECOY_DIRS))
        self.assertTrue(os.path.exists(scratch.outside))
        self.assertEqual(scratch.log_lines(), [f"Igm Vorskl @ {scratch.game}"])
        s.send("Enter")
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)


SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
INSTALLED = ["bin/vorskcmd", "bin/vorskutil", "lib/vorskutil/dosbox-splash-skip.so", "lib/vorskutil/vkeyfeed.so",
             "lib/vorskutil/vmirror.com",
             "share/doc/vorskutil/README.md", "share/man/man1/vorskcmd.1", "share/man/man1/vorskutil.1"]


class InstallTest(E2ETestCase):
    def make(self, target, prefix, destdir):
        # The build is the tests' own and is up to date: only the target's own recipe runs.
        return subprocess.run(["make", "--no-print-directory", "-C", SOURCE_DIR, "-o", "build-program",
                               "-o", "deps-run", target, f"BUILD={os.path.abspath(BUILD_DIR)}",
                               f"PREFIX={prefix}", f"DESTDIR={destdir}"],
                              check=True, capture_output=True, text=True)

    def files_under(self, root):
        return sorted(os.path.relpath(os.path.join(folder, name), root)
                      for folder, _, names in os.walk(root) for name in names)

    def test_install_and_uninstall_in_a_staging_root(self):
        stage = self.scratch_dir()
        prefix = "/opt/vorsk"
        root = stage + prefix
        # Someone else's files under the same prefix stay.
        for path in ("bin/other", "share/doc/other/README"):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        self.make("install", prefix, stage)
        self.assertEqual(self.files_under(root), sorted(INSTALLED + ["bin/other", "share/doc/other/README"]))
        for program in ("bin/vorskutil", "bin/vorskcmd", "lib/vorskutil/dosbox-splash-skip.so",
                        "lib/vorskutil/vkeyfeed.so"):
            path = os.path.join(root, program)
            described = subprocess.run(["file", "-b", path], check=True, capture_output=True, text=True).stdout
            self.assertIn(", stripped", described, program)
        self.assertTrue(os.access(os.path.join(root, "bin", "vorskutil"), os.X_OK))
        self.make("install-strip", prefix, stage)  # the same again, by its usual name
        self.assertEqual(len(self.files_under(root)), len(INSTALLED) + 2)

        self.make("uninstall", prefix, stage)
        self.assertEqual(self.files_under(root), ["bin/other", "share/doc/other/README"])
        for own in ("lib/vorskutil", "share/doc/vorskutil"):
            self.assertFalse(os.path.exists(os.path.join(root, own)), own)
        # Nothing left to remove: it says so and fails nothing.
        self.assertIn("0 files removed", self.make("uninstall", prefix, stage).stdout)


class InstalledDosHelperTest(DosTestCase):
    def test_installed_interpreter_finds_its_dos_helper(self):
        prefix = os.path.join(self.root, "prefix")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       capture_output=True)
        game = self.game_with("screen_writer.com", "TOOL.COM")
        # Only the installed helper can mirror the tool's screen: none is beside the program.
        self.assertFalse(os.path.exists(os.path.join(prefix, "bin", "vmirror.com")))
        ran = subprocess.run([os.path.join(prefix, "bin", "vorskcmd"), "/C", "tool"], cwd=game,
                             env=dict(os.environ, **self.path_env()), input=b"x", capture_output=True,
                             timeout=DOS_TIMEOUT, start_new_session=True)
        self.assertEqual((ran.stderr, ran.returncode), (b"", 0))
        self.assertEqual(ran.stdout.decode().split("\n")[:3], ["out line", "error line", "bios line"])
        self.assertNothingLeft()


if __name__ == "__main__":
    unittest.main()
