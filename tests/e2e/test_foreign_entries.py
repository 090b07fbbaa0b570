"""Another local account's entries where the operator (root) works: a link
or file it leaves in a game folder shared with its group, a link on the way
to the game folder, a temporary folder its group may rename in. None of it
is followed, written, run or deleted, and a refusal names the entry and the
account. The account is made for the test and removed afterwards, however
the test ends."""
import os
import shutil
import signal
import subprocess

from game_scratch import ADDON_FILES, GameScratch
from harness import BUILD_DIR, E2ETestCase, binary
from support import end_tree, marked, pid_in, process_state, wait, write_script
from test_hostile_accounts import make_account

DOS_PROGRAMS = os.path.join(BUILD_DIR, "dos")
# The emulator's start dominates a DOS run; on a loaded machine it takes seconds.
DOS_TIMEOUT = 90
SECRET = "root's own\n"


class ForeignEntryTestCase(E2ETestCase):
    """A shared game folder of root's, writable by the test account's group,
    which root is in for the runs; a file of root's that nobody else may
    read, as what the account's links lead to."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("making a second local account needs root")
        if shutil.which("useradd") is None or shutil.which("setpriv") is None:
            self.skipTest("useradd and setpriv are needed")
        self.name, self.uid, self.gid = make_account(self, "trustfs")
        self.root = self.scratch_dir()
        os.chmod(self.root, 0o755)
        self.game = self.folder("game", group=self.gid, mode=0o2775)
        secret_folder = self.folder("secret", mode=0o700)
        self.secret = os.path.join(secret_folder, "p.txt")
        with open(self.secret, "w") as f:
            f.write(SECRET)
        os.chmod(self.secret, 0o600)
        self.temporary = self.folder("tmp", mode=0o700)

    def folder(self, name, owner=0, group=0, mode=0o755):
        path = os.path.join(self.root, name)
        os.makedirs(path)
        os.chown(path, owner, group)
        os.chmod(path, mode)
        return path

    def theirs(self, path):
        """Hands `path` (a link is not followed) to the account."""
        os.lchown(path, self.uid, self.gid)
        return path

    def their_link(self, target, path):
        os.symlink(target, path)
        return self.theirs(path)

    def vorskcmd(self, line, cwd=None, env=None, timeout=30):
        """One line as root, with the account's group among root's groups."""
        return subprocess.run([binary("vorskcmd"), "/C", line], cwd=cwd or self.game,
                              env=env or {"PATH": "/usr/bin:/bin", "TMPDIR": self.temporary},
                              capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=timeout, extra_groups=[self.gid])

    def assertSecretKept(self):
        with open(self.secret) as f:
            self.assertEqual(f.read(), SECRET, "root's file was written through the account's link")

    def require_dos(self):
        if not os.path.isdir(DOS_PROGRAMS):
            self.skipTest("nasm was not found when the build was configured: no DOS test programs")
        if shutil.which("dosbox") is None:
            self.skipTest("dosbox is not installed (make deps installs it)")

    def install(self, program, folder, name):
        """A DOS test program copied as from a DOS disk: mode 644."""
        target = os.path.join(folder, name)
        shutil.copyfile(os.path.join(DOS_PROGRAMS, program), target)
        os.chmod(target, 0o644)
        return target

    def dos_file(self, path, lines):
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))
        os.chmod(path, 0o644)
        return path


class SharedGameFolderTest(ForeignEntryTestCase):

    def test_the_interpreter_never_follows_writes_or_deletes_a_members_entry(self):
        their_file = os.path.join(self.game, "theirs.txt")
        with open(their_file, "w") as f:
            f.write("theirs\n")
        self.theirs(their_file)
        self.their_link(self.secret, os.path.join(self.game, "list.txt"))
        self.their_link(os.path.dirname(self.secret), os.path.join(self.game, "sub"))
        self.their_link("/usr/bin", os.path.join(self.game, "bin"))

        def refused(entry):
            return f"Access denied: {self.game}/{entry} is owned by user {self.name}"

        # line, where the refusal shows, what it says
        cases = [
            ("echo hello > list.txt", "stderr", refused("list.txt")),
            ("echo hello >> list.txt", "stderr", refused("list.txt")),
            ("type < list.txt", "stderr", refused("list.txt")),
            ("echo hello > sub/p.txt", "stderr", refused("sub")),
            ("echo hello > theirs.txt", "stderr", refused("theirs.txt")),
            ("type list.txt", "stdout", refused("list.txt")),
            ("type sub/p.txt", "stdout", refused("sub")),
            ("del list.txt", "stderr", refused("list.txt")),
            ("del theirs.txt", "stderr", refused("theirs.txt")),
            ("del sub/p.txt", "stderr", refused("sub")),
            ("cd sub", "stdout", refused("sub")),
            ("dir sub/", "stdout", refused("sub")),
            # A program named through the account's link is passed over, not run.
            ("bin/true", "stderr", f"Skipped {self.game}/bin: {self.game}/bin is owned by user {self.name}"),
        ]
        for line, stream, refusal in cases:
            with self.subTest(line):
                ran = self.vorskcmd(line)
                self.assertEqual(ran.returncode, 1)
                shown = ran.stderr if stream == "stderr" else ran.stdout
                self.assertIn(refusal, shown)
                self.assertNotIn(SECRET.strip(), ran.stdout, "root's file was read through the link")
                self.assertSecretKept()
                self.assertEqual(sorted(os.listdir(self.game)), ["bin", "list.txt", "sub", "theirs.txt"])
                with open(their_file) as f:
                    self.assertEqual(f.read(), "theirs\n")

    def test_a_dos_tool_never_starts_while_drive_c_holds_an_entry_others_could_change(self):
        self.require_dos()
        # Writes its tail to TAIL.TXT on C:.
        self.install("tail_recorder.com", self.game, "IGM.COM")
        subfolder = self.folder("game/SUB", mode=0o2775, group=self.gid)
        self.dos_file(os.path.join(self.game, "SETUP.BAT"), [b"@ECHO OFF", b"CALL SUB\\X.BAT"])

        def link_where_the_tool_writes():
            return self.their_link(self.secret, os.path.join(self.game, "TAIL.TXT")), "IGM.COM"

        def batch_of_theirs_in_a_subfolder():
            planted = self.dos_file(os.path.join(subfolder, "X.BAT"), [b"ECHO planted>C:\\PLANTED.TXT"])
            return self.theirs(planted), "SETUP.BAT"

        def file_of_roots_anyone_may_change_deep_down():
            deep = os.path.join(subfolder, "A", "B")
            os.makedirs(deep)
            path = os.path.join(deep, "GAME.DAT")
            with open(path, "w") as f:
                f.write("data")
            os.chmod(path, 0o666)
            return path, "IGM.COM"

        reasons = {link_where_the_tool_writes: f"owned by user {self.name}",
                   batch_of_theirs_in_a_subfolder: f"owned by user {self.name}",
                   file_of_roots_anyone_may_change_deep_down: "writable by everyone"}
        for setup, reason in reasons.items():
            with self.subTest(setup.__name__):
                planted, program = setup()
                ran = self.vorskcmd(program[:-4] + " Vorskl", timeout=DOS_TIMEOUT)
                self.assertEqual((ran.returncode, ran.stderr),
                                 (1, f"{program} not run: drive C: holds {planted}, {reason}\n"))
                self.assertSecretKept()
                self.assertNotIn("PLANTED.TXT", os.listdir(self.game), "the account's batch ran")
                self.assertEqual(os.listdir(self.temporary), [], "the private folder is left behind")
                os.remove(planted)
        # With root's entries only, at every depth, the tool runs.
        ran = self.vorskcmd("igm Vorskl", timeout=DOS_TIMEOUT)
        self.assertEqual((ran.returncode, ran.stderr), (0, ""))
        with open(os.path.join(self.game, "TAIL.TXT"), "rb") as f:
            self.assertEqual(f.read(), b" Vorskl")

    def test_uninstall_leaves_a_members_entries_and_says_why(self):
        # B through vorskutil, root in the account's group as a sysop of a
        # shared board would be: the DOS Igm is not started, the add-on's
        # files of root's go, the account's link named like one stays.
        self.require_dos()
        scratch = GameScratch(os.path.join(self.root, "board"))
        os.chown(scratch.game, 0, self.gid)
        os.chmod(scratch.game, 0o2775)
        os.chmod(scratch.root, 0o755)
        self.install("tail_recorder.com", scratch.game, "IGM.COM")
        link = self.their_link(self.secret, os.path.join(scratch.game, "TAIL.TXT"))
        os.remove(os.path.join(scratch.game, "Vorskl.DAT"))
        dat = self.their_link(self.secret, os.path.join(scratch.game, "Vorskl.DAT"))
        env = dict(scratch.env, TMPDIR=self.temporary)
        command = f"setpriv --groups 0,{self.gid} -- {binary('vorskutil')}"
        s = self.session(command=command, env=env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_row(1, "Lord II Directory?")
        s.type(scratch.game)
        s.send("Enter")
        lines = s.wait_for(lambda lines: any(l.rstrip() == "Complete..." for l in lines), DOS_TIMEOUT,
                           what="Complete...")
        screen = "".join(line.ljust(80) for line in lines)
        self.assertIn(f"IGM.COM not run: drive C: holds {link}, owned by user {self.name}", screen)
        self.assertIn(f"Access denied: {dat} is owned by user {self.name}", screen)
        self.assertSecretKept()
        self.assertEqual(scratch.log_lines(), [], "the stand-in Igm on PATH ran instead")
        left = scratch.remaining()
        self.assertTrue({"TAIL.TXT", "Vorskl.DAT"} <= left, "the account's links were deleted")
        self.assertFalse(set(ADDON_FILES) - {"Vorskl.DAT"} & left, "root's add-on files stayed")


class TemporaryFolderTest(ForeignEntryTestCase):
    """The folder the emulator's private folder is made in."""

    def test_a_temporary_folder_a_group_may_rename_in_is_passed_over(self):
        # The account's group may write in TMPDIR, without the sticky bit:
        # its members could move root's folder aside and put their own in
        # its place. Root is in that group.
        self.require_dos()
        shared = self.folder("shared-tmp", group=self.gid, mode=0o775)
        self.install("exit_code.exe", self.game, "TOOL.EXE")
        ran = self.vorskcmd("tool 5", env={"PATH": "/usr/bin:/bin", "TMPDIR": shared}, timeout=DOS_TIMEOUT)
        self.assertEqual(ran.stderr, f"Skipped {shared}: directory {shared} is writable by group "
                                     f"{self.name} without the sticky bit\n")
        self.assertEqual((ran.returncode, ran.stdout), (5, "DOS program ran\n"))
        self.assertEqual(os.listdir(shared), [])
        # With the sticky bit the account may add only its own entries.
        os.chmod(shared, 0o1775)
        ran = self.vorskcmd("tool 5", env={"PATH": "/usr/bin:/bin", "TMPDIR": shared}, timeout=DOS_TIMEOUT)
        self.assertEqual((ran.returncode, ran.stderr), (5, ""))
        self.assertEqual(os.listdir(shared), [])

    def test_the_private_folder_of_a_killed_run_is_removed_by_the_next_once_its_run_is_gone(self):
        shared = self.folder("shared-tmp", mode=0o1777)
        # The account's own folder under the same kind of name stays.
        their_folder = os.path.join(shared, "vorskdos.them01")
        os.makedirs(os.path.join(their_folder, "work"))
        for path in (their_folder, os.path.join(their_folder, "work")):
            self.theirs(path)
        self.install_dos_program()
        # An emulator of the test's own that holds what it was given until
        # it is ended, and one that ends at once. The kernel kills the
        # emulator itself with a killed vorskcmd; what the emulator started
        # holds the folder on.
        emulator_pid = os.path.join(self.root, "emulator.pid")
        holding = write_script(os.path.join(self.root, "holding"),
                               f"#!/bin/sh\nsleep 1000 &\necho $! > {emulator_pid}\nwait\n")
        quick = write_script(os.path.join(self.root, "quick"), "#!/bin/sh\nexit 0\n")

        def run_with(emulator):
            env = marked({"PATH": "/usr/bin:/bin", "TMPDIR": shared, "VORSK_DOSBOX": emulator})
            return subprocess.Popen([binary("vorskcmd"), "/C", "tool"], cwd=self.game, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, extra_groups=[self.gid])

        def ours():
            return sorted(name for name in os.listdir(shared) if name != "vorskdos.them01")

        killed = run_with(holding)
        self.addCleanup(end_tree, killed.pid)
        emulator = wait(lambda: pid_in(emulator_pid), what="the emulator to start", timeout=DOS_TIMEOUT)
        self.addCleanup(end_tree, emulator)
        killed.kill()
        killed.wait()
        left = ours()
        self.assertEqual(len(left), 1, "the killed run left no folder to remove")
        # Its emulator still runs in it: the next run leaves it.
        run_with(quick).wait(timeout=DOS_TIMEOUT)
        self.assertEqual(ours(), left)
        os.kill(emulator, signal.SIGKILL)
        wait(lambda: process_state(emulator) in (None, "Z"), what="the emulator to end")
        run_with(quick).wait(timeout=DOS_TIMEOUT)
        self.assertEqual(ours(), [], "the killed run's folder stayed")
        self.assertEqual(sorted(os.listdir(their_folder)), ["work"], "the account's folder was touched")

    def install_dos_program(self):
        """A DOS program that needs no emulator of ours to be recognised."""
        with open(os.path.join(self.game, "TOOL.COM"), "wb") as f:
            f.write(b"\xcd\x20")  # int 20h: ends
        os.chmod(os.path.join(self.game, "TOOL.COM"), 0o644)


