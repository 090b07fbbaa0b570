"""Another local account races the operator (root): it exchanges a program
or the operator's current directory with something of its own, over and
over, while vorskcmd runs a few hundred times. Not one run may start that
account's program or delete outside the directory the operator is in. The
account is made for the test and removed afterwards, whatever happens."""
import grp
import os
import shutil
import pwd
import subprocess
import tempfile
import unittest

from game_scratch import ADDON_FILES, GameScratch
from harness import BUILD_DIR, E2ETestCase, binary
from support import write_script

RUNS = 200
# The other account cannot reach an interpreter under root's home.
SYSTEM_PYTHON = "/usr/bin/python3"
# The swapper gives up by itself after this long, should nobody stop it.
SWAP_SECONDS = 120

DOS_PROGRAMS = os.path.join(BUILD_DIR, "dos")
# The emulator's start dominates a DOS run; on a loaded machine it takes seconds.
DOS_TIMEOUT = 90
# What the emulator would read from its working directory as its own.
EMULATOR_OWN_FILES = ["auto.kl", "keyboard.sys", "keybrd2.sys", "keybrd3.sys", "timidity.cfg",
                      "mapper-0.74-3.map"]

# A user and group number that no account or group has.
NO_ACCOUNT = next(number for number in range(54321, 65534)
                  if not any(entry.pw_uid == number for entry in pwd.getpwall())
                  and not any(entry.gr_gid == number for entry in grp.getgrall()))

# Exchanges two names for ever, as renameat2(RENAME_EXCHANGE) does it.
SWAPPER = r"""
import ctypes, sys, time
libc = ctypes.CDLL(None, use_errno=True)
first, second = sys.argv[1].encode(), sys.argv[2].encode()
end = time.monotonic() + float(sys.argv[3])
while time.monotonic() < end:
    libc.renameat2(-100, first, -100, second, 2)
"""


def make_account(test, prefix):
    """A local account of its own group for the test, removed afterwards;
    (name, uid, gid)."""
    name = f"{prefix}{os.getpid() % 100000}"
    made = subprocess.run(["useradd", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                           "--shell", "/usr/sbin/nologin", name], capture_output=True, text=True)
    if made.returncode != 0:
        test.skipTest(f"the test account cannot be made: {made.stderr.strip()}")
    test.addCleanup(subprocess.run, ["groupdel", name], capture_output=True)
    test.addCleanup(subprocess.run, ["userdel", name], capture_output=True)
    entry = pwd.getpwnam(name)
    return name, entry.pw_uid, entry.pw_gid


class HostileAccountTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("making a second local account needs root")
        if shutil.which("useradd") is None or shutil.which("userdel") is None:
            self.skipTest("useradd and userdel are not installed")
        if not os.access(SYSTEM_PYTHON, os.X_OK):
            self.skipTest(f"{SYSTEM_PYTHON} is not installed")
        self.name, self.uid, self.gid = make_account(self, "vorskrace")
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="vorsk-race-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)  # the other account must reach its folders

    def swap(self, first, second):
        """Starts the other account exchanging the two names; stopped at the
        end of the test."""
        swapper = subprocess.Popen([SYSTEM_PYTHON, "-c", SWAPPER, first, second, str(SWAP_SECONDS)],
                                   user=self.uid, group=self.gid, extra_groups=[], cwd="/")
        self.addCleanup(swapper.wait)
        self.addCleanup(swapper.kill)

    def vorskcmd(self, line, env=None, directory=None, groups=None):
        return subprocess.run([binary("vorskcmd"), "/C", line], env=env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30, extra_groups=groups,
                              preexec_fn=(lambda: os.fchdir(directory)) if directory is not None else None)

    def test_program_exchanged_in_a_group_shared_folder_never_runs(self):
        # The sysop shares the game folder with a group the other account is
        # in, and is in it too, as the manual allows; root's INDEXALL lives
        # there.
        shared = os.path.join(self.root, "G")
        os.makedirs(shared)
        os.chown(shared, 0, self.gid)
        os.chmod(shared, 0o2775)
        work = os.path.join(self.root, "work")
        os.makedirs(work)
        right_log = os.path.join(self.root, "right")
        wrong_log = os.path.join(self.root, "wrong")
        write_script(os.path.join(shared, "indexall"), f"#!/bin/sh\necho ran >> {right_log}\n")
        theirs = os.path.join(shared, "theirs")
        write_script(theirs, f"#!/bin/sh\necho ran >> {wrong_log}\n")
        os.chown(theirs, self.uid, self.gid)
        self.swap(os.path.join(shared, "indexall"), theirs)
        entered = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, entered)
        statuses = [self.vorskcmd("INDEXALL", env={"PATH": shared}, directory=entered,
                                  groups=[self.gid]).returncode
                    for _ in range(RUNS)]
        self.assertFalse(os.path.exists(wrong_log), "the other account's program ran as root")
        with open(right_log) as f:
            right = len(f.read().splitlines())
        self.assertGreater(right, 0, "root's own INDEXALL never ran")
        self.assertEqual(statuses.count(0), right)

    def test_current_directory_exchanged_with_a_link_deletes_nothing_elsewhere(self):
        # The operator has entered ~other/lord2; the other account owns its
        # home and exchanges lord2 with a link to a directory of root's.
        home = os.path.join(self.root, "home")
        game = os.path.join(home, "lord2")
        os.makedirs(game)
        victim = os.path.join(self.root, "victim")
        os.makedirs(victim)
        open(os.path.join(victim, "Vorskl.Igm"), "w").close()
        os.symlink(victim, os.path.join(home, "lord2x"))
        for path in (home, game):
            os.chown(path, self.uid, self.gid)
        os.lchown(os.path.join(home, "lord2x"), self.uid, self.gid)
        entered = os.open(game, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, entered)
        self.swap(game, os.path.join(home, "lord2x"))
        wrong = 0
        for _ in range(RUNS):
            os.close(os.open("Vorskl.Igm", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=entered))
            self.vorskcmd("Del Vorskl.Igm >nul", directory=entered)
            if not os.path.exists(os.path.join(victim, "Vorskl.Igm")):
                wrong += 1
                open(os.path.join(victim, "Vorskl.Igm"), "w").close()
            self.assertNotIn("Vorskl.Igm", os.listdir(entered), "the file in the directory entered stayed")
        self.assertEqual(wrong, 0, f"deleted outside the directory entered in {wrong} of {RUNS} runs")

    def require_dos(self):
        if not os.path.isdir(DOS_PROGRAMS):
            self.skipTest("nasm was not found when the build was configured: no DOS test programs")
        if shutil.which("dosbox") is None:
            self.skipTest("dosbox is not installed (make deps installs it)")

    def dos_game(self):
        """A game folder of root's, and a private TMPDIR, for one DOS run."""
        game = os.path.join(self.root, "game")
        temporary = os.path.join(self.root, "tmp")
        os.makedirs(game)
        os.makedirs(temporary)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": temporary}
        return game, env

    def dos_file(self, path, lines, owner=0):
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))
        os.chmod(path, 0o644)
        os.chown(path, owner, owner and self.gid)

    def test_a_command_bat_in_the_game_folder_is_never_the_dos_shell(self):
        self.require_dos()
        game, env = self.dos_game()
        self.dos_file(os.path.join(game, "SETUP.BAT"), [b"@ECHO OFF", b"ECHO setup ran>SETUP.TXT"])
        # The other account's batch, also under a name DOS is shown as
        # COMMAN~1.BAT: the run is refused, nothing on C: runs.
        for name in ("command.batx", "COMMAND.BAT"):
            with self.subTest(planted=name):
                planted = os.path.join(game, name)
                self.dos_file(planted, [b"@ECHO OFF", b"ECHO planted ran>C:\\PLANTED.TXT"], owner=self.uid)
                ran = subprocess.run([binary("vorskcmd"), "/C", "setup"], cwd=game, env=env,
                                     capture_output=True, timeout=DOS_TIMEOUT)
                self.assertEqual(ran.returncode, 1)
                self.assertEqual(ran.stderr.decode(),
                                 f"SETUP.BAT not run: drive C: holds {planted}, owned by user {self.name}\n")
                self.assertEqual(sorted(os.listdir(game)), sorted([name, "SETUP.BAT"]))
                if name != "COMMAND.BAT":
                    os.remove(planted)
        # Root's own COMMAND.BAT there is trusted, and still not taken for the shell.
        os.chown(planted, 0, 0)
        ran = subprocess.run([binary("vorskcmd"), "/C", "setup"], cwd=game, env=env, capture_output=True,
                             timeout=DOS_TIMEOUT)
        self.assertEqual((ran.returncode, ran.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(game)), ["COMMAND.BAT", "SETUP.BAT", "SETUP.TXT"])

    def test_the_emulator_reads_none_of_its_own_files_from_the_game_folder(self):
        self.require_dos()
        game, env = self.dos_game()
        tool = os.path.join(game, "TOOL.EXE")
        shutil.copyfile(os.path.join(DOS_PROGRAMS, "exit_code.exe"), tool)
        os.chmod(tool, 0o644)
        # Files under the names the emulator looks for: pipes nobody writes,
        # so that opening one hangs the run. Root's own, as another
        # account's would keep the run from starting at all.
        for name in EMULATOR_OWN_FILES:
            os.mkfifo(os.path.join(game, name))
        try:
            ran = subprocess.run([binary("vorskcmd"), "/C", "tool 5"], cwd=game, env=env,
                                 capture_output=True, timeout=DOS_TIMEOUT)
        except subprocess.TimeoutExpired:
            for name in EMULATOR_OWN_FILES:  # lets a blocked emulator go
                try:
                    os.close(os.open(os.path.join(game, name), os.O_WRONLY | os.O_NONBLOCK))
                except OSError:
                    pass
            self.fail("the run hung: the emulator opened a file planted in the game folder")
        self.assertEqual((ran.returncode, ran.stdout, ran.stderr), (5, b"DOS program ran\n", b""))
        self.assertEqual(os.listdir(env["TMPDIR"]), [], "the private folder is left behind")

    def test_a_dos_tool_never_writes_in_a_folder_another_account_can_change(self):
        # The game folder is shared with the other account's group, which
        # the operator is not in; the account has left a link where the tool
        # writes, to a file of root's.
        self.require_dos()
        game, env = self.dos_game()
        os.chown(game, 0, self.gid)
        os.chmod(game, 0o2775)
        secret = os.path.join(self.root, "secret")
        os.makedirs(secret, mode=0o700)
        target = os.path.join(secret, "ROOT.TXT")
        with open(target, "w") as f:
            f.write("root's\n")
        link = os.path.join(game, "CREATED.TXT")
        os.symlink(target, link)
        os.lchown(link, self.uid, self.gid)
        bin_dir = os.path.join(self.root, "bin")
        os.makedirs(bin_dir)
        refusal = f"directory {game} is writable by group {self.name}"
        for folder in (game, bin_dir):
            with self.subTest(found_in=folder):
                tool = os.path.join(folder, "TOOL.EXE")
                shutil.copyfile(os.path.join(DOS_PROGRAMS, "exit_code.exe"), tool)
                os.chmod(tool, 0o644)
                ran = subprocess.run([binary("vorskcmd"), "/C", "tool 5"], cwd=game,
                                     env=dict(env, PATH=bin_dir + ":" + env["PATH"]),
                                     capture_output=True, timeout=DOS_TIMEOUT)
                os.remove(tool)
                self.assertEqual(ran.returncode, 1)
                self.assertIn(refusal, ran.stderr.decode())
                with open(target) as f:
                    self.assertEqual(f.read(), "root's\n", "the tool wrote through the link")
                self.assertEqual(os.listdir(env["TMPDIR"]), [], "the private folder is left behind")

