"""Faults from outside the program: signals, a terminal that is closed or
resized under it, standard input full of random bytes, and an interpreter
that cannot be started. Whatever happens, the program ends by one of its
endings or by the signal, gives the terminal back, leaves no command running
and touches nothing outside its working directory."""
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys

from harness import E2ETestCase, binary, vorskutil_command
from support import alive, bytes_waiting, end, end_at_cleanup, pid_in, process_state, tree, wait, write_script
from test_maintenance import ADDON_FILES, QUEST_FILES
from test_screen_saver import CAPTIONS, shows_a_caption, sped_up_clock

# The clock runs this much faster in the saver scenes, so that the idle
# minute passes in a few seconds.
SAVER_SPEED = 30
WACK_ROW = 21
# What a draw of a caption writes: its first word (the blanks between words
# may be skipped).
CAPTION_WORDS = {caption.split()[0].encode() for caption in CAPTIONS}
# A closed terminal must end the program this soon.
HANGUP_TIMEOUT = 1.0
TOO_SMALL = "Needs 80 columns by 25 rows."

# What the interpreter may be handed, whatever the operator types.
OWN_COMMAND_LINE = r"^/C (Igm Vorskl >nul|Del \w+\.\w+ >(nul|Nul)|DEL \w+\.IDF >NUL|INDEXALL)$"


# Runs a program as the terminal's foreground process group of its own, as
# a job-control shell would, so that a stop signal really stops it (a
# process group whose parent is outside the session would not stop).
FOREGROUND_JOB = "\n".join([
    "import os, signal, sys",
    "os.setpgid(0, 0)",
    "signal.signal(signal.SIGTTOU, signal.SIG_IGN)",
    "os.tcsetpgrp(0, os.getpgrp())",
    "signal.signal(signal.SIGTTOU, signal.SIG_DFL)",
    "os.execv(sys.argv[1], sys.argv[1:])",
])


def foreground_job(command):
    return f"{shlex.quote(sys.executable)} -c {shlex.quote(FOREGROUND_JOB)} {command}"


# A bell is a lone BEL; an OSC string may end with one too.
OSC = re.compile(rb"\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)")


def bells(s, mark):
    """Bells the program has rung since the mark."""
    return OSC.sub(b"", s.output(mark)).count(b"\x07")


def modes_found(s):
    """The terminal's modes before the program started."""
    with open(os.path.join(s.tmp, "stty.before")) as f:
        return f.read()


def pane_modes(s):
    """The pane's terminal modes as `stty -g` gives them."""
    tty = s._tmux("display-message", "-p", "-t", "main", "#{pane_tty}").stdout.strip()
    return subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True,
                          check=True).stdout


