"""Uninstall, reindex and reset quest on a real terminal, against a scratch
game directory with decoys: exactly the add-on's files go, nothing else."""
import os

from game_scratch import ADDON_FILES, DECOY_DIRS, DECOYS, QUEST_FILES, GameScratch
from harness import E2ETestCase, cell_styles
from support import wait, write_script


class MaintenanceTest(E2ETestCase):
    def setUp(self):
        scratch = GameScratch(self.scratch_dir())
        self.scratch = scratch
        self.root, self.game, self.outside = scratch.root, scratch.game, scratch.outside
        self.log, self.env = scratch.log, scratch.env
        self.remaining, self.log_lines = scratch.remaining, scratch.log_lines

    def answer_directory(self, s, key, answer):
        self.wait_option_screen(s)
        s.type(key)
        s.wait_row(1, "Lord II Directory?")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.type(answer)
        s.send("Enter")

    def test_uninstall_removes_exactly_the_ten_files(self):
        s = self.session(env=self.env)
        self.answer_directory(s, "b", self.game)
        lines = s.wait_for(lambda lines: lines[4].rstrip() == "Complete...", what="Complete...")
        self.assertEqual(lines[2].rstrip(), "Uninstalling....")
        self.assertEqual(lines[3].rstrip(), "")
        self.assertEqual(self.remaining(), set(DECOYS) | set(DECOY_DIRS))
        self.assertTrue(os.path.exists(self.outside))
        self.assertFalse(os.path.exists(os.path.join(self.game, "nul")))
        self.assertEqual(self.log_lines(), [f"Igm Vorskl @ {self.game}"])
        s.send("Enter")
        self.wait_option_screen(s)
        # Reindex runs in the game directory entered last.
        mark = s.mark()
        s.type("c")
        s.wait_for(lambda lines: len(self.log_lines()) == 2, what="INDEXALL to run")
        self.wait_option_screen(s, since=mark)
        self.assertEqual(self.log_lines()[1], f"INDEXALL @ {self.game}")

    def test_reset_quest_removes_only_the_quest_files(self):
        s = self.session(env=self.env)
        self.answer_directory(s, "d", self.game)
        lines = s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", what="Complete....")
        self.assertEqual(lines[2].rstrip(), "Reseting quest...")
        expected = (set(ADDON_FILES) - QUEST_FILES) | set(DECOYS) | set(DECOY_DIRS)
        self.assertEqual(self.remaining(), expected)
        s.send("Enter")
        self.wait_option_screen(s)

    def test_missing_directory_removes_nothing(self):
        before = self.remaining()
        s = self.session(env=self.env, cwd=self.game)
        self.answer_directory(s, "b", os.path.join(self.root, "no-such-dir"))
        lines = s.wait_for(lambda lines: any(l.rstrip() == "Complete..." for l in lines), what="Complete...")
        self.assertIn("Path not found", [l.rstrip() for l in lines])
        self.assertEqual(self.remaining(), before)
        self.assertEqual(self.log_lines(), [])

    def test_relative_and_home_paths(self):
        for answer, cwd in (("lord2", self.root), ("~/lord2", None)):
            with self.subTest(answer=answer):
                env = dict(self.env)
                session_kwargs = {"env": env}
                if cwd:
                    session_kwargs["cwd"] = cwd
                s = self.session(**session_kwargs)
                if answer.startswith("~"):
                    os.symlink(self.game, os.path.join(s.home, "lord2"))
                self.answer_directory(s, "d", answer)
                s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", what="Complete....")
                self.assertFalse(QUEST_FILES & self.remaining())
                self.assertIn("VORSKL.IGM", self.remaining())
                s.close()
                for name in QUEST_FILES:
                    open(os.path.join(self.game, name), "w").close()

    def test_missing_interpreter_gives_the_failure_report(self):
        env = dict(self.env, COMSPEC=os.path.join(self.root, "no-such-interpreter"))
        s = self.session(env=env)
        self.answer_directory(s, "b", self.game)
        s.wait_for("Hit any key to return to system")
        text = s.text()
        self.assertIn("Illegal function call in module KRALTH   at address 1000:", text)
        self.assertEqual(s.answer_key_prompt(), 1)
        self.assertEqual(self.remaining(), set(ADDON_FILES) | set(DECOYS) | set(DECOY_DIRS))
        self.assertTrue(s.stty_unchanged())

    def test_command_output_shows_below_the_progress_line(self):
        speaker = write_script(os.path.join(self.root, "speaker"), "#!/bin/sh\necho said: \"$2\"\n")
        s = self.session(env=dict(self.env, COMSPEC=speaker))
        self.answer_directory(s, "d", self.game)
        lines = s.wait_for(lambda lines: any(l.rstrip() == "Complete...." for l in lines), what="Complete....")
        rows = [l.rstrip() for l in lines]
        self.assertEqual(rows[2], "Reseting quest...")
        self.assertEqual(rows[3], "said: DEL VORSKL1.IDF >NUL")
        self.assertEqual(rows[6], "said: DEL VORGOOD.IDF >NUL")
        self.assertEqual(rows[7], "Complete....")
        # The speaker deleted nothing.
        self.assertTrue(QUEST_FILES <= self.remaining())


