"""Uninstall, reindex and reset quest through wine's cmd.exe against a
scratch game directory: the add-on's files go whatever their case, decoys
stay, a directory that cannot be made current runs nothing, an answer is the
folder typed whatever its characters, and keys typed during a command are not lost."""
import os
import subprocess

from support import wait
from test_windows_commands import LEAVING, left_behind
from wine_harness import EXE, START_TIMEOUT, TIMEOUT, WineTestCase, windows_path

ADDON_FILES = ["VORSKL.IGM", "vorskl.ref", "Vorskl2.REF", "vorskl1.idf", "VORSKL2.IDF",
               "Vorskl.DAT", "vorskl.sav", "vorhot.ref", "VORGOOD.idf", "vorbath.IDF"]
QUEST_FILES = {"vorskl1.idf", "VORSKL2.IDF", "VORGOOD.idf", "vorbath.IDF"}
DECOYS = ["Vorskl3.Idf", "Vorskl.Igm.bak", "LORD2.EXE", "notes.txt"]
# cmd.exe runs only .bat and .exe programs: the stand-ins log their
# argument and the directory they ran in.
STAND_INS = ["Igm.bat", "INDEXALL.bat"]
STAND_IN = "@echo {name} %1 @ %CD% >> {log}\r\n"

# A DOS program: an MZ header whose pointer to a newer header leads to no
# Windows one.
DOS_EXE = b"MZ" + bytes(62)

# An Igm that waits (bounded) for the test's go, then reads a line from the
# console or reads nothing.
TYPE_AHEAD_IGM = (
    "@echo off\r\n"
    "echo started> {started}\r\n"
    "set i=0\r\n"
    ":wait\r\n"
    "set /a i+=1 >nul\r\n"
    "if exist {go} goto done\r\n"
    "if %i% LSS 100000 goto wait\r\n"
    ":done\r\n"
    "{read}\r\n"
)


