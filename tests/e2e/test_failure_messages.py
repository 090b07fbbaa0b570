"""What the interpreter says when the host lacks something it leans on:
each fault is named as what it is, never as another."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import binary
from support import write_script


class WithoutProcTest(unittest.TestCase):
    """/proc hidden in a mount namespace of the test's own."""

    def setUp(self):
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("hiding /proc needs root and unshare")
        self.folder = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-noproc-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.chmod(self.folder, 0o755)

    def without_proc(self, *command):
        environment = {name: value for name, value in os.environ.items() if name != "COMSPEC"}
        hidden = 'mount -t tmpfs none /proc && exec "$@"'
        return subprocess.run(["unshare", "-m", "sh", "-c", hidden, "sh", *command], cwd=self.folder,
                              env=environment, capture_output=True, text=True, timeout=30)

    def vorskcmd(self, line):
        return self.without_proc(binary("vorskcmd"), "/C", line)

    def test_the_form_without_the_screen_says_why_the_bundled_interpreter_is_not_started(self):
        ran = self.without_proc(binary("vorskutil"), "--reindex")
        self.assertEqual((ran.returncode, ran.stdout, ran.stderr),
                         (1, "vorskutil: not run: vorskcmd: it is looked for beside this program, "
                             "which /proc/self/exe names, and there is no /proc\n", ""))

    def test_a_program_is_judged_by_what_it_is_not_by_the_missing_proc(self):
        shutil.copy("/bin/echo", os.path.join(self.folder, "Shout"))
        ran = self.vorskcmd("shout loud")
        self.assertEqual((ran.returncode, ran.stdout, ran.stderr), (0, "loud\n", ""))

    def test_a_script_that_cannot_be_handed_its_file_says_why(self):
        write_script(os.path.join(self.folder, "Script"), "#!/bin/sh\necho ran\n")
        ran = self.vorskcmd("script")
        self.assertEqual(ran.stdout, "")
        self.assertIn("Cannot execute " + os.path.join(self.folder, "Script"), ran.stderr)
        self.assertIn("without /proc", ran.stderr)
        self.assertNotIn("writable by everyone", ran.stderr)
        self.assertEqual(ran.returncode, 1)


class FewDescriptorsTest(unittest.TestCase):
    """A limit on open files (ulimit -n) low enough that opens would fail."""

    def setUp(self):
        self.folder = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-fds-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.chmod(self.folder, 0o755)
        open(os.path.join(self.folder, "VORSKL.IGM"), "w").close()

    def run_limited(self, limit, *command):
        return subprocess.run(["sh", "-c", f"{limit}; exec \"$@\"", "sh", *command], cwd=self.folder,
                              capture_output=True, text=True, timeout=30)

    def test_a_limit_that_can_be_raised_is_raised(self):
        deleted = self.run_limited("ulimit -S -n 8", binary("vorskcmd"), "/C", "del vorskl.igm")
        self.assertEqual((deleted.returncode, deleted.stdout, deleted.stderr), (0, "", ""))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "VORSKL.IGM")))

    def test_a_limit_too_low_is_named_as_such(self):
        for program, status in (("vorskcmd", 1), ("vorskutil", 2)):
            with self.subTest(program):
                arguments = ["/C", "del vorskl.igm"] if program == "vorskcmd" else ["--uninstall", "."]
                ran = self.run_limited("ulimit -n 12", binary(program), *arguments)
                self.assertEqual(ran.returncode, status)
                self.assertIn(f"{program}: too few file descriptors: the limit is 12", ran.stderr)
                self.assertNotIn("not found", ran.stdout + ran.stderr)
                self.assertTrue(os.path.exists(os.path.join(self.folder, "VORSKL.IGM")))


class FullTemporaryFolderTest(unittest.TestCase):
    """TMPDIR on a file system of the test's own with room for a few files
    only, so that the DOS route runs out of it at one step or another."""

    def setUp(self):
        programs = os.path.join(os.path.dirname(binary("vorskcmd")), "dos")
        if not os.path.isdir(programs) or shutil.which("dosbox") is None:
            self.skipTest("the DOS test programs and dosbox are needed")
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-full-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        self.game = os.path.join(self.root, "game")
        os.mkdir(self.game)
        shutil.copyfile(os.path.join(programs, "exit_code.exe"), os.path.join(self.game, "IGM.EXE"))
        self.temporary = os.path.join(self.root, "tmp")
        os.mkdir(self.temporary)

    def run_with_files(self, files):
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size=8m,nr_inodes={files}", "none",
                        self.temporary], check=True)
        try:
            return subprocess.run([binary("vorskcmd"), "/C", "igm"], cwd=self.game,
                                  env={**os.environ, "TMPDIR": self.temporary},
                                  capture_output=True, text=True, timeout=90)
        finally:
            subprocess.run(["umount", self.temporary], check=True)

    def test_a_tool_that_ran_is_never_said_not_to_have_run(self):
        outcomes = set()
        for files in range(4, 16):
            with self.subTest(files=files):
                ran = self.run_with_files(files)
                if "DOS program ran" in ran.stdout:
                    self.assertNotIn("could not be run", ran.stderr)
                    if ran.returncode != 0:
                        self.assertIn("IGM.EXE ran in dosbox, but its exit code could not be kept: "
                                      "the file system of its private folder (TMPDIR) is full",
                                      ran.stderr)
                        outcomes.add("ran, code lost")
                    else:
                        outcomes.add("ran")
                else:
                    self.assertEqual(ran.returncode, 1)
                    self.assertRegex(ran.stderr, "TMPDIR is full|No space left on device")
                    outcomes.add("not run")
        self.assertEqual(outcomes, {"not run", "ran, code lost", "ran"})