class FaultTestCase(E2ETestCase):
    """The four scenes a fault can catch the program in: the option screen,
    a prompt with typed text, the running saver, and a running command. For
    each: how to get there, how to tell that its whole picture is back, and
    how to tell that it still takes keys."""

    SCENES = ("option screen", "prompt", "saver", "command")

    def saver_clock(self):
        return sped_up_clock(self, SAVER_SPEED)

    def start_scene(self, scene, as_job=False, no_core=False):
        """Opens a session in the scene, the program run as a foreground job
        of its own when asked, without core dumps when asked; the command
        scene also gives the command's processes."""
        command = vorskutil_command(preloadable=scene == "saver")
        if no_core:
            command = "ulimit -c 0; " + command
        if as_job:
            command = foreground_job(command)
        processes = None
        if scene == "command":
            s, processes = self.start_command(command)
        elif scene == "saver":
            s = self.session(self.saver_clock() + command)
            self.wait_option_screen(s)
            s.wait_for(shows_a_caption, timeout=20, what="a caption of the saver")
        else:
            s = self.session(command)
            self.wait_option_screen(s)
        if scene == "prompt":
            s.type("a")
            s.wait_for(lambda lines: lines[WACK_ROW - 1].startswith("Wack me!"),
                       what="the about page's prompt")
            s.type("abc")
            s.wait_row(WACK_ROW, "Wack me!abc")
        return s, processes

    def reindex_session(self, way, body):
        """A session whose C runs `body`: as the interpreter named by
        COMSPEC, or as INDEXALL on PATH below the bundled interpreter, whose
        child it then is rather than the program's."""
        if way == "as the interpreter":
            return self.session(env={"COMSPEC": self.interpreter(body)})
        bin_dir = os.path.join(self.scratch_dir(), "bin")
        os.makedirs(bin_dir)
        write_script(os.path.join(bin_dir, "INDEXALL"), "#!/bin/sh\n" + body)
        path = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        return self.session("env -u COMSPEC " + vorskutil_command(), env={"PATH": path})

    def start_command(self, command):
        """Reindex with an interpreter that prints rows wider and more than a
        small terminal shows, then waits on a child of its own, so that only
        ending the whole process group ends it. Its processes: the
        interpreter and that child."""
        pid_file = os.path.join(self.scratch_dir(), "command.pid")
        rows = "".join(f"echo 'row {n:02d} {'x' * 60}'\n" for n in range(1, 21))
        comspec = self.interpreter(f"echo $$ > {shlex.quote(pid_file)}\necho started\n{rows}sleep 77\n"
                                   "echo finished\n")
        s = self.session(command, env={"COMSPEC": comspec})
        end_at_cleanup(self, lambda: tree(pid_in(pid_file)))
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("row 20 ", what="the command's output")
        processes = wait(lambda: tree(pid_in(pid_file)), lambda found: len(found) == 2, "the command's child")
        self.addCleanup(end, processes)
        return s, processes

    def picture(self, s):
        return s.lines(), s.cursor()

    def assertPictureBack(self, scene, s, before, since):
        """`since`: a mark of the output taken before the picture was lost.
        What a stop leaves on the screen is the picture a row higher, which
        may show a caption or an option screen as well."""
        lines, cursor = before
        if scene == "option screen":
            after = self.wait_option_screen(s, since=since)
            self.assertEqual(after[:1] + after[2:], lines[:1] + lines[2:], "all but the count")
        elif scene == "saver":
            s.wait_for(lambda now: shows_a_caption(now) and any(
                word in s.output(since) for word in CAPTION_WORDS), what="a caption drawn again")
        else:
            s.wait_for(lambda now: now == lines, what="the same picture again")
            self.assertEqual(s.cursor(), cursor, "the cursor where it was")

    def assertTakesKeys(self, scene, s):
        if scene == "option screen":
            s.type("q")
            self.assertEqual(s.wait_exit(), 0)
        elif scene == "prompt":
            s.type("d")
            s.wait_row(WACK_ROW, "Wack me!abcd")
            s.send("Enter")
            self.wait_option_screen(s)
        elif scene == "saver":
            mark = s.mark()
            s.type("x")
            self.assertGreaterEqual(self.count_drawn_since(s, mark), 30, "the count starts again")
        else:
            # Ctrl+C reaches the command, not the program: the long sleep
            # ends at once and the program goes on.
            s.send("C-c")
            self.wait_option_screen(s)
            s.type("q")
            self.assertEqual(s.wait_exit(), 0)

    def assertCommandEnds(self, processes):
        wait(lambda: [p for p in processes if alive(p)], lambda left: not left,
             "the command's process group to end with the program")


# Every other signal whose default action ends the process; no core dumps
# are written for them.
MORE_FATAL_SIGNALS = (
    signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGABRT, signal.SIGSEGV,
    signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP, signal.SIGSYS, signal.SIGXCPU,
    signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
    signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMAX,
)


