"""A DOS tool's screen is the operator's screen (nasm-built tools from
tests/dos): everything it writes shows live where and in the colours it
wrote it, its standard output goes where DOS would send it, it gets the
keys typed for it and leaves the others, and vorskcmd without a terminal
still hands over what it showed."""
import os
import pty
import shlex
import subprocess
import threading

from harness import binary, cell_styles
from support import status_field
from test_dos_programs import DOS_TIMEOUT, DosTestCase

# The PC's sixteen colours and their nearest entries in the 256-colour
# palette, which the program uses on tmux-256color.
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
CUBE = [0, 95, 135, 175, 215, 255]


def xterm_colour(index):
    if index >= 232:
        level = 8 + 10 * (index - 232)
        return (level, level, level)
    cube = index - 16
    return (CUBE[cube // 36], CUBE[cube // 6 % 6], CUBE[cube % 6])


def nearest(rgb):
    return min(range(16, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(xterm_colour(i), rgb)))


# The screen writer's coloured cells: row 21, columns 11-17, from yellow on
# blue upwards by 11h.
COLOURED = [(ch, 0x1E + 0x11 * i) for i, ch in enumerate("COLOURS")]


class DosScreenTest(DosTestCase):
    def assertColouredCells(self, s):
        row = cell_styles(s.coloured_lines()[20])
        for column, (ch, attribute) in enumerate(COLOURED, start=10):
            got = row[column]
            self.assertEqual(got[0], ch, f"column {column + 1}")
            expected = (("256", nearest(VGA[attribute & 0x0F])), ("256", nearest(VGA[(attribute >> 4) & 7])))
            self.assertEqual((got[1]["fg"], got[1]["bg"]), expected, f"colours of {ch!r}, attribute {attribute:02X}")
            self.assertEqual(got[1]["blink"], bool(attribute & 0x80), f"blink of {ch!r}")

    def test_every_means_of_writing_shows_in_place_and_in_colour(self):
        game = self.game_with("screen_writer.com", "INDEXALL.COM")
        s = self.session(cwd=game, env=self.path_env())
        self.wait_option_screen(s)
        s.type("c")
        lines = s.wait_for(lambda lines: "COLOURS" in lines[20], DOS_TIMEOUT, what="the tool's coloured cells")
        # Written one under the other from where the program left the cursor.
        first = next((i for i, line in enumerate(lines) if line.rstrip() == "out line"), None)
        self.assertIsNotNone(first, "DOS standard output is missing:\n" + "\n".join(lines))
        self.assertEqual([line.rstrip() for line in lines[first:first + 3]], ["out line", "error line", "bios line"])
        self.assertEqual(lines[20].rstrip(), " " * 10 + "COLOURS")
        self.assertColouredCells(s)
        # It waits for a key: one typed now ends it.
        s.type("x")
        self.wait_option_screen(s, DOS_TIMEOUT)
        self.assertNothingLeft()

    def test_nul_discards_standard_output_and_the_rest_still_shows(self):
        s, _ = self.uninstall_with_dos_igm("screen_writer.com")
        lines = s.wait_for(lambda lines: "COLOURS" in lines[20], DOS_TIMEOUT, what="the tool's coloured cells")
        self.assertEqual(lines[2].rstrip(), "Uninstalling....")
        # The tool starts on the program's screen, below its last line.
        self.assertEqual([line.rstrip() for line in lines[3:5]], ["error line", "bios line"])
        self.assertNotIn("out line", "\n".join(lines))
        self.assertColouredCells(s)
        s.type("x")
        s.wait_for(lambda lines: "Complete..." in "".join(lines), DOS_TIMEOUT, what="Complete...")
        self.assertNothingLeft()

    def test_output_shows_while_the_tool_still_works(self):
        game = self.game_with("slow_printer.com", "INDEXALL.COM")
        command = f"{shlex.quote(binary('vorskcmd'))} /C indexall"
        s = self.session(command, cwd=game, env=self.path_env())
        # Seen before the tool has printed its second line, so while it runs.
        s.wait_for(lambda lines: "Reindexing started" in lines[0] and "finished" not in "".join(lines),
                   DOS_TIMEOUT, what="the first line alone")
        lines = s.wait_for("Reindexing finished", DOS_TIMEOUT)
        self.assertEqual(lines[1].rstrip(), "Reindexing finished")
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertTrue(s.stty_unchanged(), "the terminal's modes were not restored")
        self.assertNothingLeft()

    def test_answers_typed_ahead_and_while_waiting_reach_the_tool_and_the_rest_stays(self):
        game = self.game_with("yes_no.com", "ASK.COM")
        command = f"{shlex.quote(binary('vorskcmd'))} /C ask; read rest; echo \"rest=$rest\""
        s = self.session(command, cwd=game, env=self.path_env())
        s.type("y")  # typed ahead, before the emulator is even up
        lines = s.wait_for("Really (Y/N)?", DOS_TIMEOUT)
        self.assertIn("Change the module list (Y/N)? answer Y", [line.rstrip() for line in lines])
        s.type("k")  # not an answer: asked again
        s.type("n")
        s.type("left")
        s.send("Enter")
        lines = s.wait_for("rest=", DOS_TIMEOUT)
        rows = [line.rstrip() for line in lines]
        self.assertIn("Really (Y/N)? answer N", rows)
        self.assertIn("rest=left", rows, "keys the tool did not read were lost")
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertNothingLeft()

    def test_without_a_terminal_the_last_screen_comes_as_lines(self):
        game = self.game_with("screen_writer.com", "TOOL.COM")
        env = dict(os.environ, **self.path_env())
        # No terminal anywhere: the key it waits for comes from standard input.
        ran = subprocess.run([binary("vorskcmd"), "/C", "tool"], cwd=game, env=env, input=b"x",
                             capture_output=True, timeout=DOS_TIMEOUT, start_new_session=True)
        self.assertEqual((ran.stderr, ran.returncode), (b"", 0))
        lines = ran.stdout.decode().split("\n")
        self.assertEqual(lines[:3], ["out line", "error line", "bios line"])
        self.assertEqual(lines[3:20], [""] * 17)
        self.assertEqual(lines[20:], [" " * 10 + "COLOURS", ""])
        # Sent to a file, standard output is all the file gets.
        ran = subprocess.run([binary("vorskcmd"), "/C", "tool >out.log"], cwd=game, env=env, input=b"x",
                             capture_output=True, timeout=DOS_TIMEOUT, start_new_session=True)
        self.assertEqual(ran.returncode, 0)
        with open(os.path.join(game, "out.log"), "rb") as f:
            self.assertEqual(f.read(), b"out line\n")
        self.assertNothingLeft()

    def test_megabytes_of_output_stream_through_in_flat_memory(self):
        game = self.game_with("big_writer.com", "BIG.COM")
        env = dict(os.environ, **self.path_env())
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        # The screen on a terminal (drained here), standard output a pipe read slowly.
        drain = threading.Thread(target=self._drain, args=(controller,), daemon=True)
        drain.start()
        tool = subprocess.Popen([binary("vorskcmd"), "/C", "big"], cwd=game, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=terminal, start_new_session=True)
        os.close(terminal)
        total = 8 * 1024 * 1024
        received = 0
        peak = None
        while True:
            block = tool.stdout.read(65536)
            if not block:
                break
            received += len(block)
            # Past the first megabyte vorskcmd is in its copy, waiting on this pipe.
            if peak is None and received >= 1024 * 1024:
                peak = self._peak_kib(tool.pid)
        self.assertEqual(tool.wait(timeout=DOS_TIMEOUT), 0)
        self.assertEqual(received, total - total // 64, "CR LF became LF in every line")
        self.assertIsNotNone(peak, "vorskcmd ended before its peak could be read")
        self.assertLess(peak, total // 1024 // 2, f"peak {peak} KiB for {total // 1024} KiB of output")
        self.assertNothingLeft()

    @staticmethod
    def _drain(fd):
        try:
            while os.read(fd, 65536):
                pass
        except OSError:
            pass

    @staticmethod
    def _peak_kib(pid):
        """The peak of its resident memory, None once it has ended."""
        peak = status_field(pid, "VmHWM")
        return int(peak.split()[0]) if peak else None
