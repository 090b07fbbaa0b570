"""The window-size request, on a raw pseudo-terminal with no multiplexer in
between: the test plays a terminal opened at 80x24 that answers the
program's questions as a real client does (or not at all), grows when asked
if that client grows, and checks that only a client that said who it is and
grows whole is asked, that the window is asked back to 80x24 as the last
thing written, that the notice can be left, and that no answer is left for
the shell, even when the answers come late."""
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
import tty
import unittest

from harness import COUNTDOWN_DRAWN, binary
from support import DEFAULT_TIMEOUT, wait

GROW = b"\x1b[8;25;80t"
BACK = b"\x1b[8;24;80t"
ANY_REQUEST = re.compile(rb"\x1b\[8;[0-9]+;[0-9]+t")
NOTICE = b"Needs 80 columns by 25 rows"
OPTION_SCREEN = b"QUiT"
# Drawn word by word: the spaces between are cells already blank.
KEY_PROMPT = b"system"
# What may follow the request to shrink back: a closing line end, and the
# terminal's own echo of a key typed again at the prompt for a key after the
# program had already given the terminal back.
TRAILING = re.compile(rb"[\r\nk]*\Z")
NOTICE_HINT = b"Esc, Q or Ctrl+C quits."
# PuTTY's default window is one row short, which is easily missed.
NOTICE_SIZE = b"This window has 80 columns by 24 rows."
STRING_QUERY = b"\x1bP"
# DECSCUSR, the cursor style.
CURSOR_STYLE = re.compile(rb"\x1b\[[0-9]* q")
# The questions a client answers, as it answers them.
QUESTION = re.compile(rb"\x1b\[>c|\x1b\[c|\x1bP\$q q\x1b\\|\x1b\]4;255;\?\x07")


class Client:
    """What a real client answers (None: nothing) and whether it grows."""

    def __init__(self, identity, attributes, style=None, palette=None, grows=False):
        self.answers = {b"\x1b[>c": identity, b"\x1b[c": attributes,
                        b"\x1bP$q q\x1b\\": style, b"\x1b]4;255;?\x07": palette}
        self.grows = grows


CLIENTS = {
    "PuTTY": Client(b"\x1b[>0;136;0c", b"\x1b[?6c", palette=b"\x1b]4;255;rgb:eeee/eeee/eeee\x07"),
    "VTE": Client(b"\x1b[>65;7006;1c", b"\x1b[?65;1;9c", b"\x1bP1$r0 q\x1b\\", grows=True),
    "konsole": Client(b"\x1b[>1;115;0c", b"\x1b[?62;1;4c"),
    # tilix and terminator at 80x24: VTE's answers, and the request ignored.
    "VTE, not growing": Client(b"\x1b[>65;7006;1c", b"\x1b[?65;1;9c", b"\x1bP1$r0 q\x1b\\"),
    "silent": Client(None, None),
}