class SignalTest(FaultTestCase):
    def assertEndsBy(self, s, sig, command):
        pid = s.program_pid()
        self.assertIsNotNone(pid)
        os.kill(pid, sig)
        self.assertEqual(s.wait_exit(), 128 + sig)
        self.assertTrue(s.stty_unchanged(), "terminal modes given back")
        self.assertTrue(s.cursor()[2], "cursor shown again")
        if command:
            self.assertCommandEnds(command)

    def test_every_fatal_signal_gives_the_terminal_back_and_ends_by_that_signal(self):
        cases = [("option screen", sig) for sig in MORE_FATAL_SIGNALS]
        cases += [("command", signal.SIGUSR1), ("command", signal.SIGSEGV)]
        for scene, sig in cases:
            with self.subTest(scene=scene, signal=signal.Signals(sig).name):
                s, command = self.start_scene(scene, no_core=True)
                self.assertEndsBy(s, sig, command)
                s.close()

    def test_each_signal_in_each_scene_ends_by_that_signal(self):
        for scene in self.SCENES:
            for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGINT):
                with self.subTest(scene=scene, signal=sig.name):
                    s, command = self.start_scene(scene)
                    self.assertEndsBy(s, sig, command)
                    s.close()

    def test_stop_gives_the_terminal_back_and_continue_takes_it_again(self):
        for scene in self.SCENES:
            with self.subTest(scene=scene):
                s, _ = self.start_scene(scene, as_job=True)
                pid = s.program_pid()
                before = self.picture(s)
                os.kill(pid, signal.SIGTSTP)
                wait(lambda: process_state(pid) == "T", what="the program to stop")
                self.assertEqual(pane_modes(s), modes_found(s), "the operator's modes while stopped")
                self.assertTrue(s.cursor()[2], "cursor shown while stopped")
                mark = s.mark()
                os.kill(pid, signal.SIGCONT)
                self.assertPictureBack(scene, s, before, mark)
                self.assertNotEqual(pane_modes(s), modes_found(s), "raw again")
                self.assertTakesKeys(scene, s)
                s.close()


class MisbehavingCommandTest(FaultTestCase):
    """Commands that would hold the program: one that leaves behind a
    process that keeps writing to its terminal, one that stops itself."""

    def test_program_left_behind_by_a_command_does_not_hold_the_program(self):
        scratch = self.scratch_dir()
        pid_file = os.path.join(scratch, "writer.pid")
        count_file = os.path.join(scratch, "writes")
        # Its writes fail once the program has closed the command's
        # terminal, so it counts attempts in a file of its own.
        writer = (f"echo $$ > {shlex.quote(pid_file)}; n=0; while :; do n=$((n+1)); "
                  f"echo $n > {shlex.quote(count_file)}; echo \"still running $n\"; "
                  "sleep 0.1; done")
        comspec = self.interpreter(f"setsid sh -c {shlex.quote(writer)} &\nsleep 0.3\n")
        end_at_cleanup(self, lambda: tree(pid_in(pid_file)))
        s = self.session(env={"COMSPEC": comspec})
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("still running", what="the writer's output while the command runs")
        self.wait_option_screen(s)
        # Left behind in a session of its own, it is ended with the command.
        wait(lambda: process_state(pid_in(pid_file)) in (None, "Z"), what="the writer to be ended")
        self.wait_option_screen(s)
        self.assertNotIn("still running", s.text())
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)

    # What the command does to stop, with {inner} the file a process that
    # leaves the command's session writes its id to; whether it goes on.
    STOPPERS = {
        "stops once": ("kill -STOP $$\n", True),
        "stops again at once": ("while :; do kill -STOP $$; done\n", False),
        "leaves its session and stops once": ("setsid -w sh -c 'echo $$ > {inner}; kill -STOP $$'\n", True),
        "leaves its session and stops again":
            ("setsid -w sh -c 'echo $$ > {inner}; while :; do kill -STOP $$; done'\n", False),
    }

    def test_program_goes_on_after_a_command_that_stops_itself(self):
        for way in ("as the interpreter", "as INDEXALL below the bundled interpreter"):
            for name, (stopping, goes_on) in self.STOPPERS.items():
                with self.subTest(way=way, stopper=name):
                    scratch = self.scratch_dir()
                    pid_file = os.path.join(scratch, "command.pid")
                    inner_file = os.path.join(scratch, "inner.pid")
                    resumed = os.path.join(scratch, "resumed")
                    stopping = stopping.format(inner=inner_file)
                    # The pause keeps its output on the screen long enough to be seen.
                    s = self.reindex_session(way, f"echo $$ > {shlex.quote(pid_file)}\necho stopping\n"
                                                   f"sleep 0.5\n{stopping}touch {shlex.quote(resumed)}\n")
                    end_at_cleanup(self, lambda: tree(pid_in(pid_file)))
                    end_at_cleanup(self, lambda: tree(pid_in(inner_file)))
                    self.wait_option_screen(s)
                    s.type("c")
                    s.wait_for("stopping", what="the command's output")
                    wait(lambda: pid_in(pid_file) is not None, what="the command's process id")
                    command = pid_in(pid_file)
                    wait(lambda: process_state(command) is None, what="the command to be reaped")
                    self.wait_option_screen(s)
                    self.assertEqual(os.path.exists(resumed), goes_on, "continued, or ended")
                    if "{inner}" in self.STOPPERS[name][0]:
                        inner = pid_in(inner_file)
                        self.assertIsNotNone(inner, "the process out of the session ran")
                        wait(lambda: process_state(inner) in (None, "Z"), what="nothing of the command left behind")
                    s.type("q")
                    self.assertEqual(s.wait_exit(), 0)
                    s.close()


