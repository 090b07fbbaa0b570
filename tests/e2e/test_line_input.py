"""The prompts of the about and contact pages, on a real terminal."""
import os

from harness import E2ETestCase, vorskutil_command

WACK_ROW = 21
PRESS_ROW = 10


class LineInputTest(E2ETestCase):
    def open_about(self, s):
        self.wait_option_screen(s)
        s.type("a")
        return s.wait_for(lambda lines: lines[WACK_ROW - 1].startswith("Wack me!"),
                          what="the about page's prompt")

    def test_about_page_edit_and_return(self):
        s = self.session()
        self.open_about(s)
        s.type("helo")
        s.send("Left")
        s.send("Insert")
        s.type("l")
        s.send("End")
        s.type(" world")
        s.wait_row(WACK_ROW, "Wack me!hello world")
        self.assertEqual(s.cursor()[:2], (WACK_ROW, 9 + len("hello world")))
        mark = s.mark()
        s.send("Enter")
        self.assertIn(self.count_drawn_since(s, mark), (60, 59))

    def test_contact_page_prompt(self):
        s = self.session()
        self.wait_option_screen(s)
        s.type("e")
        s.wait_for(lambda lines: lines[PRESS_ROW - 1].startswith("Press a Key"), what="the contact page's prompt")
        self.assertEqual(s.lines()[0].rstrip(), "Reaching Me?")
        s.type("x")
        s.wait_row(PRESS_ROW, "Press a Keyx")
        s.send("Enter")
        self.wait_option_screen(s)

    def test_comma_is_asked_again(self):
        s = self.session()
        self.open_about(s)
        s.type("a,b")
        s.send("Enter")
        lines = s.wait_for(lambda lines: len(lines) >= 24 and lines[23].rstrip() == "Wack me!",
                           what="the prompt asked again")
        self.assertEqual(lines[20].rstrip(), "Wack me!a,b")
        self.assertEqual(lines[21].rstrip(), "")
        self.assertEqual(lines[22].rstrip(), "Redo from start")
        self.assertEqual(lines[19].rstrip(), "Basicly thats it!.. Cya")

    def test_ctrl_c_takes_the_break_ending(self):
        s = self.session()
        self.open_about(s)
        s.type("abc")
        s.wait_row(WACK_ROW, "Wack me!abc")
        s.send("C-c")
        s.wait_for("Hit any key to return to system")
        lines = s.lines()
        self.assertEqual(lines[WACK_ROW - 1].rstrip(), "Wack me!abc*Break*")
        self.assertEqual(lines[WACK_ROW].rstrip(), "Hit any key to return to system")
        self.assertEqual(s.answer_key_prompt(), 0)
        self.assertTrue(s.stty_unchanged())

    def test_script_on_standard_input_answers_the_prompt(self):
        # The option screen throws one typed-ahead key away at each wait.
        script = self.key_script(b"xahello\rxq")
        s = self.session(vorskutil_command(stdin=script))
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.lines()[0].rstrip(), "Vorskaldreach v1.50 Util")

    def test_script_ending_inside_the_prompt_reports_error_62(self):
        script = self.key_script(b"xahel")
        s = self.session(vorskutil_command(stdin=script))
        self.assertEqual(s.wait_exit(), 1)
        text = s.text()
        self.assertIn("Wack me!hel", text)
        self.assertIn("Input past end of file in module KRALTH   at address 1000:", text)
        self.assertNotIn("Hit any key", text)
        self.assertTrue(s.stty_unchanged())