class RawTerminal:
    """The program on a pseudo-terminal of its own, as its controlling
    terminal, so that a resize reaches it as a real one does."""

    def __init__(self, env, stdin_path=None, rows=24, columns=80, client=None, delay=0.0):
        """`client` answers the program's questions, each `delay` seconds
        after it was asked (a slow link, both ways)."""
        self.client = client or CLIENTS["silent"]
        self.delay = delay
        self.pending = []  # (due, bytes to type, or a size to take)
        self.asked_up_to = 0
        self.tmp = tempfile.mkdtemp(prefix="vorsk-raw-")
        self.master, slave = pty.openpty()
        # Held by the test: what the program leaves unread stays readable here.
        self.slave = os.dup(slave)
        self.resize(rows, columns)
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("TMUX", "STY", "COLORTERM", "VORSKUTIL_COLORS")}
        environment.update({"TERM": "xterm", "HOME": self.tmp, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        environment.update(env)
        stdin = open(stdin_path, "rb") if stdin_path else slave

        def take_terminal():
            # As a terminal's shell starts it: a hangup or an interrupt that
            # whoever started the tests ignores (nohup, a background job) is not.
            for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
                signal.signal(sig, signal.SIG_DFL)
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
        """Keys, after the answers due by now: a terminal answers as soon as
        it is asked, before anything typed later, also when the test read
        the question late."""
        self._deliver(time.monotonic())
        os.write(self.master, data)

    def _deliver(self, until):
        """Types the answers and takes the sizes that are due by `until`."""
        due = [p for p in self.pending if p[0] <= until]
        self.pending = [p for p in self.pending if p[0] > until]
        for _, what in due:
            if isinstance(what, bytes):
                os.write(self.master, what)
            else:
                self.resize(*what)

    def _answer(self):
        now = time.monotonic()
        for question in QUESTION.finditer(self.output, self.asked_up_to):
            self.asked_up_to = question.end()
            reply = self.client.answers[question.group()]
            if reply:
                self.pending.append((now + self.delay, reply))
        if self.client.grows and GROW in self.output[self.asked_up_to:]:
            self.asked_up_to = self.output.index(GROW, self.asked_up_to) + len(GROW)
            self.pending.append((now + self.delay, (25, 80)))

    def _read(self, seconds):
        """Reads for at most `seconds`, waking when an answer falls due."""
        now = time.monotonic()
        self._deliver(now)
        due = min((p[0] for p in self.pending), default=now + seconds)
        ready, _, _ = select.select([self.master], [], [], min(seconds, max(due - now, 0)))
        if not ready:
            return True
        try:
            data = os.read(self.master, 4096)
        except OSError:  # the program has closed its side
            return False
        self.output += data
        self._answer()
        return bool(data)

    def left_for_the_shell(self):
        """Once the program has ended: the answers still on their way
        arrive, and whatever the program left unread is returned."""
        self._deliver(float("inf"))
        tty.setraw(self.slave)
        left = b""
        while select.select([self.slave], [], [], 0.2)[0]:
            left += os.read(self.slave, 4096)
        return left

    def _read_until(self, done, what, timeout, stops_at_end=True):
        """Reads the program's output until done() holds."""
        def look():
            if not done() and not self._read(0.05) and stops_at_end:
                raise AssertionError(f"the program's side closed before {what}; output tail: "
                                     f"{self.output[-300:]!r}")
            return done()
        wait(look, what=what, timeout=timeout, seen=lambda _: f"output tail {self.output[-300:]!r}", every=0)

    def read_until(self, needle, after=0, timeout=DEFAULT_TIMEOUT):
        """Waits until `needle` shows past `after`; returns the offset past it."""
        self._read_until(lambda: needle in self.output[after:], repr(needle), timeout)
        return self.output.index(needle, after) + len(needle)

    def read_until_match(self, pattern, after=0, timeout=DEFAULT_TIMEOUT):
        self._read_until(lambda: pattern.search(self.output, after), repr(pattern.pattern), timeout)
        return pattern.search(self.output, after).end()

    def answer_key_prompt(self, timeout=DEFAULT_TIMEOUT):
        """Keys typed during the prompt's short settle wait are thrown away
        by design: the key is typed again until the program ends."""
        self.read_until(KEY_PROMPT, self.read_until(b"Hit"))

        def typed_until_ended():
            ended = self.process.poll() is not None
            if not ended:
                self.type(b"k")
            return ended
        wait(typed_until_ended, what="the prompt for a key to be answered", timeout=timeout, every=0.3)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        self._read_until(lambda: self.process.poll() is not None, "the program to end", timeout,
                         stops_at_end=False)
        # What it wrote last is in the buffer by now; the test holds the
        # terminal open, so its end is no end of file.
        while select.select([self.master], [], [], 0.2)[0]:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                break
            if not data:
                break
            self.output += data
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.tmp, ignore_errors=True)


class WindowSizeTest(unittest.TestCase):
    def terminal(self, env=None, stdin_path=None, client="VTE", rows=24, delay=0.0):
        t = RawTerminal(env or {}, stdin_path, rows=rows, client=CLIENTS[client], delay=delay)
        self.addCleanup(t.close)
        return t

    def grown(self, t):
        """The window grows as soon as it is asked; returns the offset past
        the option screen drawn in the grown window."""
        asked = t.read_until(GROW)
        drawn = t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN, asked))
        self.assertNotIn(NOTICE, t.output, "a window that grows never shows the notice")
        return drawn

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

    def test_a_window_shrunk_and_grown_back_is_left_at_its_starting_size(self):
        """Started at 80x25, shrunk by hand to 59x18 and grown back when
        asked: at the end it is 80x25 as it started, never asked back to
        59x18 (where a VTE terminal would scroll the banner away)."""
        t = self.terminal(rows=25)
        drawn = t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN))
        self.assertEqual(ANY_REQUEST.findall(t.output), [], "a window large enough is not asked")
        t.resize(18, 59)
        os.kill(t.process.pid, signal.SIGWINCH)
        grown = t.read_until_match(COUNTDOWN_DRAWN, t.read_until(GROW, drawn))
        t.type(b"q")
        self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(ANY_REQUEST.findall(t.output), [b"\x1b[8;25;80t"], "asked to grow once, never back")
        self.assertIn(b"QUiT", t.output[drawn:grown], "drawn again in the grown window")
        size = struct.unpack("HHHH", fcntl.ioctl(t.master, termios.TIOCGWINSZ, b"\0" * 8))[:2]
        self.assertEqual(size, (25, 80))

    def test_the_cursor_style_is_given_back_as_the_terminal_had_it(self):
        """The last cursor style written is the one the terminal reported
        (DECRQSS), else terminfo's Se; where neither says it, no style is
        ever set. The prompt shows the cursor in its shapes before that."""
        cases = [
            ("VTE", "xterm", b"\x1b[0 q"),            # its answer, not Se's steady block
            ("silent", "xterm", b"\x1b[2 q"),         # no answer: Se
            ("PuTTY", "xterm", b"\x1b[2 q"),          # never asked: Se
            ("silent", "rxvt-unicode", None),         # no answer, no Se: none at all
        ]
        for client, term, given_back in cases:
            with self.subTest(client=client, term=term):
                t = self.terminal({"TERM": term}, client=client, rows=25)
                t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN))
                t.type(b"a")
                t.read_until(b"me!", t.read_until(b"Wack"))
                t.type(b"x\x1b[2~\r")  # a character, Ins, Enter
                t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN, t.output.rindex(b"me!")))
                t.type(b"q")
                self.assertEqual(t.wait_exit(), 0)
                styles = CURSOR_STYLE.findall(t.output)
                if given_back is None:
                    self.assertEqual(styles, [])
                else:
                    self.assertIn(b"\x1b[4 q", styles, "the prompt's underline")
                    self.assertEqual(styles[-1], given_back)
                    self.assertGreater(t.output.rindex(given_back), t.output.rindex(b"QUiT"), "given back at the end")

    def test_keys_from_elsewhere_ask_nothing(self):
        # The answers would come in where no key is read: nothing is asked,
        # so the window is not asked to grow. Redirected input waits while
        # the screen cannot be seen.
        empty = os.path.join(tempfile.mkdtemp(prefix="vorsk-raw-"), "keys")
        self.addCleanup(shutil.rmtree, os.path.dirname(empty), True)
        open(empty, "wb").close()
        t = self.terminal(stdin_path=empty)
        t.read_until(NOTICE)
        t.resize(25, 80)
        self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(ANY_REQUEST.findall(t.output), [])
        self.assertNotIn(b"\x1b[>c", t.output)

    def test_clients_that_do_not_grow_whole_are_never_asked_and_the_notice_can_be_left(self):
        """PuTTY crashes on the next resize after a request and prints string
        queries; konsole keeps a row out of view; a silent client has not
        said who it is. Each shows the notice, which a key there leaves; a
        window asked to grow that did not is not asked back."""
        for client, key, requests, string_queries in (
                ("PuTTY", b"\x1b", [], False), ("konsole", b"\x03", [], False),
                ("silent", b"q", [], False), ("VTE, not growing", b"\x1b", [GROW], True)):
            with self.subTest(client):
                t = self.terminal(client=client)
                shown = t.read_until(NOTICE_HINT, t.read_until(NOTICE_SIZE, t.read_until(NOTICE)))
                t.type(key)
                self.assertEqual(t.wait_exit(), 0, "left quietly")
                self.assertEqual(ANY_REQUEST.findall(t.output), requests, "asked to grow")
                self.assertEqual(STRING_QUERY in t.output, string_queries, "string queries")
                after = t.output[shown:]
                self.assertIn(b"\x1b[2J", after, "the notice cleared")
                self.assertNotIn(OPTION_SCREEN, after)
                self.assertIn(b"\x1b[?25h", after, "the cursor shown again")
                self.assertEqual(t.left_for_the_shell(), b"")

    def test_answers_that_come_after_the_end_never_reach_the_shell(self):
        """Over a slow link the answers arrive after the operator has quit,
        or the program was ended from outside: it waits for them and drops
        them."""
        def quit_key(t):
            t.type(b"q")
            return 0

        def terminated(t):
            os.kill(t.process.pid, signal.SIGTERM)
            return -signal.SIGTERM

        for client in ("VTE", "PuTTY"):
            for end in (quit_key, terminated):
                with self.subTest(client=client, end=end.__name__):
                    t = self.terminal(client=client, rows=25, delay=1.0)
                    t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN))
                    self.assertTrue(t.pending, "the answers are still on their way")
                    status = end(t)
                    self.assertEqual(t.wait_exit(), status)
                    self.assertEqual(t.left_for_the_shell(), b"")

    def test_a_window_that_grows_over_a_slow_link(self):
        """Each answer and the growth come `delay` seconds after the
        question: the notice waits for them, a moment at most; an answer
        later than that still gets the window asked to grow."""
        # 0.1 s stays well within the program's wait, which counts from the
        # question, where the delay counts from the moment the test read it.
        for delay, notice in ((0.1, False), (0.8, True)):
            with self.subTest(delay=delay):
                t = self.terminal(delay=delay)
                asked = t.read_until(GROW)
                drawn = t.read_until_match(COUNTDOWN_DRAWN, t.read_until(OPTION_SCREEN, asked))
                self.assertEqual(NOTICE in t.output[:asked], notice)
                t.type(b"q")
                self.assertEqual(t.wait_exit(), 0)
                self.check_asked_back_last(t, drawn)
                self.assertEqual(t.left_for_the_shell(), b"")

    def test_not_asked_where_it_cannot_or_need_not_grow(self):
        for name, env in {"the Linux console": {"TERM": "linux"},
                          "inside tmux": {"TMUX": "/tmp/tmux-0/default,1,0"},
                          "inside screen": {"STY": "1.pts-0.host", "TERM": "screen"}}.items():
            with self.subTest(name):
                t = self.terminal(env, client="silent")
                shown = t.read_until(NOTICE)
                t.resize(25, 80)
                t.read_until(OPTION_SCREEN, shown)
                os.kill(t.process.pid, signal.SIGTERM)
                t.wait_exit()
                self.assertEqual(ANY_REQUEST.findall(t.output), [])


if __name__ == "__main__":
    unittest.main()