class ClosedTerminalTest(FaultTestCase):
    CLOSINGS = {
        "kill-pane": lambda s: s._tmux("kill-pane", "-t", "main", check=False),
        "kill-session": lambda s: s._tmux("kill-session", "-t", "main", check=False),
        "kill-server": lambda s: s._tmux("kill-server", check=False),
    }

    def test_program_ends_when_its_terminal_goes(self):
        for scene in self.SCENES:
            for closing, close_terminal in self.CLOSINGS.items():
                with self.subTest(scene=scene, closing=closing):
                    s, command = self.start_scene(scene)
                    pid = s.program_pid()
                    self.assertIsNotNone(pid)
                    close_terminal(s)
                    wait(lambda: process_state(pid) in (None, "Z", "X"), what="the program to end",
                         timeout=HANGUP_TIMEOUT)
                    if command:
                        self.assertCommandEnds(command)
                    s.close()


class ResizeTest(FaultTestCase):
    def test_shrunk_and_grown_back_the_picture_returns_and_keys_work(self):
        for scene in self.SCENES:
            with self.subTest(scene=scene):
                s, _ = self.start_scene(scene)
                before = self.picture(s)
                s.resize(40, 10)
                s.wait_for(TOO_SMALL, what="the notice that the terminal is too small")
                mark = s.mark()
                s.resize(80, 25)
                self.assertPictureBack(scene, s, before, mark)
                self.assertTakesKeys(scene, s)
                s.close()


    def test_command_output_while_too_small_shows_once_grown_back(self):
        answered = os.path.join(self.scratch_dir(), "answered")
        comspec = self.interpreter("echo started\nprintf 'name? '\nread answer\n"
                                   f"echo \"got $answer\"\ntouch {shlex.quote(answered)}\n"
                                   "read answer\n")
        s = self.session(env={"COMSPEC": comspec})
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for("name?")
        s.resize(40, 10)
        s.wait_for(TOO_SMALL, what="the notice that the terminal is too small")
        s.type("hello")
        s.send("Enter")
        wait(lambda: os.path.exists(answered), what="the command to answer while small")
        s.resize(80, 25)
        lines = s.wait_for(lambda lines: lines[2].rstrip() == "got hello", what="the answer")
        self.assertEqual([line.rstrip() for line in lines[:3]],
                         ["started", "name? hello", "got hello"])
        self.assertEqual(s.cursor(), (4, 1, True))
        s.send("Enter")
        self.wait_option_screen(s)