class WindowsMaintenanceTest(WineTestCase):
    def setUp(self):
        self.root = self.scratch_dir()
        self.game = os.path.join(self.root, "lord2")
        os.makedirs(self.game)
        for name in ADDON_FILES + DECOYS:
            with open(os.path.join(self.game, name), "w") as f:
                f.write(name)
        self.log = os.path.join(self.root, "commands.log")
        for name in STAND_INS:
            with open(os.path.join(self.game, name), "w", newline="") as f:
                f.write(STAND_IN.format(name=name[:-4], log=windows_path(self.log)))
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)
        # Would be deleted if a command ran in the wrong directory.
        self.outside = os.path.join(self.work, "VORSKL1.IDF")
        with open(self.outside, "w") as f:
            f.write("outside")

    def remaining(self):
        return set(os.listdir(self.game))

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        # An empty %1 leaves two spaces.
        return [" ".join(line.split()) for line in open(self.log).read().splitlines()]

    def answer_directory(self, s, key, answer):
        self.wait_option_screen(s)
        s.type(key)
        s.wait_row(1, "Lord II Directory?", TIMEOUT)
        s.wait_for(lambda lines: lines[1].startswith("->"), TIMEOUT)
        s.type(answer)
        s.send("Enter")

    def test_uninstall_reindex_and_reset_quest(self):
        s = self.session(cwd=self.work)
        game = windows_path(self.game)
        self.answer_directory(s, "b", game)
        lines = s.wait_for(lambda lines: lines[4].rstrip() == "Complete...", TIMEOUT * 2,
                           what="Complete...")
        self.assertEqual(lines[1].rstrip(), "->" + game)
        self.assertEqual(lines[2].rstrip(), "Uninstalling....")
        self.assertEqual(self.remaining(), set(DECOYS) | set(STAND_INS))
        self.assertEqual(self.log_lines(), [f"Igm Vorskl @ {game}"])
        self.assertFalse(os.path.exists(os.path.join(self.game, "nul")))
        s.send("Enter")
        self.wait_option_screen(s)

        # Reindex runs in the game directory entered last.
        mark = s.mark()
        s.type("c")
        s.wait_for(lambda lines: len(self.log_lines()) == 2, TIMEOUT, what="INDEXALL to run")
        self.wait_option_screen(s, since=mark)
        self.assertEqual(self.log_lines()[1], f"INDEXALL @ {game}")

        for name in ADDON_FILES:
            with open(os.path.join(self.game, name), "w") as f:
                f.write(name)
        self.answer_directory(s, "d", game)
        lines = s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", TIMEOUT * 2,
                           what="Complete....")
        self.assertEqual(lines[2].rstrip(), "Reseting quest...")
        expected = (set(ADDON_FILES) - QUEST_FILES) | set(DECOYS) | set(STAND_INS)
        self.assertEqual(self.remaining(), expected)
        self.assertTrue(os.path.exists(self.outside))
        s.send("Enter")
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)

    def test_directory_that_cannot_be_made_current_runs_nothing(self):
        s = self.session(cwd=self.work)
        before = self.remaining()
        self.answer_directory(s, "d", windows_path(os.path.join(self.root, "no-such-dir")))
        lines = s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", TIMEOUT,
                           what="Complete....")
        self.assertEqual(lines[2].rstrip(), "Path not found")
        self.assertEqual(self.remaining(), before)
        self.assertTrue(os.path.exists(self.outside), "nothing ran in the directory current before")
        s.send("Enter")
        self.wait_option_screen(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)

    # An answer is exactly what was typed: with a character that code page
    # 437 lacks the folder typed is used, never the one the answer without
    # it names; its cell shows it, or the stand-in where it takes no single
    # cell. (what: bytes typed after the root, the line shown after it, the
    # folder used or None for "Path not found", the folders that must keep
    # their files.)
    TYPED_ANSWERS = {
        "Cyrillic": ("\\\u0418\u0433\u0440\u044b".encode(), "\\\u0418\u0433\u0440\u044b",
                     "\u0418\u0433\u0440\u044b", ["lord2"]),
        "CJK": ("\\game\u904a".encode(), "\\game\ufffd", "game\u904a", ["game"]),
        "a combining mark": ("\\cafe\u0301".encode(), "\\cafe\ufffd", "cafe\u0301", ["cafe"]),
        "the euro sign": ("\\lo\u20acrd2".encode(), "\\lo\u20acrd2", "lo\u20acrd2", ["lord2"]),
        "broken UTF-8": (b"\\lo\xffrd2", "\\lo\ufffdrd2", None, ["lord2"]),
    }

    def test_the_folder_typed_is_the_one_used(self):
        for what, (typed, shown, used, kept) in self.TYPED_ANSWERS.items():
            with self.subTest(case=what):
                for name in kept + ([used] if used else []):
                    os.makedirs(os.path.join(self.root, name), exist_ok=True)
                    for file in ADDON_FILES:
                        open(os.path.join(self.root, name, file), "w").close()
                s = self.session(cwd=self.work)
                self.wait_option_screen(s)
                s.type("d")
                s.wait_for(lambda lines: lines[1].startswith("->"), TIMEOUT)
                s.send_bytes(windows_path(self.root).encode() + typed + b"\r")
                lines = s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", TIMEOUT,
                                   what="Complete....")
                self.assertEqual(lines[1].rstrip(), "->" + windows_path(self.root) + shown)
                if used is None:
                    self.assertEqual(lines[2].rstrip(), "Path not found")
                else:
                    self.assertEqual(lines[2].rstrip(), "Reseting quest...")
                    self.assertEqual(set(os.listdir(os.path.join(self.root, used))),
                                     set(ADDON_FILES) - QUEST_FILES, used)
                for name in kept:
                    self.assertEqual(set(os.listdir(os.path.join(self.root, name))) & set(ADDON_FILES),
                                     set(ADDON_FILES), name)
                s.send("Enter")
                self.wait_option_screen(s)
                s.send("Escape")
                self.assertEqual(s.wait_exit(TIMEOUT), 0)
                s.close()

    def test_a_dos_igm_stops_the_uninstall_before_anything_is_deleted(self):
        # 64-bit Windows cannot start it (cmd.exe would refuse it, and then
        # the deletions would run); found before the stand-in Igm.bat, as
        # cmd.exe finds .EXE before .BAT.
        with open(os.path.join(self.game, "IGM.EXE"), "wb") as f:
            f.write(DOS_EXE)
        s = self.session(cwd=self.work)
        self.answer_directory(s, "b", windows_path(self.game))
        lines = s.wait_for(lambda lines: "Complete..." in [line.rstrip() for line in lines], TIMEOUT * 2,
                           what="Complete...")
        shown = "".join(line.ljust(80) for line in lines)
        self.assertIn('IGM.EXE is a DOS program, which 64-bit Windows cannot run: run "Igm Vorskl" '
                      'in a DOS emulator first', shown)
        self.assertIn("Stopped: nothing was removed.", shown)
        self.assertEqual(self.remaining(), set(ADDON_FILES) | set(DECOYS) | set(STAND_INS) | {"IGM.EXE"})
        self.assertEqual(self.log_lines(), [], "the stand-in Igm ran")
        s.send("Enter")
        self.wait_option_screen(s)

    # Keys typed while a command runs share the console's input buffer with
    # it: those it leaves unread reach the next prompt, those it reads are
    # gone.
    def run_uninstall_typing(self, read, typed, enter=False):
        started = os.path.join(self.root, "started")
        go = os.path.join(self.root, "go")
        with open(os.path.join(self.game, "Igm.bat"), "w", newline="") as f:
            f.write(TYPE_AHEAD_IGM.format(started=windows_path(started), go=windows_path(go),
                                          read=read.format(log=windows_path(self.log))))
        s = self.session(cwd=self.work)
        self.answer_directory(s, "b", windows_path(self.game))
        s.wait_for(lambda lines: os.path.exists(started), TIMEOUT, what="Igm to start")
        s.type(typed)
        if enter:
            s.send("Enter")
        open(go, "w").close()
        return s

    def test_keys_the_command_leaves_unread_reach_the_next_prompt(self):
        s = self.run_uninstall_typing("rem", "xyz")
        s.wait_for(lambda lines: "Complete...xyz" in [l.rstrip() for l in lines], TIMEOUT * 2,
                   what="Complete... with the keys typed during the command")
        self.assertEqual(self.remaining(), set(DECOYS) | set(STAND_INS))
        s.send("Enter")
        self.wait_option_screen(s)

    def test_keys_the_command_reads_stay_read(self):
        s = self.run_uninstall_typing("set /p line=\r\necho read %line%>> {log}", "abc", enter=True)
        s.wait_for(lambda lines: any(l.startswith("Complete...") for l in lines), TIMEOUT * 2,
                   what="Complete...")
        # A key typed now is the prompt's first: nothing was left before it.
        s.type("k")
        s.wait_for(lambda lines: "Complete...k" in [l.rstrip() for l in lines], TIMEOUT,
                   what="Complete... with k alone")
        self.assertEqual(self.log_lines(), ["read abc"])
        s.send("Enter")
        self.wait_option_screen(s)


