"""vorskutil --uninstall DIR, --reset-quest DIR and --reindex: the option
screen's command lines through the same interpreter and the same rule on the
game folder, with no screen; what they show and any refusal on standard
output; exit 0 when the lines ran, 1 when refused or not found."""
import os
import subprocess

from game_scratch import ADDON_FILES, DECOY_DIRS, DECOYS, QUEST_FILES, GameScratch
from harness import E2ETestCase, binary
from support import end_at_cleanup, pid_in, tree, wait, write_script
from test_command_ending import gone, leaving_behind
from test_hostile_accounts import NO_ACCOUNT


class UnattendedTest(E2ETestCase):
    def run_form(self, scratch, *arguments, env=None, cwd=None):
        # Without a terminal: as from cron, or a script for several boards.
        result = subprocess.run([binary("vorskutil"), *arguments], env=dict(os.environ, **(env or scratch.env)),
                                cwd=cwd or scratch.root, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=30, start_new_session=True)
        return result.returncode, result.stdout.splitlines(), result.stderr

    def test_each_form_in_a_game_folder(self):
        everything = set(ADDON_FILES) | set(DECOYS) | set(DECOY_DIRS)
        cases = [
            (["--uninstall"], ["Uninstalling...."], everything - set(ADDON_FILES), ["Igm Vorskl @ {game}"]),
            (["--reset-quest"], ["Reseting quest..."], everything - QUEST_FILES, []),
            ([], [], everything, ["INDEXALL @ {root}"]),
        ]
        for words, out, remaining, log in cases:
            with self.subTest(words=words):
                scratch = GameScratch(self.scratch_dir())
                arguments = words + [scratch.game] if words else ["--reindex"]
                self.assertEqual(self.run_form(scratch, *arguments), (0, out, ""))
                self.assertEqual(scratch.remaining(), remaining)
                self.assertTrue(os.path.exists(scratch.outside))
                self.assertEqual(scratch.log_lines(),
                                 [line.format(game=scratch.game, root=scratch.root) for line in log])

    def test_a_refused_or_missing_folder_runs_nothing(self):
        def open_to_everyone(scratch):
            os.chmod(scratch.game, 0o777)
            return scratch.game, f"directory {scratch.game} is writable by everyone"

        def owned_by_another_account(scratch):
            os.chown(scratch.game, NO_ACCOUNT, NO_ACCOUNT)
            return scratch.game, (f"directory {scratch.game} is owned by user {NO_ACCOUNT}; "
                                  f"run this as its owner, {NO_ACCOUNT}")

        def missing(scratch):
            return scratch.game + "-gone", None

        setups = [open_to_everyone, missing] + ([owned_by_another_account] if os.geteuid() == 0 else [])
        forms = {"--uninstall": "Uninstalling....", "--reset-quest": "Reseting quest..."}
        for setup in setups:
            for option, working in forms.items():
                with self.subTest(setup.__name__, option=option):
                    scratch = GameScratch(self.scratch_dir())
                    folder, refusal = setup(scratch)
                    shown = [working, refusal] if refusal else [f"Path not found: {folder}"]
                    self.assertEqual(self.run_form(scratch, option, folder), (1, shown, ""))
                    self.assertTrue(set(ADDON_FILES) <= scratch.remaining(), "a file was deleted")
                    self.assertEqual(scratch.log_lines(), [], "a command ran")

    def test_a_program_not_found_or_an_interpreter_refused_is_status_1(self):
        scratch = GameScratch(self.scratch_dir())
        no_tools = {"PATH": "/usr/bin:/bin"}
        # The interpreter says what it could not find; the deletions still ran, as under B.
        status, out, err = self.run_form(scratch, "--uninstall", scratch.game, env=no_tools)
        self.assertEqual((status, out, err), (1, ["Uninstalling....", "Bad command or file name"], ""))
        self.assertEqual(scratch.remaining(), set(DECOYS) | set(DECOY_DIRS))
        self.assertEqual(self.run_form(scratch, "--reindex", env=no_tools),
                         (1, ["Bad command or file name"], ""))
        interpreter = write_script(os.path.join(scratch.root, "open-shell"), "#!/bin/sh\n", 0o777)
        status, out, err = self.run_form(scratch, "--reindex", env=dict(scratch.env, COMSPEC=interpreter))
        self.assertEqual((status, len(out), err), (1, 1, ""))
        self.assertTrue(out[0].startswith(f"vorskutil: not run: {interpreter}: "), out)
        self.assertIn("writable by everyone", out[0])
        self.assertEqual(scratch.log_lines(), [])

    def test_a_dos_igm_this_host_cannot_run_stops_before_the_deletions(self):
        scratch = GameScratch(self.scratch_dir())
        igm = os.path.join(scratch.game, "IGM.COM")
        with open(igm, "wb") as f:
            f.write(b"\xb8\x00\x4c\xcd\x21")  # a DOS program: mov ax,4C00h; int 21h
        no_emulator = {"PATH": os.path.join(scratch.root, "bin")}
        self.assertEqual(self.run_form(scratch, "--uninstall", scratch.game, env=no_emulator),
                         (1, ["Uninstalling....", "IGM.COM is a DOS program; install dosbox to run it",
                              "Stopped: nothing was removed."], ""))
        self.assertEqual(scratch.remaining(), set(ADDON_FILES) | set(DECOYS) | set(DECOY_DIRS) | {"IGM.COM"})
        self.assertEqual(scratch.log_lines(), [])

    def test_a_missing_directory_or_an_extra_word_is_refused_before_anything(self):
        scratch = GameScratch(self.scratch_dir())
        cases = [
            (["--uninstall"], "vorskutil: --uninstall needs a directory (try 'vorskutil --help')\n"),
            (["--reset-quest"], "vorskutil: --reset-quest needs a directory (try 'vorskutil --help')\n"),
            (["--reindex", "now"], "vorskutil: unknown argument 'now' (try 'vorskutil --help')\n"),
            (["--uninstall", scratch.game, "x"], "vorskutil: unknown argument 'x' (try 'vorskutil --help')\n"),
        ]
        for arguments, err in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_form(scratch, *arguments), (2, [], err))
        self.assertEqual(scratch.log_lines(), [])
        self.assertEqual(len(scratch.remaining()), len(ADDON_FILES) + len(DECOYS) + len(DECOY_DIRS))

    def test_what_a_command_leaves_behind_ends_with_it(self):
        scratch = GameScratch(self.scratch_dir())
        files, body = leaving_behind(scratch.root)
        write_script(os.path.join(scratch.root, "bin", "INDEXALL"), "#!/bin/sh\n" + body)
        for path in files.values():
            end_at_cleanup(self, lambda path=path: tree(pid_in(path)))
        self.assertEqual(self.run_form(scratch, "--reindex"), (0, ["leaving"], ""))
        for name, path in files.items():
            wait(lambda path=path: gone(pid_in(path)), what=f"the {name} process to end")