class TooSmallKeysTest(FaultTestCase):
    def test_keys_typed_while_too_small_are_thrown_away_with_a_bell(self):
        s = self.session()
        self.wait_option_screen(s)
        s.resize(70, 20)
        s.wait_for(TOO_SMALL, what="the notice that the terminal is too small")
        mark = s.mark()
        s.type("e")
        wait(lambda: bells(s, mark) >= 1, what="a bell for the key")
        s.resize(80, 25)
        # The option screen, not the contact page opened unseen.
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)


class KeysWithoutCodeTest(FaultTestCase):
    def test_keypad_five_is_the_typed_ahead_key_that_the_option_screen_throws_away(self):
        # x restarts the wait, which throws away one typed-ahead key: keypad
        # 5 without NumLock, which has no code. b is then read.
        s = self.session()
        self.wait_option_screen(s)
        s.send_bytes(b"x\x1b[Eb")
        s.wait_row(1, "Lord II Directory?")


def make_games(games):
    """Directories holding the add-on's files."""
    for game in games:
        os.makedirs(game, exist_ok=True)
        for name in ADDON_FILES:
            open(os.path.join(game, name), "w").close()


class ShownAnswerTestCase(FaultTestCase):
    def assert_shown_answer_is_used(self, s, enter_answer, shown, used, kept, rings):
        """At D's prompt `enter_answer` enters an answer (Enter included)
        that shows as `shown`, with `rings` bells: the quest is reset in
        `used` alone, and every directory in `kept` keeps its files."""
        self.wait_option_screen(s)
        s.type("d")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        mark = s.mark()
        enter_answer()
        lines = s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", what="Complete....")
        self.assertRow(lines, 2, "->" + shown)
        self.assertRow(lines, 3, "Reseting quest...")
        self.assertEqual(bells(s, mark), rings, "bells at the prompt")
        self.assertEqual(sorted(os.listdir(used)), sorted(set(ADDON_FILES) - QUEST_FILES), used)
        for game in kept:
            self.assertEqual(sorted(os.listdir(game)), sorted(ADDON_FILES), game)
        s.send("Enter")


class TypedAnswerTest(FaultTestCase):
    """An answer is exactly what was typed: a character that code page 437
    lacks stays in it, so the folder typed is the one used, never the one
    the answer without it would name; its cell shows it, or the stand-in
    where it takes no single cell. Bytes that make no character make the
    answer name no folder at all."""

    STAND_IN = "\ufffd"
    # what: (key, bytes typed, the line shown, the folder used or None for
    #        "Path not found", the folders that must keep their files)
    CASES = {
        "Cyrillic at B": ("b", "tree/\u0418\u0433\u0440\u044b/lord2".encode(),
                          "tree/\u0418\u0433\u0440\u044b/lord2",
                          "tree/\u0418\u0433\u0440\u044b/lord2", ["tree/lord2"]),
        "CJK at D": ("d", "game\u904a".encode(), "game" + STAND_IN, "game\u904a", ["game"]),
        "a combining mark at D": ("d", "cafe\u0301".encode(), "cafe" + STAND_IN, "cafe\u0301",
                                  ["cafe", "caf\u00e9"]),
        "the euro sign at D": ("d", "lo\u20acrd2".encode(), "lo\u20acrd2", "lo\u20acrd2", ["lord2"]),
        "broken UTF-8 at D": ("d", b"lo\xffrd2", "lo" + STAND_IN + "rd2", None,
                              ["lord2", "lo" + STAND_IN + "rd2"]),
    }

    def test_the_folder_typed_is_the_one_used(self):
        for what, (key, typed, shown, used, kept) in self.CASES.items():
            with self.subTest(case=what):
                root = self.scratch_dir()
                make_games([os.path.join(root, d) for d in kept + ([used] if used else [])])
                s = self.session(cwd=root)
                self.wait_option_screen(s)
                s.type(key)
                s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
                s.send_bytes(typed + b"\r")
                done = "Complete..." if key == "b" else "Complete...."
                lines = s.wait_for(lambda lines: any(l.rstrip() == done for l in lines), what=done)
                self.assertRow(lines, 2, "->" + shown)
                if used is None:
                    self.assertRow(lines, 3, "Path not found")
                else:
                    left = set() if key == "b" else set(ADDON_FILES) - QUEST_FILES
                    self.assertEqual(set(os.listdir(os.path.join(root, used))), left, used)
                for game in kept:
                    self.assertEqual(sorted(os.listdir(os.path.join(root, game))),
                                     sorted(ADDON_FILES), game)
                s.send("Enter")
                self.wait_option_screen(s)
                s.type("q")
                self.assertEqual(s.wait_exit(), 0)