class RunningCommandTest(E2ETestCase):
    """What the operator sees and types while a command runs."""

    def test_ctrl_c_interrupts_the_command_not_the_program(self):
        comspec = self.interpreter("echo started; sleep 20; echo not interrupted\n")
        s = self.session(env={"COMSPEC": comspec})
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("started")
        self.assertTrue(s.cursor()[2], "the cursor shows while the command runs")
        s.send("C-c")
        self.wait_option_screen(s)
        self.assertNotIn("not interrupted", s.text())
        self.assertFalse(s.cursor()[2])
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)

    def test_only_the_bundled_interpreter_is_handed_the_terminals_keys(self):
        # A table from outside, in our own environment, goes no further either.
        comspec = self.interpreter('echo "keys=${VORSK_KEYS-none}"; read answer\n')
        s = self.session(env={"COMSPEC": comspec, "VORSK_KEYS": "77[7^"}, term="rxvt-unicode-256color")
        self.wait_option_screen(s)
        s.type("c")
        lines = s.wait_for(lambda lines: any(l.startswith("keys=") for l in lines), what="the key table")
        self.assertIn("keys=none", [l.rstrip() for l in lines])
        s.send("Enter")
        self.wait_option_screen(s)

    def test_command_output_colours_and_typed_answers(self):
        comspec = self.interpreter(
            "printf '\\033[31mred\\033[0m plain\\n'; printf 'name? '; read answer; "
            "echo \"got $answer\"; sleep 1\n")
        s = self.session(env={"COMSPEC": comspec})
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("name?")
        lines = s.lines()
        self.assertEqual(lines[0].rstrip(), "red plain")
        red = cell_styles(s.coloured_lines()[0])
        self.assertIn(red[0][1]["fg"], (31, 91, ("256", 124)))
        self.assertNotEqual(red[4][1]["fg"], red[0][1]["fg"])
        s.type("ok")
        s.send("Enter")
        s.wait_for("got ok")
        self.wait_option_screen(s)


# An Igm that tells it has started, then waits (bounded) for the test's go
# and either reads a line from the terminal or reads nothing.
TYPE_AHEAD_IGM = """#!/bin/sh
touch {started}
i=0
while [ ! -e {go} ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done
{read}
"""


