"""vorskutil.exe under wine in the same tmux harness as the POSIX tests.

Run inside tools/with-wine, which sets up the private prefix and keeps one
wineserver for all sessions. What wine's console does differently from a
terminal, and the tests allow for: tmux's own Home and End arrive as no key
(ESC [ H and ESC [ F do), and cmd.exe runs only .bat and .exe programs.
"""
import os
import shlex

from harness import BUILD_DIR, E2ETestCase

EXE = os.path.join(BUILD_DIR, "vorskutil.exe")
# Starting a program under wine takes seconds on a busy machine.
START_TIMEOUT = float(os.environ.get("VORSK_WINE_START_TIMEOUT", "90"))
TIMEOUT = float(os.environ.get("VORSK_WINE_TIMEOUT", "30"))
HOME_KEY = b"\x1b[H"
END_KEY = b"\x1b[F"


def windows_path(unix_path):
    """The path as wine's programs see it: the Unix root is drive Z:."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def wine_command(stdin=None, stdout=None, piped_from=None):
    # wine leaves the terminal's Ctrl+C a signal to the whole foreground
    # group and makes the console's control event of it: the shell that
    # waits must outlive it to record the exit status.
    command = "trap : INT; "
    if piped_from:
        command += piped_from + " | "
    command += "wine " + shlex.quote(EXE)
    if stdin:
        command += f" < {shlex.quote(stdin)}"
    if stdout:
        command += f" > {shlex.quote(stdout)}"
    return command


class WineTestCase(E2ETestCase):
    def session(self, command=None, **kwargs):
        env = {"WINEDEBUG": "-all"}
        env.update(kwargs.pop("env", {}))
        return super().session(command or wine_command(), env=env, **kwargs)

    def wait_option_screen(self, s, timeout=START_TIMEOUT, since=None):
        return super().wait_option_screen(s, timeout, since)