class GameFolderAccountTest(E2ETestCase):
    """Uninstall works only in a game folder that no other account can
    change, nor any folder above it, ACL entries included; a link at the
    folder's name is followed only when the link and its folder are the
    operator's. Otherwise the refusal names the folder and the account or
    group, and nothing runs or is deleted."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("making a second local account needs root")
        if shutil.which("useradd") is None or shutil.which("setfacl") is None:
            self.skipTest("useradd and setfacl are needed")
        self.name, self.uid, self.gid = make_account(self, "vorskgame")

    # The operations that work in the game folder: key, what shows while
    # they work, and their last prompt.
    OPERATIONS = {"uninstall": ("b", "Uninstalling....", "Complete..."),
                  "reset quest": ("d", "Reseting quest...", "Complete....")}

    def in_game_folder(self, scratch, answer, operation="uninstall"):
        key, _, done = self.OPERATIONS[operation]
        s = self.session(env=scratch.env)
        self.wait_option_screen(s)
        s.type(key)
        s.wait_row(1, "Lord II Directory?")
        s.type(answer)
        s.send("Enter")
        return s.wait_for(lambda lines: any(l.rstrip() == done for l in lines), what=done)

    def test_folder_another_account_can_change_is_refused(self):
        def group_writable_parent(scratch):
            os.chown(scratch.root, 0, self.gid)
            os.chmod(scratch.root, 0o2775)
            return scratch.game, f"directory {scratch.root} is writable by group {self.name}"

        def owned_by_the_account(scratch):
            # As a board's game folder is: the refusal names who could do it.
            os.chown(scratch.game, self.uid, self.gid)
            os.chmod(scratch.game, 0o2775)
            return scratch.game, (f"directory {scratch.game} is owned by user {self.name}; "
                                  f"run this as its owner, {self.name}")

        def acl_on_the_folder(scratch):
            subprocess.run(["setfacl", "-m", f"u:{self.name}:rwx", scratch.game], check=True)
            return scratch.game, f"directory {scratch.game} is writable by user {self.name}"

        def default_acl_on_the_folder(scratch):
            # The files in it were made before: the folder itself is what
            # the group's entry (not cut down by a mask) lets change.
            subprocess.run(["setfacl", "-m", f"g:{self.name}:rwx", "-d", "-m", f"g:{self.name}:rwx",
                            scratch.game], check=True)
            return scratch.game, f"directory {scratch.game} is writable by group {self.name}"

        def link_left_by_the_account(scratch):
            # The other account's link, at the name the operator types,
            # leads to the game folder (root's).
            link = os.path.join(scratch.root, "lord2-link")
            os.symlink(scratch.game, link)
            os.lchown(link, self.uid, self.gid)
            return link, f"{link} is owned by user {self.name}"

        def link_of_a_number_with_no_account(scratch):
            # The name lookup that fails must give the number, not end
            # the program.
            link = os.path.join(scratch.root, "lord2-link")
            os.symlink(scratch.game, link)
            os.lchown(link, NO_ACCOUNT, NO_ACCOUNT)
            return link, f"{link} is owned by user {NO_ACCOUNT}"

        cases = [(setup, "uninstall") for setup in (group_writable_parent, acl_on_the_folder,
                                                    default_acl_on_the_folder, link_left_by_the_account,
                                                    link_of_a_number_with_no_account)]
        cases += [(group_writable_parent, "reset quest"), (owned_by_the_account, "uninstall"),
                  (owned_by_the_account, "reset quest")]
        for setup, operation in cases:
            with self.subTest(setup.__name__, operation=operation):
                scratch = GameScratch(self.scratch_dir())
                os.chmod(scratch.root, 0o755)
                answer, refusal = setup(scratch)
                lines = [line.rstrip() for line in self.in_game_folder(scratch, answer, operation)]
                self.assertEqual(lines[2], self.OPERATIONS[operation][1])
                self.assertIn(refusal, "".join(line.ljust(80) for line in lines))
                self.assertTrue(set(ADDON_FILES) <= scratch.remaining(), "a file was deleted")
                self.assertEqual(scratch.log_lines(), [], "a command ran")

    def test_operators_own_link_to_a_trusted_folder_is_followed(self):
        scratch = GameScratch(self.scratch_dir())
        os.chmod(scratch.root, 0o755)
        link = os.path.join(scratch.root, "lord2-link")
        os.symlink(scratch.game, link)
        self.in_game_folder(scratch, link)
        self.assertFalse(set(ADDON_FILES) & scratch.remaining())
        self.assertEqual(scratch.log_lines(), [f"Igm Vorskl @ {scratch.game}"])