class MergedEscapeTest(ShownAnswerTestCase):
    """Esc followed at once by the answer arrives as one read (a paste, an
    ssh link that groups bytes). At a prompt that is Esc, which erases the
    line, and then the answer in full, as fast typing gives on the PC: the
    directory meant is used, and the one that the answer without its first
    character names keeps its files."""

    def test_esc_merged_with_the_answer_erases_the_line_then_types_it(self):
        root = self.scratch_dir()
        start = os.path.join(root, "start")
        # what follows Esc, the directory it names, and the one that answer
        # without its first character names from the working directory
        cases = {
            "absolute": (os.path.join(root, "g7"), os.path.join(root, "g7"),
                         os.path.join(start, root.lstrip("/"), "g7")),
            "relative": ("lord2", os.path.join(start, "lord2"), os.path.join(start, "ord2")),
        }
        make_games([game for _, meant, twin in cases.values() for game in (meant, twin)])
        for name, (answer, meant, twin) in cases.items():
            with self.subTest(case=name):
                # A long Esc delay: the bytes are read together however busy
                # the machine.
                s = self.session(cwd=start, env={"ESCDELAY": "1000"})
                self.assert_shown_answer_is_used(
                    s, lambda: s.send_bytes(b"\x1b" + answer.encode() + b"\r"),
                    answer, meant, [twin], 0)
                self.wait_option_screen(s)
                s.type("q")
                self.assertEqual(s.wait_exit(), 0)