class TypeAheadTest(E2ETestCase):
    """Keys typed while a command runs: those it reads are its own, those it
    leaves unread come back and reach the next prompt, as the PC's keyboard
    buffer keeps them."""

    def run_uninstall_typing(self, read, typed, enter=False, release=True, later_lines=None):
        """B with an Igm that waits for the test's go, then runs `read`;
        with `later_lines`, an interpreter of the test's own runs that
        Igm and, for every later line, `later_lines`."""
        scratch = GameScratch(self.scratch_dir())
        started = os.path.join(scratch.root, "started")
        go = os.path.join(scratch.root, "go")
        igm = TYPE_AHEAD_IGM.format(started=started, go=go, read=read.format(log=scratch.log))
        env = scratch.env
        if later_lines is None:
            write_script(os.path.join(scratch.root, "bin", "Igm"), igm)
        else:
            body = igm.split("\n", 1)[1]
            later = later_lines.format(log=scratch.log)
            comspec = write_script(os.path.join(scratch.root, "comspec"),
                                   f'#!/bin/sh\ncase "$2" in\nIgm*) {body} ;;\n*) {later} ;;\nesac\n')
            env = dict(env, COMSPEC=comspec)
        s = self.session(env=env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.type(scratch.game)
        s.send("Enter")
        wait(lambda: os.path.exists(started), what="Igm to start")
        s.type(typed)
        if enter:
            s.send("Enter")
        # The command's terminal echoes what reached it, on a row of its own.
        s.wait_for(lambda lines: typed in [line.rstrip() for line in lines], what=f"the echo of {typed}")
        if release:
            open(go, "w").close()
        return s, scratch, go

    def echoed(self, s, text):
        """Waits until the command's terminal has echoed `text` at a row's end."""
        s.wait_for(lambda lines: any(line.rstrip().endswith(text) for line in lines),
                   what=f"the echo of {text!r}")

    def test_keys_the_command_leaves_unread_reach_the_next_prompt(self):
        s, scratch, _ = self.run_uninstall_typing("", "xyz")
        # Echoed once by the command's terminal on row 4 (no later line of
        # the operation gets them, or shows them again), then the prompt's own.
        lines = s.wait_row(5, "Complete...xyz")
        self.assertRow(lines, 4, "xyz")
        self.assertEqual(scratch.remaining(), set(DECOYS) | set(DECOY_DIRS))
        # They are keys of the prompt: they can be edited like typed ones.
        s.send("BSpace")
        s.wait_row(5, "Complete...xy")
        s.send("Enter")
        self.wait_option_screen(s)

    def test_keys_the_command_reads_stay_read(self):
        s, scratch, _ = self.run_uninstall_typing("read line; echo \"read $line\" >> {log}", "abc",
                                                  enter=True)
        s.wait_for(lambda lines: any(l.startswith("Complete...") for l in lines), what="Complete...")
        # A key typed now is the prompt's first: nothing came back before it.
        s.type("k")
        s.wait_for(lambda lines: "Complete...k" in [l.rstrip() for l in lines],
                   what="Complete... with k alone")
        self.assertEqual(scratch.log_lines(), ["read abc"])
        self.assertEqual(scratch.remaining(), set(DECOYS) | set(DECOY_DIRS))
        s.send("Enter")
        self.wait_option_screen(s)

    def test_an_esc_left_unread_comes_back_as_esc(self):
        # Esc on its own, then a and b once it has reached the command: at
        # the prompt that is Esc, which erases xy, then ab; not Alt+A.
        s, _, go = self.run_uninstall_typing("", "xy", release=False)
        s.send("Escape")
        self.echoed(s, "xy^[")
        s.type("ab")
        self.echoed(s, "xy^[ab")
        open(go, "w").close()
        s.wait_row(5, "Complete...ab")
        s.send("Enter")
        self.wait_option_screen(s)

    def test_a_ctrl_j_left_unread_comes_back_as_ctrl_j(self):
        # Ctrl+J does nothing at a prompt, though the command's terminal made
        # it the end of a line: the prompt holds abcd and waits for Enter.
        s, _, go = self.run_uninstall_typing("", "ab", release=False)
        s.send("C-j")
        s.type("cd")
        self.echoed(s, "cd")
        open(go, "w").close()
        s.wait_for(lambda lines: "Complete...abcd" in [l.rstrip() for l in lines],
                   what="Complete...abcd")
        s.type("!")
        s.wait_for(lambda lines: "Complete...abcd!" in [l.rstrip() for l in lines],
                   what="the prompt still taking keys")
        s.send("Enter")
        self.wait_option_screen(s)

    def test_a_later_line_of_the_operation_takes_none_of_them(self):
        # Del lines that take whatever keys wait in their terminal, at once:
        # the keys typed during Igm are not among them.
        s, scratch, _ = self.run_uninstall_typing(
            "", "xyz", later_lines='stty -icanon min 0 time 0; taken=$(cat); '
                                   '[ -z "$taken" ] || echo "$2 took $taken" >> {log}')
        lines = s.wait_row(5, "Complete...xyz")
        self.assertRow(lines, 4, "xyz")
        self.assertEqual(scratch.log_lines(), [])
        s.send("Enter")
        self.wait_option_screen(s)

    def test_keys_pasted_with_the_answer_show_once_at_the_next_prompt(self):
        # The answer and xyz in one write: the first Del line is handed xyz,
        # unechoed as on the PC, and leaves it; no later line takes or shows
        # it, and "Complete...." starts in column 1 with xyz after it.
        scratch = GameScratch(self.scratch_dir())
        s = self.session(env=scratch.env)
        self.wait_option_screen(s)
        s.type("d")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.send_bytes(scratch.game.encode() + b"\rxyz")
        lines = s.wait_row(4, "Complete....xyz")
        self.assertRow(lines, 3, "Reseting quest...")
        self.assertEqual(scratch.remaining(),
                         (set(ADDON_FILES) - QUEST_FILES) | set(DECOYS) | set(DECOY_DIRS))
        s.send("Enter")
        self.wait_option_screen(s)

    def test_keys_pasted_with_the_answer_go_to_the_command_first(self):
        # The answer, a line for Igm and more in one write: Igm reads hello,
        # and xyz is left for the prompt after it, as the PC's one keyboard
        # queue gives them.
        scratch = GameScratch(self.scratch_dir())
        write_script(os.path.join(scratch.root, "bin", "Igm"),
                     f"#!/bin/sh\nread line; echo \"read $line\" >> {scratch.log}\n")
        s = self.session(env=scratch.env)
        self.wait_option_screen(s)
        s.type("b")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.send_bytes(scratch.game.encode() + b"\rhello\rxyz")
        s.wait_for(lambda lines: "Complete...xyz" in [l.rstrip() for l in lines],
                   what="Complete... with xyz")
        self.assertEqual(scratch.log_lines(), ["read hello"])
        s.send("Enter")
        self.wait_option_screen(s)
