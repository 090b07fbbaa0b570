"""vorskutil.exe on wine's console: the option screen, its colours and
count, the prompts' editing keys, the endings."""
import os

from harness import cell_styles, countdown
from wine_harness import END_KEY, HOME_KEY, START_TIMEOUT, TIMEOUT, WineTestCase, wine_command

BANNER = "                 Vorskaldreach Version 1.50. Option Screen"
ENTRIES = {7: "<A> About Author", 9: "<B> Uninstall Vorskaldreach", 11: "<C> Reindex files",
           13: "<D> REST QUEST!", 15: "<E> Reaching ZaRGoTHiK", 17: "<Q/ESC> QUiT"}
CLOSING = ["Vorskaldreach v1.50 Util", "ZaRGoTHiK Softwarez..."]
WACK_ROW = 21
TOO_SMALL = "Needs 80 columns by 25 rows."
TOO_SMALL_HINT = "Esc, Q or Ctrl+C quits."


class WindowsConsoleTest(WineTestCase):
    def test_option_screen_count_and_quit(self):
        s = self.session()
        lines = self.wait_option_screen(s)
        self.assertRow(lines, 1, BANNER)
        for row, text in ENTRIES.items():
            self.assertRow(lines, row, " " * 29 + text)
        for row in (3, 4, 5, 6, 8, 18, 24, 25):
            self.assertRow(lines, row, "")
        banner = cell_styles(s.coloured_lines()[0])
        for column in range(77):
            self.assertEqual((banner[column][1]["fg"], banner[column][1]["bg"]), (91, 41),
                             f"banner column {column + 1}: light red on red")
        self.assertTrue(all(style["bg"] in (None, 40) for _, style in banner[77:80]))
        entry = cell_styles(s.coloured_lines()[6])
        self.assertEqual(entry[29][0], "<")
        self.assertIn(entry[29][1]["fg"], (None, 37))

        first = countdown(lines)
        s.wait_for(lambda lines: countdown(lines) is not None and countdown(lines) <= first - 2,
                   timeout=TIMEOUT, what="the count to fall by two")
        s.type("Q")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)
        lines = s.lines()
        self.assertRow(lines, 1, CLOSING[0])
        self.assertRow(lines, 2, CLOSING[1])
        self.assertEqual(len(lines[2].rstrip()), 41, "the rights notice")
        self.assertIn("PROMPT$", "".join(lines[3:5]), "the shell goes on below the banner")

    def test_escape_quits(self):
        s = self.session()
        self.wait_option_screen(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)
        self.assertRow(s.lines(), 1, CLOSING[0])

    def test_prompt_editing_keys_then_ctrl_c_breaks(self):
        s = self.session()
        self.wait_option_screen(s)
        s.type("a")
        s.wait_for(lambda lines: lines[WACK_ROW - 1].startswith("Wack me!"), TIMEOUT,
                   what="the about page's prompt")
        s.type("helo")
        s.send("Left")
        s.send("Insert")
        s.type("l")
        s.send_bytes(END_KEY)
        s.type(" world")
        s.wait_row(WACK_ROW, "Wack me!hello world", TIMEOUT)
        self.assertEqual(s.cursor()[:2], (WACK_ROW, 9 + len("hello world")))
        s.send_bytes(HOME_KEY)
        s.send("Delete")
        # Moving the cursor left insert mode: "_" now types over.
        s.send("C-Right")
        s.type("_")
        s.wait_row(WACK_ROW, "Wack me!ello _orld", TIMEOUT)
        s.send("BSpace")
        s.wait_row(WACK_ROW, "Wack me!ello orld", TIMEOUT)
        s.send("Escape")
        s.wait_row(WACK_ROW, "Wack me!", TIMEOUT)
        s.type("abc")
        s.wait_row(WACK_ROW, "Wack me!abc", TIMEOUT)
        # wine's console gives Ctrl+C only as a control event.
        s.send("C-c")
        s.wait_for("Hit any key to return to system", TIMEOUT)
        lines = s.lines()
        self.assertEqual(lines[WACK_ROW - 1].rstrip(), "Wack me!abc*Break*")
        self.assertEqual(lines[WACK_ROW].rstrip(), "Hit any key to return to system")
        self.assertEqual(s.answer_key_prompt(timeout=TIMEOUT), 0)


class WindowsTooSmallTest(WineTestCase):
    """A window of 80x24 shows the notice; the keys it names leave from
    there, the window cleared and the console given back."""

    def test_the_notice_is_left_with_esc_q_or_ctrl_c(self):
        for keys in (["Escape"], ["q"], ["C-c"]):
            with self.subTest(keys[0]):
                s = self.session(height=24)
                s.wait_for(TOO_SMALL_HINT, START_TIMEOUT)
                self.assertIn(TOO_SMALL, s.text())
                s.send(*keys)
                self.assertEqual(s.wait_exit(TIMEOUT), 0)
                text = s.text()
                for shown in (TOO_SMALL, TOO_SMALL_HINT, "QUiT", CLOSING[0]):
                    self.assertNotIn(shown, text)
                self.assertTrue(s.cursor()[2], "the cursor as found: shown")
                s.close()

    def test_other_keys_at_the_notice_do_nothing_unseen(self):
        # wine's console keeps the size it started with: an e that acted
        # would open the contact page (or, thrown away as the option
        # screen's typed-ahead key, let q draw the closing banner).
        s = self.session(height=24)
        s.wait_for(TOO_SMALL_HINT, START_TIMEOUT)
        s.type("e")
        s.type("q")
        self.assertEqual(s.wait_exit(TIMEOUT), 0)
        self.assertNotIn(CLOSING[0], s.text())


class WindowsRedirectionTest(WineTestCase):
    def test_keys_from_a_file_and_the_failure_report_into_one(self):
        # The option screen throws one typed-ahead key away at each wait;
        # the input ends inside the prompt.
        script = self.key_script(b"xahel")
        s = self.session(wine_command(stdin=script, stdout="report.txt"))
        self.assertEqual(s.wait_exit(TIMEOUT * 2), 1)
        self.assertIn("Wack me!hel", s.text(), "the screen still goes to the console")
        with open(os.path.join(s.cwd, "report.txt"), "rb") as f:
            report = f.read()
        self.assertRegex(report, rb"^\r\nInput past end of file in module KRALTH   at address "
                                 rb"1000:[0-9A-F]{4}\r\n$")
        self.assertNotIn("Hit any key", s.text())

    def test_keys_from_a_pipe(self):
        s = self.session(wine_command(piped_from="printf 'xahello\\rxq'"))
        self.assertEqual(s.wait_exit(TIMEOUT * 2), 0)
        self.assertRow(s.lines(), 1, "Vorskaldreach v1.50 Util")

    def test_empty_input_ends_quietly(self):
        s = self.session(wine_command(stdin="/dev/null"))
        self.assertEqual(s.wait_exit(TIMEOUT * 2), 0)