class RandomInputTest(FaultTestCase):
    """Random bytes press every key: options, prompts, directories to enter
    and commands to run. The commands go to a stand-in that only logs, and
    home and the working directory are inside a cage whose surroundings must
    stay as they were."""

    SEEDS = (1, 2, 3, 4)
    SIZE = 4096
    TYPED_CHUNK = 128

    def caged_session(self, seed, from_file):
        root = self.scratch_dir()
        with open(os.path.join(root, "sentinel"), "w") as f:
            f.write("untouched")
        cage = os.path.join(root, "cage")
        home = os.path.join(cage, "home")
        os.makedirs(home)
        log = os.path.join(cage, "commands.log")
        comspec = write_script(os.path.join(cage, "interpreter"),
                               f"#!/bin/sh\necho \"$*\" >> {shlex.quote(log)}\n")
        data = random.Random(seed).randbytes(self.SIZE)
        keys = os.path.join(cage, "keys")
        with open(keys, "wb") as f:
            f.write(data)
        command = vorskutil_command(stdin=keys if from_file else None)
        s = self.session(command, cwd=cage, env={"HOME": home, "COMSPEC": comspec})
        return s, data, root, log

    def assertCageHeld(self, root, log):
        self.assertEqual(sorted(os.listdir(root)), ["cage", "sentinel"])
        with open(os.path.join(root, "sentinel")) as f:
            self.assertEqual(f.read(), "untouched")
        # Whatever was typed, only the program's own command lines ran.
        if os.path.exists(log):
            with open(log) as f:
                for line in f.read().splitlines():
                    self.assertRegex(line, OWN_COMMAND_LINE)

    def test_random_standard_input_ends_the_program_by_one_of_its_endings(self):
        for seed in self.SEEDS:
            with self.subTest(seed=seed):
                s, _, root, log = self.caged_session(seed, from_file=True)
                status = s.wait_exit(timeout=20)
                self.assertIn(status, (0, 1), s.text())
                self.assertTrue(s.stty_unchanged())
                self.assertCageHeld(root, log)
                s.close()

    def test_random_bytes_typed_on_the_terminal(self):
        # Typed input has no end, so the program may still be waiting when
        # the bytes are used up; then it must still end cleanly on SIGTERM.
        for seed in self.SEEDS:
            with self.subTest(seed=seed):
                s, data, root, log = self.caged_session(seed, from_file=False)
                self.wait_option_screen(s)
                pid = s.program_pid()
                for start in range(0, len(data), self.TYPED_CHUNK):
                    if os.path.exists(s.status_file):
                        break
                    s.send_bytes(data[start:start + self.TYPED_CHUNK])
                self.wait_input_taken(s)
                # Held still, it cannot end between the look and the signal.
                try:
                    os.kill(pid, signal.SIGSTOP)
                except ProcessLookupError:
                    pass  # it has ended
                wait(lambda: process_state(pid) in ("T", "Z", None), what="the program to stop or end")
                if process_state(pid) == "T":
                    os.kill(pid, signal.SIGTERM)
                    os.kill(pid, signal.SIGCONT)
                    self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM, s.text())
                else:
                    # Bytes typed after the end reach the shell, and a Ctrl+S
                    # among them can stop its prompt from showing.
                    self.assertIn(s.wait_exit(prompt=False), (0, 1), s.text())
                self.assertTrue(s.stty_unchanged())
                self.assertCageHeld(root, log)
                s.close()

    def wait_input_taken(self, s):
        """Waits until no typed byte waits unread in the terminal, or the
        program has ended (the bytes typed after it stay unread)."""
        tty = s._tmux("display-message", "-p", "-t", "main", "#{pane_tty}").stdout.strip()
        try:
            terminal = os.open(tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return  # gone with all it held: a Ctrl+C typed after the end ended the pane
        try:
            def unread():
                return bytes_waiting(terminal)
            s.wait_for(lambda lines: os.path.exists(s.status_file) or unread() == 0, timeout=20,
                       what=lambda: f"the typed bytes to be read ({unread()} unread)")
        finally:
            os.close(terminal)


class ClosedStandardDescriptorTest(FaultTestCase):
    def test_program_started_without_a_standard_descriptor(self):
        # Closed standard input has run out at once; without standard output
        # or error the program draws on its terminal as usual.
        for redirection, quits_at_once in (("<&-", True), (">&-", False), ("2>&-", False)):
            with self.subTest(redirection=redirection):
                s = self.session(vorskutil_command(extra=" " + redirection))
                if not quits_at_once:
                    self.wait_option_screen(s)
                    s.type("q")
                self.assertEqual(s.wait_exit(), 0)
                self.assertTrue(s.stty_unchanged())
                s.close()


# What an interpreter that ran anyway would do in the game directory.
DELETES_ALL = "#!/bin/sh\nrm -f -- *\n"


def foreign_group():
    """A group this process is not in, or None."""
    own = set(os.getgroups()) | {os.getegid()}
    return next((gid for gid in (65534, 65533, 12345) if gid not in own), None)


class UnstartableInterpreterTest(FaultTestCase):
    """An interpreter that exists but cannot or may not be run is reported
    like a missing one, before anything is deleted."""

    # kind: (script text or None for a directory of that name, mode, how it
    # is set up: "path" in COMSPEC, "bare" name in COMSPEC planted in the
    # game directory only, "bundled" beside a copy of vorskutil, "group" of
    # another group, "owner" another user's)
    INTERPRETERS = {
        "directory": (None, 0o755, "path"),
        "empty file": ("", 0o755, "path"),
        "not executable": ("#!/bin/sh\nexit 0\n", 0o644, "path"),
        "missing script interpreter": ("#!/no/such/shell\nexit 0\n", 0o755, "path"),
        "writable by everyone": (DELETES_ALL, 0o757, "path"),
        "writable by a group the operator is not in": (DELETES_ALL, 0o775, "group"),
        "owned by another user": (DELETES_ALL, 0o755, "owner"),
        "bare name found only in the game directory": (DELETES_ALL, 0o755, "bare"),
        "bundled interpreter writable by everyone": (DELETES_ALL, 0o777, "bundled"),
    }

    def place(self, root, game, script, mode, how):
        """Lays the interpreter out; returns the session's command and
        environment, and the files besides the add-on's in the game."""
        if how == "group" and (os.geteuid() != 0 or foreign_group() is None):
            self.skipTest("giving a file to a group the operator is not in needs root")
        if how == "owner" and os.geteuid() != 0:
            self.skipTest("giving a file to another user needs root")
        if how == "bare":
            # The game folder stays the operator's: one anyone may write is
            # refused before any interpreter is looked for.
            write_script(os.path.join(game, "vorskint"), script, mode)
            return vorskutil_command(), {"COMSPEC": "vorskint"}, ["vorskint"]
        if how == "bundled":
            app = os.path.join(root, "app")
            os.makedirs(app)
            shutil.copy(binary("vorskutil"), app)
            write_script(os.path.join(app, "vorskcmd"), script, mode)
            os.chmod(os.path.join(app, "vorskcmd"), mode)
            return shlex.quote(os.path.join(app, "vorskutil")), {}, []
        interpreter = os.path.join(root, "interpreter")
        if script is None:
            os.makedirs(interpreter)
        else:
            write_script(interpreter, script, mode)
        if how == "group":
            os.chown(interpreter, -1, foreign_group())
        if how == "owner":
            os.chown(interpreter, 65534, -1)
        return vorskutil_command(), {"COMSPEC": interpreter}, []

    def test_failure_report_and_nothing_deleted(self):
        for kind, (script, mode, how) in self.INTERPRETERS.items():
            with self.subTest(kind=kind):
                root = self.scratch_dir()
                game = os.path.join(root, "lord2")
                os.makedirs(game)
                for name in ADDON_FILES:
                    open(os.path.join(game, name), "w").close()
                command, env, planted = self.place(root, game, script, mode, how)
                s = self.session(command, env=env)
                self.wait_option_screen(s)
                s.type("b")
                s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
                s.type(game)
                s.send("Enter")
                s.wait_for("Hit any key to return to system")
                self.assertIn("Illegal function call in module KRALTH   at address 1000:", s.text())
                self.assertEqual(s.answer_key_prompt(), 1)
                self.assertTrue(s.stty_unchanged())
                self.assertEqual(sorted(os.listdir(game)), sorted(ADDON_FILES + planted))
                s.close()


class PlantedProgramTest(FaultTestCase):
    """A program that anyone could have planted is never run as the operator:
    C passes it over with a line naming it and why, and the search goes on
    along PATH as if it were not there."""

    def test_indexall_planted_in_a_world_writable_directory_is_not_run(self):
        for mode in (0o777, 0o1777):
            with self.subTest(mode=oct(mode)):
                root = self.scratch_dir()
                world = os.path.join(root, "world")
                os.makedirs(world)
                os.chmod(world, mode)
                planted_ran = os.path.join(root, "planted-ran")
                write_script(os.path.join(world, "indexall.bat"),
                             f"#!/bin/sh\ntouch {shlex.quote(planted_ran)}\n")
                bin_dir = os.path.join(root, "bin")
                os.makedirs(bin_dir)
                # The operator's own INDEXALL waits for Enter, so that the
                # screen can be read before the option screen is back.
                write_script(os.path.join(bin_dir, "INDEXALL"),
                             "#!/bin/sh\necho trusted indexall\nread answer\n")
                path = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
                s = self.session(cwd=world, env={"PATH": path})
                self.wait_option_screen(s)
                s.type("c")
                lines = s.wait_for("trusted indexall", what="the operator's own INDEXALL")
                planted = os.path.join(world, "indexall.bat")
                message = f"Skipped {planted}: directory {world} is writable by everyone"
                self.assertIn(message, "".join(line.ljust(80) for line in lines))
                s.send("Enter")
                self.wait_option_screen(s)
                self.assertFalse(os.path.exists(planted_ran), "the planted program ran")
                s.type("q")
                self.assertEqual(s.wait_exit(), 0)
                s.close()
