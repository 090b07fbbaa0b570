"""The game's own tools as DOS programs (built from tests/dos with nasm):
B and C run them in the emulator on the game's files, vorskcmd brings back
their output and exit code, Ctrl+C ends a DOS program that waits for ever,
and nothing of the emulator is left behind."""
import os
import shutil
import shlex
import signal
import subprocess

from game_scratch import ADDON_FILES, DECOY_DIRS, DECOYS, GameScratch
from harness import BUILD_DIR, E2ETestCase, binary, vorskutil_command
from support import pids, process_state, wait, working_directory, write_script

DOS_PROGRAMS = os.path.join(BUILD_DIR, "dos")
# The emulator's start dominates a run; on a loaded machine it takes seconds.
DOS_TIMEOUT = 90


def emulators_started_in(temporary):
    """Ids of running processes that work in a folder inside `temporary`:
    the emulators of one test, which start in their private folder there
    (their command line names it only through a descriptor)."""
    return [pid for pid in pids()
            if working_directory(pid).startswith(os.path.realpath(temporary) + "/")
            and process_state(pid) not in (None, "Z")]


class DosTestCase(E2ETestCase):
    """Runs DOS test programs: skips without them or the emulator; every
    emulator's private folder inside a temporary folder of the test's own."""

    def setUp(self):
        if not os.path.isdir(DOS_PROGRAMS):
            self.skipTest("nasm was not found when the build was configured: no DOS test programs")
        if shutil.which("dosbox") is None:
            self.skipTest("dosbox is not installed (make deps installs it)")
        self.root = self.scratch_dir()
        self.temporary = os.path.join(self.root, "tmp")
        os.makedirs(self.temporary)

    def install(self, program, folder, name):
        """A test program copied as from a DOS disk: mode 644."""
        target = os.path.join(folder, name)
        shutil.copyfile(os.path.join(DOS_PROGRAMS, program), target)
        os.chmod(target, 0o644)
        return target

    def env(self, path):
        return {"PATH": path, "TMPDIR": self.temporary}

    def path_env(self):
        return self.env(os.environ.get("PATH", "/usr/bin:/bin"))

    def game_with(self, program, name):
        """A game folder of the test's own holding `program` as `name`."""
        game = os.path.join(self.root, "game")
        os.makedirs(game, exist_ok=True)
        self.install(program, game, name)
        return game

    def write_batch(self, folder, name, lines):
        """A batch file as DOS writes it: CR LF after each line."""
        with open(os.path.join(folder, name), "w", newline="\r\n") as f:
            f.write("".join(line + "\n" for line in lines))

    def uninstall_with_dos_igm(self, program, emulator=None, batch=None, **others):
        """B with `program` as the game's IGM.COM, or instead an IGM.BAT of
        the lines of `batch` (and each of `others` as its name there), its
        folder answered, run in `emulator` if given: the session, once the
        folder is in, and the scratch game."""
        scratch = GameScratch(os.path.join(self.root, "scratch"))
        if batch:
            self.write_batch(scratch.game, "IGM.BAT", batch)
        else:
            self.install(program, scratch.game, "IGM.COM")
        for name, other in others.items():
            self.install(other, scratch.game, name)
        env = self.env(scratch.env["PATH"])
        if emulator:
            env["VORSK_DOSBOX"] = emulator
        s = self.session(env=env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_row(1, "Lord II Directory?")
        s.type(scratch.game)
        s.send("Enter")
        return s, scratch

    def reindex_with_key_waiter(self):
        """C with a DOS INDEXALL that waits for a key, once its emulator runs."""
        game = self.game_with("key_waiter.com", "INDEXALL.COM")
        s = self.session(cwd=game, env=self.path_env())
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for(lambda lines: emulators_started_in(self.temporary), DOS_TIMEOUT, what="the emulator to start")
        return s

    def assertNothingLeft(self):
        self.assertEqual(emulators_started_in(self.temporary), [], "an emulator is still running")
        self.assertEqual(os.listdir(self.temporary), [], "the private folder is left behind")


class DosProgramTest(DosTestCase):

    def test_uninstall_and_reindex_run_the_games_dos_tools(self):
        s, scratch = self.uninstall_with_dos_igm("tail_recorder.com", **{"INDEXALL.EXE": "exit_code.exe"})
        lines = s.wait_for(lambda lines: lines[4].rstrip() == "Complete...", DOS_TIMEOUT, what="Complete...")
        self.assertEqual(lines[2].rstrip(), "Uninstalling....")
        self.assertEqual(lines[3].rstrip(), "", "Igm's output went to NUL")
        with open(os.path.join(scratch.game, "TAIL.TXT"), "rb") as f:
            self.assertEqual(f.read(), b" Vorskl")
        self.assertEqual(scratch.remaining(),
                         set(DECOYS) | set(DECOY_DIRS) | {"IGM.COM", "INDEXALL.EXE", "TAIL.TXT"})
        self.assertEqual(scratch.log_lines(), [], "the stand-in Igm on PATH ran instead")
        s.send("Enter")
        self.wait_option_screen(s)
        mark = s.mark()
        s.type("c")
        s.wait_for(lambda lines: os.path.exists(os.path.join(scratch.game, "CREATED.TXT")), DOS_TIMEOUT,
                   what="INDEXALL.EXE to create its file")
        self.wait_option_screen(s, DOS_TIMEOUT, since=mark)
        self.assertEqual(scratch.log_lines(), [], "the stand-in INDEXALL on PATH ran instead")
        self.assertNothingLeft()

    def test_reindex_runs_the_games_indexall_as_itself_on_drive_c_beside_its_files(self):
        game = self.game_with("beside_itself.com", "INDEXALL.COM")
        with open(os.path.join(game, "BESIDE.DAT"), "w") as f:
            f.write("the index")
        s = self.session(cwd=game, env=self.path_env())
        self.wait_option_screen(s)
        mark = s.mark()
        s.type("c")
        self.wait_option_screen(s, DOS_TIMEOUT, since=mark)
        with open(os.path.join(game, "BESIDE.LOG"), "rb") as f:
            self.assertEqual(f.read(), b"C:\\INDEXALL.COM the index")
        self.assertNothingLeft()

    def test_vorskcmd_gives_back_output_and_exit_code_and_refuses_a_pipe_in_the_tail(self):
        game = os.path.join(self.root, "game")
        os.makedirs(game)
        self.install("exit_code.exe", game, "TOOL.EXE")
        env = dict(os.environ, **self.env(os.environ.get("PATH", "/usr/bin:/bin")))
        ran = subprocess.run([binary("vorskcmd"), "/C", "tool 9"], cwd=game, env=env, capture_output=True,
                             timeout=DOS_TIMEOUT)
        self.assertEqual((ran.stdout, ran.stderr, ran.returncode), (b"DOS program ran\n", b"", 9))
        os.remove(os.path.join(game, "CREATED.TXT"))
        refused = subprocess.run([binary("vorskcmd"), "/C", 'tool "a|b"'], cwd=game, env=env,
                                 capture_output=True, timeout=DOS_TIMEOUT)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"cannot hold <, >, |", refused.stderr)
        self.assertFalse(os.path.exists(os.path.join(game, "CREATED.TXT")), "the program ran")
        self.assertNothingLeft()

    def test_ctrl_c_ends_a_dos_program_that_waits_for_a_key(self):
        s = self.reindex_with_key_waiter()
        s.send("C-c")
        self.wait_option_screen(s, DOS_TIMEOUT)
        self.assertNothingLeft()
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)

    def test_a_dos_run_ended_by_the_stop_rule_leaves_nothing_behind(self):
        s = self.reindex_with_key_waiter()
        emulator = emulators_started_in(self.temporary)[0]
        # Stopped, continued by the program, and stopped again at once: the
        # command is ended as one that would hold the wait for ever.
        os.kill(emulator, signal.SIGSTOP)
        s.wait_for(lambda lines: process_state(emulator) not in ("T", "t"), what="the emulator to be continued")
        os.kill(emulator, signal.SIGSTOP)
        self.wait_option_screen(s, DOS_TIMEOUT)
        wait(lambda: process_state(emulator) is None, what="the emulator to be reaped", timeout=DOS_TIMEOUT)
        self.assertNothingLeft()

    def test_a_dos_program_in_a_folder_anyone_may_write_is_skipped(self):
        world = os.path.join(self.root, "world")
        os.makedirs(world)
        os.chmod(world, 0o777)
        planted = self.install("tail_recorder.com", world, "INDEXALL.COM")
        bin_dir = os.path.join(self.root, "bin")
        os.makedirs(bin_dir)
        # The operator's own INDEXALL waits for Enter, so that the screen can
        # be read before the option screen is back.
        write_script(os.path.join(bin_dir, "INDEXALL"), "#!/bin/sh\necho trusted indexall\nread answer\n")
        s = self.session(cwd=world, env=self.env(bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")))
        self.wait_option_screen(s)
        s.type("c")
        lines = s.wait_for("trusted indexall", what="the operator's own INDEXALL")
        message = f"Skipped {planted}: directory {world} is writable by everyone"
        self.assertIn(message, "".join(line.ljust(80) for line in lines))
        s.send("Enter")
        self.wait_option_screen(s)
        self.assertFalse(os.path.exists(os.path.join(world, "TAIL.TXT")), "the planted DOS program ran")
        self.assertNothingLeft()


class NoEmulatorTest(E2ETestCase):
    """The PC would have run the game's DOS Igm; a host without an emulator
    cannot, so B stops before its Del lines and the add-on stays whole."""

    def test_uninstall_stops_before_any_del_when_no_emulator_can_run_igm(self):
        scratch = GameScratch(os.path.join(self.scratch_dir(), "scratch"))
        igm = os.path.join(scratch.game, "IGM.COM")
        with open(igm, "wb") as f:
            f.write(b"\xb8\x00\x4c\xcd\x21")  # mov ax,4C00h; int 21h
        os.chmod(igm, 0o644)
        # Only the stand-ins' folder, for the program alone: no dosbox along it.
        bin_dir = shlex.quote(os.path.join(scratch.root, "bin"))
        s = self.session(f"PATH={bin_dir} {vorskutil_command()}")
        self.wait_option_screen(s)
        s.type("b")
        s.wait_row(1, "Lord II Directory?")
        s.type(scratch.game)
        s.send("Enter")
        lines = s.wait_for(lambda lines: lines[6].rstrip() == "Complete...", what="Complete...")
        self.assertEqual([line.rstrip() for line in lines[2:6]],
                         ["Uninstalling....", "IGM.COM is a DOS program; install dosbox to run it",
                          "Stopped: nothing was removed.", ""])
        self.assertEqual(scratch.remaining(), set(ADDON_FILES) | set(DECOYS) | set(DECOY_DIRS) | {"IGM.COM"})
        self.assertEqual(scratch.log_lines(), [], "the stand-in Igm on PATH ran instead")
        s.send("Enter")
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)
