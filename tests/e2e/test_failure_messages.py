"""What the interpreter says when the host lacks something it leans on:
each fault is named as what it is, never as another."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from game_scratch import ADDON_FILES, DECOY_DIRS, DECOYS, GameScratch
from harness import E2ETestCase, binary
from support import write_script

HIDE_PROC = 'mount -t tmpfs none /proc && exec "$@"'


class WithoutProcTest(E2ETestCase):
    """/proc hidden in a mount namespace of the test's own."""

    def setUp(self):
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("hiding /proc needs root and unshare")
        self.folder = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-noproc-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.chmod(self.folder, 0o755)

    def without_proc(self, *command, env=None):
        environment = {name: value for name, value in os.environ.items() if name != "COMSPEC"}
        return subprocess.run(["unshare", "-m", "sh", "-c", HIDE_PROC, "sh", *command], cwd=self.folder,
                              env=dict(environment, **(env or {})), capture_output=True, text=True,
                              timeout=30)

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


    def igm_that_cannot_be_handed_its_file(self):
        """A game whose Igm (the stand-in on PATH) is a script. Without /proc
        our own place is unknown, so COMSPEC names the interpreter."""
        scratch = GameScratch(os.path.join(self.folder, "scratch"))
        return scratch, dict(scratch.env, COMSPEC=binary("vorskcmd"))

    def assert_whole(self, scratch):
        self.assertEqual(scratch.remaining(), set(ADDON_FILES) | set(DECOYS) | set(DECOY_DIRS))
        self.assertEqual(scratch.log_lines(), [], "Igm ran")

    def test_uninstall_stops_before_any_del_when_igm_cannot_be_started(self):
        scratch, env = self.igm_that_cannot_be_handed_its_file()
        hidden = shlex.join(["unshare", "-m", "sh", "-c", HIDE_PROC, "sh", binary("vorskutil")])
        s = self.session(hidden, env=env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_row(1, "Lord II Directory?")
        s.type(scratch.game)
        s.send("Enter")
        lines = s.wait_for(lambda lines: any(line.rstrip() == "Complete..." for line in lines),
                           what="Complete...")
        rows = [line.rstrip() for line in lines]
        stopped = rows.index("Complete...") - 2
        self.assertEqual(rows[stopped:stopped + 2], ["Stopped: nothing was removed.", ""])
        # The line saying why wraps at column 80, just above.
        said = "".join(line.ljust(80) for line in lines[3:stopped]).rstrip()
        self.assertEqual(rows[2], "Uninstalling....")
        self.assertRegex(said, "^Cannot execute " + re.escape(os.path.join(scratch.root, "bin", "Igm"))
                         + ": a script is handed its checked file as /dev/fd/[0-9]+, and without /proc "
                         "there is none$")
        self.assert_whole(scratch)
        s.send("Enter")
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)

    def test_the_form_without_the_screen_stops_before_any_del_too(self):
        scratch, env = self.igm_that_cannot_be_handed_its_file()
        ran = self.without_proc(binary("vorskutil"), "--uninstall", scratch.game, env=env)
        self.assertEqual(ran.returncode, 1)
        self.assertEqual(ran.stdout.splitlines()[0::2], ["Uninstalling....", "Stopped: nothing was removed."])
        self.assertIn("without /proc there is none", ran.stdout.splitlines()[1])
        self.assert_whole(scratch)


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