class WindowsUnattendedTest(WindowsMaintenanceTest):
    """--uninstall DIR, --reset-quest DIR and --reindex without the screen."""

    def run_form(self, *arguments):
        result = subprocess.run(["wine", EXE, *arguments], cwd=self.work, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=START_TIMEOUT)
        return result.returncode, result.stdout.decode(errors="replace").splitlines()

    def test_a_dos_igm_stops_the_uninstall_with_status_1(self):
        with open(os.path.join(self.game, "IGM.EXE"), "wb") as f:
            f.write(DOS_EXE)
        status, out = self.run_form("--uninstall", windows_path(self.game))
        self.assertEqual((status, out[0], out[-1]), (1, "Uninstalling....", "Stopped: nothing was removed."))
        self.assertIn("IGM.EXE is a DOS program, which 64-bit Windows cannot run", "".join(out))
        self.assertEqual(self.remaining(), set(ADDON_FILES) | set(DECOYS) | set(STAND_INS) | {"IGM.EXE"})

    def test_each_form_and_a_missing_folder(self):
        game = windows_path(self.game)
        self.assertEqual(self.run_form("--reset-quest", game), (0, ["Reseting quest..."]))
        self.assertEqual(self.remaining(), (set(ADDON_FILES) - QUEST_FILES) | set(DECOYS) | set(STAND_INS))
        # cmd.exe's own errors come on standard output too: the quest files are gone already.
        gone = [f"{name}: File Not Found" for name in ("Vorskl1.Idf", "Vorskl2.Idf", "VorGood.Idf", "VorBath.Idf")]
        self.assertEqual(self.run_form("--uninstall", game), (0, ["Uninstalling...."] + gone))
        self.assertEqual(self.remaining(), set(DECOYS) | set(STAND_INS))
        self.assertEqual(self.log_lines(), [f"Igm Vorskl @ {game}"])
        missing = game + "-gone"
        self.assertEqual(self.run_form("--uninstall", missing), (1, [f"Path not found: {missing}"]))
        self.assertEqual(self.remaining(), set(DECOYS) | set(STAND_INS))
        self.assertTrue(os.path.exists(self.outside))
        # INDEXALL is looked for where the run started, and is not there.
        status, out = self.run_form("--reindex")
        self.assertEqual(status, 1, out)

    def test_what_a_command_leaves_behind_ends_with_it(self):
        with open(os.path.join(self.work, "INDEXALL.bat"), "w", newline="") as f:
            f.write(LEAVING.format(log=windows_path(self.log)))
        self.assertEqual(self.run_form("--reindex"), (0, []))
        self.assertEqual(self.log_lines(), ["left"])
        wait(left_behind, lambda found: not found, "the program it left behind to end", TIMEOUT)
