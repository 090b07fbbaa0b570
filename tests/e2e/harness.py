"""Drives the real binaries in a private tmux server and reads their screen.

Every session gets its own tmux socket, an 80x25 window, a temporary working
directory and HOME; the server is killed when the session closes, also when
a test fails. Waits poll the screen until it shows what is expected, or fail
after a timeout.
"""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from support import DEFAULT_TIMEOUT, end, tree, wait, write_script

BUILD_DIR = os.path.abspath(os.environ.get("VORSK_BUILD", "build"))

TMUX_CONFIG = """\
set -g status off
set -g escape-time 10
set -g remain-on-exit on
set -g history-limit 0
set -g default-terminal tmux-256color
setw -g xterm-keys on
"""


def binary(name):
    return os.path.join(BUILD_DIR, name)


# The shipped vorskutil is static, so a preloaded library never reaches it:
# the tests that speed its clock up with one run this twin, the same sources
# linked against the shared C library. Every other test runs the shipped one.
PRELOADABLE = "vorskutil-preloadable"


class TmuxSession:
    """One program in one tmux pane of its own server."""

    counter = 0

    def __init__(self, command, env=None, cwd=None, width=80, height=25, term=None):
        TmuxSession.counter += 1
        self.socket = f"vorsk-e2e-{os.getpid()}-{TmuxSession.counter}"
        self.tmp = tempfile.mkdtemp(prefix="vorsk-e2e-")
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.cwd = cwd or os.path.join(self.tmp, "work")
        os.makedirs(self.cwd, exist_ok=True)
        self.status_file = os.path.join(self.tmp, "status")
        config = os.path.join(self.tmp, "tmux.conf")
        with open(config, "w") as f:
            f.write(TMUX_CONFIG)
            if term:
                f.write(f"set -g default-terminal {term}\n")
        variables = {"HOME": self.home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        variables.update(env or {})
        # The wrapper sets the environment, records the exit status and the
        # terminal's modes before and after, then leaves a prompt so the
        # screen stays readable. Keys typed after the program has given the
        # terminal back reach the wrapper: a Ctrl+C, Ctrl+\ or Ctrl+Z among
        # them must not end or stop it, or what it starts, before it has
        # recorded all. Caught while the program runs (so the program still
        # starts with the default actions), ignored afterwards.
        exports = "".join(f"export {key}={shlex.quote(value)}; " for key, value in variables.items())
        script = (
            "trap : INT QUIT TSTP; "
            f"{exports}"
            f"stty -g > {shlex.quote(self.tmp)}/stty.before; "
            f"{command}; status=$?; trap '' INT QUIT TSTP; "
            f"echo $status > {shlex.quote(self.status_file)}; "
            f"stty -g > {shlex.quote(self.tmp)}/stty.after; "
            "printf 'PROMPT$ '; exec sleep 100000"
        )
        self._tmux("-f", config, "new-session", "-d", "-s", "main", "-x", str(width), "-y", str(height),
                   "-c", self.cwd, "sh", "-c", script)
        self.pid = None
        self.marks = 0

    # tmux plumbing
    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True)

    def close(self):
        # The server and what runs in its panes, a program that left the
        # pane's session included, end by process id.
        server = self._tmux("display-message", "-p", "#{pid}", check=False).stdout.strip()
        processes = tree(int(server)) if server.isdigit() else []
        self._tmux("kill-server", check=False)
        end(processes)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # input
    def send(self, *keys):
        """Keys by tmux name (Enter, Escape, C-c, F1, Left ...)."""
        self._tmux("send-keys", "-t", "main", *keys)

    def type(self, text):
        """Literal text."""
        self._tmux("send-keys", "-t", "main", "-l", text)

    def send_bytes(self, data):
        """Raw bytes, each as a hex key."""
        self._tmux("send-keys", "-t", "main", "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    # output
    def mark(self):
        """Starts a new copy of the program's output, from here on; returns
        it for output and wait_output. Output tmux had taken in before never
        reaches it, however late the previous copy is written."""
        self.marks += 1
        path = os.path.join(self.tmp, f"output-{self.marks}")
        open(path, "wb").close()
        self._tmux("pipe-pane", "-t", "main", f"cat >> {shlex.quote(path)}")
        return path

    @staticmethod
    def output(mark):
        """The program's output since the mark."""
        with open(mark, "rb") as f:
            return f.read()

    def wait_output(self, data, mark, timeout=DEFAULT_TIMEOUT):
        """Waits until the program has written `data` (bytes) since the
        mark. tmux copies output once it has taken it in: the screen
        already shows it."""
        wait(lambda: self.output(mark), lambda output: data in output, f"{data!r} in the output", timeout,
             seen=lambda output: f"the output's tail {output[-300:]!r}; screen:\n" + self.text())

    def lines(self):
        out = self._tmux("capture-pane", "-p", "-t", "main").stdout
        rows = out.split("\n")
        return rows[:-1] if rows and rows[-1] == "" else rows

    def text(self):
        return "\n".join(self.lines())

    def coloured_lines(self):
        out = self._tmux("capture-pane", "-p", "-e", "-t", "main").stdout
        return out.split("\n")

    def cursor(self):
        out = self._tmux("display-message", "-p", "-t", "main",
                         "#{cursor_y} #{cursor_x} #{cursor_flag}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1, out[2] == "1"

    def program_pid(self):
        out = self._tmux("display-message", "-p", "-t", "main", "#{pane_pid}").stdout.strip()
        shell = int(out)
        below = tree(shell)
        return below[1][0] if len(below) > 1 else None

    # waits
    def wait_for(self, condition, timeout=DEFAULT_TIMEOUT, what=None):
        """Waits until condition(lines) is true (or the text appears); `what`
        names it, or a function says at the timeout what else was seen."""
        if isinstance(condition, str):
            needle = condition
            condition = lambda lines: needle in "\n".join(lines)  # noqa: E731
            what = what or repr(needle)
        return wait(self.lines, condition, what or "the condition", timeout,
                    seen=lambda lines: "screen:\n" + "\n".join(lines))

    def wait_row(self, row, expected, timeout=DEFAULT_TIMEOUT):
        """Waits until row (1-based) reads `expected` (trailing spaces ignored)."""
        return self.wait_for(
            lambda lines: len(lines) >= row and lines[row - 1].rstrip() == expected.rstrip(),
            timeout, what=f"row {row} == {expected!r}")

    def answer_key_prompt(self, key="k", timeout=DEFAULT_TIMEOUT):
        """Answers "Hit any key to return to system". Keys typed during its
        short settle wait are thrown away by design, so the key is typed again
        until the program ends; returns the exit status."""
        self.wait_for("Hit any key to return to system", timeout)
        return self.type_until_exit(key, timeout)

    def type_until_exit(self, key, timeout=DEFAULT_TIMEOUT, every=0.3):
        """Types `key` every so often until the program ends; its exit status."""
        def typed_until_ended():
            ended = os.path.exists(self.status_file)
            if not ended:
                self.type(key)
            return ended
        wait(typed_until_ended, what=f"{key!r} to end the program", timeout=timeout,
             seen=lambda _: "screen:\n" + self.text(), every=every)
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT, prompt=True):
        status = wait(lambda: self._recorded("status"), what="the program to end", timeout=timeout,
                      seen=lambda _: "screen:\n" + self.text())
        # Rows joined as they are: the shell's prompt may wrap at column 80.
        if prompt:
            self.wait_for(lambda lines: "PROMPT$" in "".join(lines), timeout, what="the shell's prompt")
        wait(lambda: self._recorded("stty.after"), what="the shell to record the terminal's modes",
             timeout=timeout)
        return int(status)

    def _recorded(self, name):
        """What the wrapper wrote to a file of the session's, "" before it has."""
        try:
            with open(os.path.join(self.tmp, name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return ""

    def stty_unchanged(self):
        before = open(os.path.join(self.tmp, "stty.before")).read()
        after = open(os.path.join(self.tmp, "stty.after")).read()
        return before == after


def vorskutil_command(stdin=None, stdout=None, extra="", preloadable=False):
    command = shlex.quote(binary(PRELOADABLE if preloadable else "vorskutil"))
    if stdin:
        command += f" < {shlex.quote(stdin)}"
    if stdout:
        command += f" > {shlex.quote(stdout)}"
    return command + extra


OPTION_SCREEN_LAST_ENTRY = " " * 29 + "<Q/ESC> QUiT"
# Written whenever the whole option screen is drawn, never by the countdown.
OPTION_SCREEN_DRAWN = b"QUiT"
# The count written whole, its first number above all: the option screen
# takes keys from here on (it throws one typed-ahead key away before).
COUNTDOWN_DRAWN = re.compile(rb"\x1b\[2;11H([0-9]{2})")


def countdown(lines):
    """The number on row 2 of the option screen, or None."""
    if len(lines) < 2 or not lines[1].startswith("ScrSaver:"):
        return None
    try:
        return int(lines[1][len("ScrSaver:"):].strip())
    except ValueError:
        return None


class E2ETestCase(unittest.TestCase):
    """Opens sessions that are closed however the test ends."""

    def wait_option_screen(self, s, timeout=DEFAULT_TIMEOUT, since=None):
        """Waits for the option screen; given a mark of the output, for one
        drawn since, where the screen may still show an earlier one."""
        if since is not None:
            s.wait_output(OPTION_SCREEN_DRAWN, since, timeout)
        return s.wait_for(lambda lines: len(lines) >= 17
                          and lines[16].rstrip() == OPTION_SCREEN_LAST_ENTRY
                          and countdown(lines) is not None, timeout, what="the option screen")

    def count_drawn_since(self, s, since):
        """Waits for an option screen drawn since the mark and returns its
        count as it was first written: a screen read later, on a busy
        machine, may show a lower one, above all with the clock sped up."""
        self.wait_option_screen(s, since=since)
        found = COUNTDOWN_DRAWN.search(s.output(since))
        self.assertIsNotNone(found, f"the count written whole in {s.output(since)[-300:]!r}")
        return int(found.group(1))

    def session(self, command=None, **kwargs):
        s = TmuxSession(command or vorskutil_command(), **kwargs)
        self.addCleanup(s.close)
        return s

    def interpreter(self, body):
        """A shell script of the test's own, to run as a command."""
        return write_script(os.path.join(self.scratch_dir(), "interpreter"), "#!/bin/sh\n" + body)

    def scratch_dir(self):
        path = tempfile.mkdtemp(prefix="vorsk-e2e-data-")
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def key_script(self, data):
        """A file of bytes for standard input."""
        path = os.path.join(self.scratch_dir(), "keys")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assertRow(self, lines, row, expected):
        self.assertEqual(lines[row - 1].rstrip(), expected.rstrip(), f"row {row}")


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def _apply_sgr(state, params):
    codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, blink=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 5:
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif 30 <= c <= 37 or 90 <= c <= 97:
            state["fg"] = c
        elif c == 39:
            state["fg"] = None
        elif 40 <= c <= 47 or 100 <= c <= 107:
            state["bg"] = c
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 1 < len(codes):
            key = "fg" if c == 38 else "bg"
            if codes[i + 1] == 5 and i + 2 < len(codes):
                state[key] = ("256", codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[key] = ("rgb", codes[i + 2], codes[i + 3], codes[i + 4])
                i += 4
        i += 1


def cell_styles(coloured_line):
    """(character, style) for each character of a row captured with -e; the
    style is a dict of fg, bg (SGR numbers or tuples), bold and blink."""
    state = dict(fg=None, bg=None, bold=False, blink=False)
    result = []
    pos = 0
    for match in SGR.finditer(coloured_line):
        for ch in coloured_line[pos:match.start()]:
            result.append((ch, dict(state)))
        _apply_sgr(state, match.group(1))
        pos = match.end()
    for ch in coloured_line[pos:]:
        result.append((ch, dict(state)))
    return result
