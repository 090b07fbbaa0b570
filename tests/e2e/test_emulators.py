"""The program in real terminal emulators on a virtual X display: keys as the
emulators send them (no multiplexer translating them), colours and the
cursor as they draw them, read back by pixel."""
import os
import stat

from harness import E2ETestCase, binary
from x_display import Emulator, XDisplay, contrast, require

# The banner, light red on red: the 256-colour cube's nearest entries, or
# the VGA colours themselves with true colour. mlterm draws a 24-bit colour
# that close to a palette entry with the entry.
CUBE_BANNER = {"background": [(175, 0, 0)], "letters": [(255, 95, 95)]}
TRUE_BANNER = {"background": [(170, 0, 0), (175, 0, 0)], "letters": [(255, 85, 85), (255, 95, 95)]}
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
ROWS, BANNER_COLUMNS = 25, 77

STAND_IN = """#!/bin/sh
echo "Igm${{*:+ $*}} @ $(pwd)" >> {log}
"""

XTERM = ["xterm", "-T", "{title}", "-geometry", "80x25+0+0", "-tn", "xterm-256color"]
ST = ["st", "-t", "{title}", "-g", "80x25+0+0"]
MLTERM = ["mlterm", "-T", "{title}", "-g", "80x25+0+0"]
URXVT = ["urxvt", "-title", "{title}", "-geometry", "80x25+0+0"]
LIGHT_THEME = ["-bg", "white", "-fg", "black"]


class EmulatorTest(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        require("xterm", "st", "mlterm", "urxvt")
        cls.display = XDisplay()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def emulator(self, argv, title, env=None):
        command = binary("vorskutil")
        e = Emulator(self.display, argv, title, command, env)
        self.addCleanup(e.close)
        return e

    def check_banner(self, e, colours):
        """Finds row 1's 77 red cells by their background and checks the
        letters on them."""
        e.wait_output("Option Screen")

        def box(picture):
            for background in colours["background"]:
                found = picture.box_of(background)
                if found:
                    return background, found
            return None, None

        # Drawn a moment after it was written.
        picture = e.wait_picture(lambda p: box(p)[1] is not None)
        background, found = box(picture)
        top_row = picture.colours(0, 0, picture.width, picture.height // ROWS)
        self.assertIsNotNone(found, f"no banner background among {colours['background']}; "
                             f"the top row shows {top_row.most_common(4)}")
        left, top, right, bottom = found
        self.assertAlmostEqual(bottom - top, picture.height / ROWS, delta=picture.height / ROWS / 3,
                               msg="the background fills one row")
        inside = picture.colours(left, top, right, bottom)
        self.assertEqual(inside.most_common(1)[0][0], background)
        letters = [c for c in colours["letters"] if inside[c] > 20]
        self.assertTrue(letters, f"letters in one of {colours['letters']}; row 1 shows "
                        f"{inside.most_common(4)}")
        self.assertGreater(contrast(letters[0], background), 2.0)

    def test_editing_keys_in_st_reach_the_prompt(self):
        root = self.scratch_dir()
        game = os.path.join(root, "lord2")
        os.makedirs(game)
        for name in ("VORSKL.IGM", "vorskl.ref", "LORD2.EXE"):
            open(os.path.join(game, name), "w").close()
        log = os.path.join(root, "commands.log")
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        igm = os.path.join(bin_dir, "Igm")
        with open(igm, "w") as f:
            f.write(STAND_IN.format(log=log))
        os.chmod(igm, os.stat(igm).st_mode | stat.S_IXUSR)
        e = self.emulator(ST, "st", {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")})
        opened = e.wait_output("Option Screen")
        e.type("b")
        prompt = e.wait_output("->", e.wait_output("Directory?", opened))
        # "lrdx2": Left Left Delete takes the x, Left Left Insert o mends "lord2".
        # Without Delete the x stays; without Insert the o overwrites the r.
        e.type(os.path.join(root, "lrdx2"))
        e.key("Left", "Left", "Delete", "Left", "Left", "Insert")
        e.type("o")
        e.key("Return")
        e.wait_output("Complete...", prompt)
        ran = open(log).read().splitlines() if os.path.exists(log) else []
        self.assertEqual(ran, [f"Igm Vorskl @ {game}"], "the uninstall runs in the mended directory")
        self.assertEqual(sorted(os.listdir(game)), ["LORD2.EXE"])
        e.key("Return")
        e.wait_output("Option Screen", prompt)
        e.type("q")
        self.assertEqual(e.wait_exit(), 0)

    def test_banner_colours_without_true_colour_in_xterm(self):
        self.check_banner(self.emulator(XTERM, "xterm"), CUBE_BANNER)

    def test_banner_colours_with_true_colour_in_mlterm(self):
        self.check_banner(self.emulator(MLTERM, "mlterm", {"COLORTERM": "truecolor"}), TRUE_BANNER)

    def banner_geometry(self, e):
        """The cell grid, from row 1's 77 banner cells in whatever colour
        they come: (left, top, cell width, cell height)."""
        e.wait_output("Option Screen")

        def banner(picture):
            strip = picture.colours(0, picture.height // (2 * ROWS), picture.width,
                                    picture.height // (2 * ROWS) + 1)
            colour = strip.most_common(1)[0][0]
            return colour if colour not in (BLACK, WHITE) else None

        picture = e.wait_picture(lambda p: banner(p) is not None)
        self.assertIsNotNone(banner(picture), "no banner on row 1")
        left, top, right, bottom = picture.box_of(banner(picture))
        return left, top, (right - left) / BANNER_COLUMNS, bottom - top

    def test_cursor_shows_on_black_cells_with_a_light_theme(self):
        # The cursor takes the theme's black foreground unless the program
        # sets its colour; xterm keeps it visible by itself, rxvt-unicode not.
        for argv, name in ((XTERM, "xterm-light"), (URXVT, "urxvt-light")):
            with self.subTest(name):
                self.check_cursor(self.emulator(argv + LIGHT_THEME, name))

    def check_cursor(self, e):
        left, top, width, height = self.banner_geometry(e)
        e.type("b")
        e.wait_output("->", e.wait_output("Directory?"))

        def cell(picture, row, column):
            x = left + (column - 1) * width
            y = top + (row - 1) * height
            return picture.colours(round(x + 1), round(y + 1), round(x + width - 1), round(y + height - 1))

        def lit(picture):
            return sum(n for colour, n in cell(picture, 2, 3).items() if colour != BLACK)

        def empty(picture):
            return set(cell(picture, 2, 6)) == {BLACK}

        # An emulator may show the cursor before it has drawn the rest of
        # the frame: wait for both.
        picture = e.wait_picture(lambda p: lit(p) > 3 and empty(p))
        self.assertEqual(set(cell(picture, 2, 6)), {BLACK}, "an empty cell is black")
        self.assertGreater(lit(picture), 3, "the cursor at row 2, column 3 shows: "
                           f"{cell(picture, 2, 3).most_common(3)}")
        e.close()
