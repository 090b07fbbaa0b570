"""The window-size request, on a raw pseudo-terminal with no multiplexer in
between: the test plays a terminal opened at 80x24 that grows when asked,
ends the program each way it can end, and checks that the window is asked
back to 80x24 as the last thing written. It answers nothing else the program
asks, as a silent terminal would."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import tempfile
import shutil
import termios
import time
import unittest

from harness import DEFAULT_TIMEOUT, binary

GROW = b"\x1b[8;25;80t"
BACK = b"\x1b[8;24;80t"
ANY_REQUEST = re.compile(rb"\x1b\[8;[0-9]+;[0-9]+t")
NOTICE = b"Needs 80 columns by 25 rows"
OPTION_SCREEN = b"QUiT"
# The countdown's first number: the option screen takes keys from here on
# (it throws one typed-ahead key away before).
COUNTDOWN = re.compile(rb"\x1b\[2;11H[0-9]{2}")
# Drawn word by word: the spaces between are cells already blank.
KEY_PROMPT = b"system"
# What may follow the request to shrink back: a closing line end, and the
# terminal's own echo of a key typed again at the prompt for a key after the
# program had already given the terminal back.
TRAILING = re.compile(rb"[\r\nk]*\Z")


class RawTerminal:
    """The program on a pseudo-terminal of its own, as its controlling
    terminal, so that a resize reaches it as a real one does."""

    def __init__(self, env, stdin_path=None, rows=24, columns=80):
        self.tmp = tempfile.mkdtemp(prefix="vorsk-raw-")
        self.master, slave = pty.openpty()
        self.resize(rows, columns)
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("TMUX", "STY", "COLORTERM", "VORSKUTIL_COLORS")}
        environment.update({"TERM": "xterm", "HOME": self.tmp, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        environment.update(env)
        stdin = open(stdin_path, "rb") if stdin_path else slave

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0 if not stdin_path else 1, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([binary("vorskutil")], stdin=stdin, stdout=slave, stderr=slave,
                                        env=environment, cwd=self.tmp, preexec_fn=take_terminal)
        os.close(slave)
        if stdin_path:
            stdin.close()
        self.output = b""

    def resize(self, rows, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def type(self, data):
        os.write(self.master, data)

    def _read(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.master, 4096)
        except OSError:  # the program has closed its side
            return False
        self.output += data
        return bool(data)

    def read_until(self, needle, after=0, timeout=DEFAULT_TIMEOUT):
        """Waits until `needle` shows past `after`; returns the offset past it."""
        deadline = time.monotonic() + timeout
        while needle not in self.output[after:]:
            if time.monotonic() > deadline or not self._read(0.05):
                raise AssertionError(f"no {needle!r}; output tail: {self.output[-300:]!r}")
        return self.output.index(needle, after) + len(needle)

    def read_until_match(self, pattern, after=0, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while not pattern.search(self.output, after):
            if time.monotonic() > deadline or not self._read(0.05):
                raise AssertionError(f"no {pattern.pattern!r}; output tail: {self.output[-300:]!r}")
        return pattern.search(self.output, after).end()

    def answer_key_prompt(self, timeout=DEFAULT_TIMEOUT):
        """Keys typed during the prompt's short settle wait are thrown away
        by design: the key is typed again until the program ends."""
        self.read_until(KEY_PROMPT, self.read_until(b"Hit"))
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self.type(b"k")
            time.sleep(0.3)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end; output tail: {self.output[-300:]!r}")
            self._read(0.05)
        while self._read(0.05) and self.output:
            pass
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        shutil.rmtree(self.tmp, ignore_errors=True)


class WindowSizeTest(unittest.TestCase):
    def terminal(self, env=None, stdin_path=None):
        t = RawTerminal(env or {}, stdin_path)
        self.addCleanup(t.close)
        return t

    def grown(self, t):
        """Answers the request as a terminal that grows; returns the offset
        past the option screen drawn in the grown window."""
        asked = t.read_until(GROW)
        self.assertIn(NOTICE, t.output, "the notice shows until the window grows")
        t.resize(25, 80)
        return t.read_until_match(COUNTDOWN, t.read_until(OPTION_SCREEN, asked))

    def check_asked_back_last(self, t, drawn):
        self.assertEqual(ANY_REQUEST.findall(t.output[:drawn]), [GROW], "asked once")
        after = t.output[drawn:]
        self.assertEqual(ANY_REQUEST.findall(after), [BACK], "asked back once")
        self.assertTrue(TRAILING.fullmatch(after[after.rindex(BACK) + len(BACK):]),
                        f"asked back last: {after[-80:]!r}")

    def test_every_ending_asks_the_grown_window_back(self):
        def normal_end(t):
            t.type(b"q")
            return 0

        def failure_report(t):
            t.type(b"b")
            t.read_until(b"->", len(t.output))
            t.type(t.tmp.encode() + b"\r")
            t.answer_key_prompt()
            return None

        def break_ending(t):
            t.type(b"b")
            t.read_until(b"->", len(t.output))
            t.type(b"abc\x03")
            t.read_until(b"*Break*")
            t.answer_key_prompt()
            return None

        def signal_ending(sig):
            def end(t):
                os.kill(t.process.pid, sig)
                return -sig
            return end

        endings = {
            "normal end": normal_end,
            "failure report": failure_report,
            "break": break_ending,
            "SIGTERM": signal_ending(signal.SIGTERM),
            "SIGHUP": signal_ending(signal.SIGHUP),
        }
        for name, end in endings.items():
            with self.subTest(name):
                t = self.terminal({"COMSPEC": "/no/such/interpreter"})
                drawn = self.grown(t)
                status = end(t)
                returned = t.wait_exit()
                if status is not None:
                    self.assertEqual(returned, status)
                if name == "break":
                    self.assertIn(b"*Break*", t.output)
                self.check_asked_back_last(t, drawn)

    def test_quiet_end_asks_the_grown_window_back(self):
        # Redirected input waits while the screen cannot be seen, so the
        # window grows before the input is found to have run out.
        empty = os.path.join(tempfile.mkdtemp(prefix="vorsk-raw-"), "keys")
        self.addCleanup(shutil.rmtree, os.path.dirname(empty), True)
        open(empty, "wb").close()
        t = self.terminal(stdin_path=empty)
        asked = t.read_until(GROW)
        t.resize(25, 80)
        self.assertEqual(t.wait_exit(), 0)
        self.check_asked_back_last(t, asked)

    def test_not_asked_where_it_cannot_or_need_not_grow(self):
        for name, env in {"the Linux console": {"TERM": "linux"},
                          "inside tmux": {"TMUX": "/tmp/tmux-0/default,1,0"},
                          "inside screen": {"STY": "1.pts-0.host", "TERM": "screen"}}.items():
            with self.subTest(name):
                t = self.terminal(env)
                shown = t.read_until(NOTICE)
                t.resize(25, 80)
                t.read_until(OPTION_SCREEN, shown)
                os.kill(t.process.pid, signal.SIGTERM)
                t.wait_exit()
                self.assertEqual(ANY_REQUEST.findall(t.output), [])


if __name__ == "__main__":
    unittest.main()
