"""What the operator sees and types while a command runs on the shared
console: output at the print position, keys reaching the command, and
Ctrl+C stopping the command, not the program."""
import os

from support import command_line, pids, wait
from wine_harness import TIMEOUT, WineTestCase, windows_path

ASKING = """@echo indexing in %CD%\r
@set /p name=Name? \r
@echo got %name% >> {log}\r
"""
# Leaves a program behind that would write to the console for minutes.
LEAVING = """@start /b ping -n 137 127.0.0.1\r
@ping -n 2 127.0.0.1 >nul\r
@echo left >> {log}\r
"""
WAITING = """@echo started\r
@set /p never=Waiting? \r
@echo not interrupted >> {log}\r
"""


def left_behind():
    """The programs LEAVING started that are still there."""
    return [pid for pid in pids()
            if b"137" in (command_line(pid) or []) and any(b"ping" in word for word in command_line(pid) or [])]


class WindowsCommandTest(WineTestCase):
    def setUp(self):
        self.work = self.scratch_dir()
        self.log = os.path.join(self.work, "commands.log")

    def stand_in(self, body):
        with open(os.path.join(self.work, "INDEXALL.bat"), "w", newline="") as f:
            f.write(body.format(log=windows_path(self.log)))

    def log_text(self):
        return open(self.log).read() if os.path.exists(self.log) else ""

    def test_output_at_the_print_position_and_keys_reach_the_command(self):
        self.stand_in(ASKING)
        s = self.session(cwd=self.work)
        self.wait_option_screen(s)
        s.type("c")
        lines = s.wait_for(lambda lines: any(l.startswith("Name?") for l in lines), TIMEOUT,
                           what="the command's question")
        rows = [l.rstrip() for l in lines]
        at = rows.index("indexing in " + windows_path(self.work))
        self.assertEqual(rows[at + 1], "Name?")
        self.assertTrue(s.cursor()[2], "the cursor shows while the command runs")
        s.type("Bob")
        s.send("Enter")
        s.wait_for(lambda lines: "got Bob" in self.log_text(), TIMEOUT, what="the answer in the log")
        self.wait_option_screen(s)
        self.assertFalse(s.cursor()[2], "hidden again on the option screen")
        s.type("q")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)

    def test_ctrl_c_stops_the_command_not_the_program(self):
        self.stand_in(WAITING)
        s = self.session(cwd=self.work)
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for(lambda lines: any(l.startswith("Waiting?") for l in lines), TIMEOUT,
                   what="the command to wait")
        s.send("C-c")
        self.wait_option_screen(s)
        self.assertNotIn("not interrupted", self.log_text())
        # Under wine the first key after such a Ctrl+C never reaches the
        # program (the stopped command's read takes it), so q is typed
        # until the program ends.
        self.assertEqual(s.type_until_exit("q", TIMEOUT, every=1.0), 0)

    def test_what_a_command_leaves_behind_ends_with_it(self):
        self.stand_in(LEAVING)
        s = self.session(cwd=self.work)
        self.wait_option_screen(s)
        s.type("c")
        wait(self.log_text, lambda text: "left" in text, "the command to end", TIMEOUT)
        wait(left_behind, lambda found: not found, "the program it left behind to end", TIMEOUT)
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)
