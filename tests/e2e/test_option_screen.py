"""The first screen, its countdown, and the ways out of it, on a real terminal."""
import os
import signal

from harness import E2ETestCase, cell_styles, countdown, vorskutil_command

BANNER = "                 Vorskaldreach Version 1.50. Option Screen"
ENTRIES = {7: "<A> About Author", 9: "<B> Uninstall Vorskaldreach", 11: "<C> Reindex files",
           13: "<D> REST QUEST!", 15: "<E> Reaching ZaRGoTHiK", 17: "<Q/ESC> QUiT"}
CLOSING = ["Vorskaldreach v1.50 Util", "ZaRGoTHiK Softwarez..."]



class OptionScreenTest(E2ETestCase):
    def test_first_screen_layout_and_colours(self):
        s = self.session()
        lines = self.wait_option_screen(s)
        self.assertRow(lines, 1, BANNER)
        for row, text in ENTRIES.items():
            self.assertRow(lines, row, " " * 29 + text)
        for row in (3, 4, 5, 6, 8, 18, 19, 20, 21, 22, 23, 24, 25):
            self.assertRow(lines, row, "")
        self.assertIn(countdown(lines), (60, 59))
        # tmux-256color has 256 colours: the cube's nearest entries to the
        # PC's light red on red, black and light grey.
        banner = cell_styles(s.coloured_lines()[0])
        for column in range(77):
            self.assertEqual((banner[column][1]["fg"], banner[column][1]["bg"]),
                             (("256", 203), ("256", 124)), f"banner column {column + 1}")
        self.assertTrue(all(style["bg"] in (None, ("256", 16)) for _, style in banner[77:80]),
                        "columns 78-80 of row 1 stay black")
        entry = cell_styles(s.coloured_lines()[6])
        self.assertEqual(entry[29][0], "<")
        self.assertIn(entry[29][1]["fg"], (None, ("256", 248)))
        self.assertFalse(s.cursor()[2], "cursor hidden on the option screen")

    def test_countdown_falls(self):
        s = self.session()
        first = countdown(self.wait_option_screen(s))
        s.wait_for(lambda lines: countdown(lines) is not None and countdown(lines) <= first - 2,
                   timeout=5, what="the count to fall by two")

    def test_quit_keys_show_banner_and_restore_terminal(self):
        for key in ("q", "Q", "Escape"):
            with self.subTest(key=key):
                s = self.session()
                self.wait_option_screen(s)
                if key == "Escape":
                    s.send("Escape")
                else:
                    s.type(key)
                self.assertEqual(s.wait_exit(), 0)
                lines = s.lines()
                self.assertRow(lines, 1, CLOSING[0])
                self.assertRow(lines, 2, CLOSING[1])
                self.assertEqual(len(lines[2].rstrip()), 41)
                self.assertTrue(lines[3].startswith("PROMPT$"), "the shell continues on row 4")
                self.assertTrue(all(not line.strip() for line in lines[4:]))
                self.assertTrue(s.stty_unchanged())
                s.close()

    def test_other_keys_restart_the_count(self):
        s = self.session()
        self.wait_option_screen(s)
        s.wait_for(lambda lines: countdown(lines) is not None and countdown(lines) <= 58, timeout=5,
                   what="the count to fall below 59")
        s.send("F1")
        s.wait_for(lambda lines: countdown(lines) in (60, 59), timeout=3, what="the count back at 60")
        self.assertRow(s.lines(), 1, BANNER)

    def test_eight_colour_terminal_shows_light_red_as_bold_red(self):
        s = self.session(term="screen")
        self.wait_option_screen(s)
        banner = cell_styles(s.coloured_lines()[0])
        style = banner[20][1]
        self.assertEqual(style["bg"], 41)
        self.assertTrue(style["fg"] == 91 or (style["fg"] == 31 and style["bold"]), style)

    def test_sigterm_restores_the_terminal(self):
        s = self.session()
        self.wait_option_screen(s)
        pid = s.program_pid()
        self.assertIsNotNone(pid)
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
        self.assertTrue(s.stty_unchanged())
        self.assertTrue(s.cursor()[2], "cursor shown again")

    def test_empty_standard_input_ends_quietly(self):
        s = self.session(vorskutil_command(stdin="/dev/null"))
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())

    def test_redirected_output_still_draws_on_the_terminal(self):
        s = self.session(vorskutil_command(stdout="out.log"))
        self.wait_option_screen(s)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(os.path.getsize(os.path.join(s.cwd, "out.log")), 0)
        self.assertRow(s.lines(), 1, CLOSING[0])