class GameFolderAnswerTest(ForeignEntryTestCase):
    """The answer at the directory prompt is followed part by part: every
    folder a part is looked up in, and every link on the way, passes the
    rule; "." and ".." after a link are taken on the folder reached, never
    around a refused link."""

    def uninstall(self, scratch, answer):
        s = self.session(env=scratch.env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_row(1, "Lord II Directory?")
        s.type(answer)
        s.send("Enter")
        lines = s.wait_for(lambda lines: any(l.rstrip() == "Complete..." for l in lines), what="Complete...")
        s.close()
        return "".join(line.ljust(80) for line in lines)

    def test_another_accounts_link_or_folder_before_the_last_part_is_refused(self):
        scratch = GameScratch(os.path.join(self.root, "srv"))
        os.chmod(scratch.root, 0o755)
        # The account's home, with its links to the board's folders, and
        # links of the account's in a folder of root's.
        home = self.folder("home-theirs", owner=self.uid, group=self.gid)
        links = self.folder("links")
        for folder in (home, links):
            self.their_link(scratch.root, os.path.join(folder, "games"))
            self.their_link(scratch.game, os.path.join(folder, "lord2"))
        os.symlink(scratch.root, os.path.join(links, "mine"))
        in_home = f"directory {home} is owned by user {self.name}"
        cases = [
            (f"{home}/games/lord2", in_home),
            (f"{home}/lord2/.", in_home),
            (f"{home}/lord2/../lord2", in_home),
            (f"{links}/games/lord2", f"{links}/games is owned by user {self.name}"),
            (f"{links}/lord2/.", f"{links}/lord2 is owned by user {self.name}"),
            (f"{links}/lord2/../lord2", f"{links}/lord2 is owned by user {self.name}"),
            (f"{links}/games/../srv/lord2", f"{links}/games is owned by user {self.name}"),
        ]
        for answer, refusal in cases:
            with self.subTest(answer):
                screen = self.uninstall(scratch, answer)
                self.assertIn(refusal, screen)
                self.assertTrue(set(ADDON_FILES) <= scratch.remaining(), "a file was deleted")
                self.assertEqual(scratch.log_lines(), [], "a command ran")
        # Root's own link on the way is followed.
        self.uninstall(scratch, f"{links}/mine/lord2")
        self.assertFalse(set(ADDON_FILES) & scratch.remaining())
        self.assertEqual(scratch.log_lines(), [f"Igm Vorskl @ {scratch.game}"])
