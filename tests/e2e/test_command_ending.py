"""Every command can be ended, and nothing it started outlives it or the
program: the break key pressed three times ends one that ignores it, what a
command leaves behind ends with it, and what the program started ends when
the program is ended by a signal: all of it, setsid'd leftovers too, for a
signal the program handles; the interpreter, for SIGKILL."""
import os
import shlex
import signal

from support import end_at_cleanup, pid_in, process_state, tree, wait
from test_faults import FaultTestCase

ENDED_BY_BREAK = "Ctrl+C three times: the command was ended."
# Ignores every signal that asks it to end, and writes its id first.
STUBBORN = 'trap "" INT QUIT TERM HUP\necho $$ > {pid}\necho ignoring\nwhile :; do sleep 1; done\n'


def gone(pid):
    """Ended: no such process, or only its zombie left for another parent."""
    return process_state(pid) in (None, "Z")


def leaving_behind(folder):
    """A command's body that leaves three processes behind, each writing its
    id to a file in `folder` (a setsid'd one that ignores TERM and HUP, a
    setsid'd one that stops itself, a background one that ignores HUP), and
    then says "leaving"; and those files, by name."""
    files = {name: os.path.join(folder, name) for name in ("session", "stopped", "background")}
    quoted = {name: shlex.quote(path) for name, path in files.items()}
    stubborn = 'trap \\"\\" TERM HUP; while :; do sleep 1; done'
    body = (f"setsid sh -c \"echo \\$\\$ > {quoted['session']}; {stubborn}\" &\n"
            f"setsid sh -c 'echo $$ > {quoted['stopped']}; kill -STOP $$' &\n"
            f"sh -c 'echo $$ > {quoted['background']}; trap \"\" HUP; exec sleep 1000' &\n"
            f"while [ ! -s {quoted['session']} ] || [ ! -s {quoted['stopped']} ] || "
            f"[ ! -s {quoted['background']} ]; do sleep 0.05; done\n"
            "echo leaving\n")
    return files, body


class CommandEndingTest(FaultTestCase):
    def start_stubborn(self, way, first=""):
        """A command that runs `first`, then ignores every ending signal."""
        pid_file = os.path.join(self.scratch_dir(), "stubborn.pid")
        s = self.reindex_session(way, first + STUBBORN.format(pid=shlex.quote(pid_file)))
        end_at_cleanup(self, lambda: tree(pid_in(pid_file)))
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("ignoring", what="the command's output")
        return s, wait(lambda: pid_in(pid_file), what="the command's process id")

    def test_the_third_ctrl_c_within_two_seconds_ends_a_command_that_ignores_it(self):
        for way in ("as the interpreter", "as INDEXALL below the bundled interpreter"):
            with self.subTest(way):
                s, command = self.start_stubborn(way)
                s.send("C-c")
                s.send("C-c")
                s.send("C-c")
                s.wait_for(ENDED_BY_BREAK, what="the ending said on the screen")
                wait(lambda: gone(command), what="the command to end")
                # and the operation goes on: C returns to the option screen
                self.wait_option_screen(s)
                s.type("q")
                self.assertEqual(s.wait_exit(), 0)
                s.close()

    def test_what_a_command_leaves_behind_ends_with_it(self):
        files, body = leaving_behind(self.scratch_dir())
        for way in ("as the interpreter", "as INDEXALL below the bundled interpreter"):
            with self.subTest(way):
                for path in files.values():
                    if os.path.exists(path):
                        os.remove(path)
                s = self.reindex_session(way, body)
                for path in files.values():
                    end_at_cleanup(self, lambda path=path: tree(pid_in(path)))
                self.wait_option_screen(s)
                s.type("c")
                s.wait_for("leaving", what="the command's output")
                left = {name: pid_in(path) for name, path in files.items()}
                self.wait_option_screen(s)
                for name, pid in left.items():
                    wait(lambda pid=pid: gone(pid), what=f"the {name} process to end")
                s.type("q")
                self.assertEqual(s.wait_exit(), 0)
                s.close()

    def test_what_the_program_started_ends_when_a_signal_ends_it(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            for way in ("as the interpreter", "as INDEXALL below the bundled interpreter"):
                with self.subTest(signal=sig.name, way=way):
                    s, command = self.start_stubborn(way)
                    os.kill(s.program_pid(), sig)
                    self.assertEqual(s.wait_exit(prompt=sig != signal.SIGKILL), 128 + sig)
                    wait(lambda: gone(command), what="the command to end with the program")
                    s.close()

    def test_what_a_command_left_behind_ends_when_a_signal_ends_the_program(self):
        files, body = leaving_behind(self.scratch_dir())
        for sig in (signal.SIGTERM, signal.SIGHUP):
            for way in ("as the interpreter", "as INDEXALL below the bundled interpreter"):
                with self.subTest(signal=sig.name, way=way):
                    for path in files.values():
                        if os.path.exists(path):
                            os.remove(path)
                    for path in files.values():
                        end_at_cleanup(self, lambda path=path: tree(pid_in(path)))
                    s, command = self.start_stubborn(way, first=body)
                    left = {name: pid_in(path) for name, path in files.items()}
                    os.kill(s.program_pid(), sig)
                    self.assertEqual(s.wait_exit(), 128 + sig)
                    wait(lambda: gone(command), what="the command to end with the program")
                    for name, pid in left.items():
                        wait(lambda pid=pid: gone(pid), what=f"the {name} process to end")
                    s.close()
