"""The program in real terminal emulators on a virtual X display: keys as the
emulators send them (no multiplexer translating them), colours and the
cursor as they draw them, read back by pixel."""
import os
import re

from harness import DEFAULT_TIMEOUT, E2ETestCase, binary
from support import bytes_waiting, command_line, terminal, tree, wait, write_script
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
# A VTE terminal that needs no session bus, and kitty on Mesa's software GL;
# kitty takes the command without -e.
LXTERMINAL = ["lxterminal", "-t", "{title}", "--geometry=80x25"]
KITTY = ["kitty", "--config", "NONE", "-T", "{title}", "-o", "remember_window_size=no",
         "-o", "initial_window_width=80c",
         "-o", "initial_window_height=25c"]
# PuTTY's own terminal, with its defaults (TERM=xterm, keypad-transmit
# arrows), on a local command rather than an SSH link.
PTERM = ["pterm", "-title", "{title}", "-geometry", "80x25"]
# argv, name, how the emulator takes the command to run, whether the
# program's overwrite cursor there is a blinking block rather than an
# underline (where an underline would take the theme's colour), and whether
# the program sets cursor shapes there at all: only where the terminal's own
# style can be given back (it reports it, or terminfo's Se says it).
PROMPT_EMULATORS = [(XTERM, "xterm", ("-e",), False, True), (ST, "st", ("-e",), False, True),
                    (MLTERM, "mlterm", ("-e",), True, True), (URXVT, "urxvt", ("-e",), False, False),
                    (LXTERMINAL, "lxterminal", ("-e",), False, True), (KITTY, "kitty", (), False, True)]
# The cursor shapes the program asks for: a steady block in insert mode;
# in overwrite mode an underline, or a blinking block.
BLOCK_SHAPE = "\x1b[2 q"
OVERWRITE_SHAPES = ("\x1b[4 q", "\x1b[1 q")
# Longer than a blinking cursor stays lit (half a second is common).
BLINK_PERIOD = 1.5
LIGHT_THEME = ["-bg", "white", "-fg", "black"]
# Debian's xterm as it comes: TERM=xterm, whose terminfo gives 8 colours.
PLAIN_XTERM = ["xterm", "-T", "{title}", "-geometry", "80x25+0+0", "-tn", "xterm"]
# A window a row short, that may be asked to grow.
XTERM_80X24 = ["xterm", "-T", "{title}", "-geometry", "80x24+0+0", "-tn", "xterm",
               "-xrm", "XTerm*allowWindowOps: true"]


class EmulatorTest(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        require("xterm", "st", "mlterm", "urxvt", "lxterminal", "kitty", "pterm")
        cls.display = XDisplay()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def emulator(self, argv, title, env=None, run=("-e",)):
        command = binary("vorskutil")
        e = Emulator(self.display, argv, title, command, env, run)
        self.addCleanup(e.close)
        return e

    def game_with_stand_in(self):
        """A game directory with the add-on's files and an Igm on PATH that
        logs where it ran: (game, log, environment)."""
        root = self.scratch_dir()
        game = os.path.join(root, "lord2")
        os.makedirs(game)
        for name in ("VORSKL.IGM", "vorskl.ref", "LORD2.EXE"):
            open(os.path.join(game, name), "w").close()
        log = os.path.join(root, "commands.log")
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        igm = os.path.join(bin_dir, "Igm")
        write_script(igm, STAND_IN.format(log=log))
        return game, log, {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}

    def finish_uninstall(self, e, game, log, after):
        """Checks that Igm ran in the game directory, then leaves."""
        done = e.wait_output("Complete...", after)
        ran = []
        if os.path.exists(log):
            with open(log) as f:
                ran = f.read().splitlines()
        self.assertEqual(ran, [f"Igm Vorskl @ {game}"], "the uninstall runs in the typed directory")
        self.assertEqual(sorted(os.listdir(game)), ["LORD2.EXE"])
        e.key("Return")
        e.wait_output("Option Screen", done)
        e.type("q")
        self.assertEqual(e.wait_exit(), 0)

    def check_banner(self, e, colours):
        """Finds row 1's 77 red cells by their background and checks the
        letters on them."""
        e.wait_output("Option Screen")

        def banner(picture):
            """(background, its box, the colours inside) of the first
            background found, or None."""
            for background in colours["background"]:
                found = picture.box_of(background)
                if found:
                    return background, found, picture.colours(*found)
            return None

        def letters(inside):
            return [c for c in colours["letters"] if inside[c] > 20]

        def top_row(picture):
            return picture.colours(0, 0, picture.width, picture.height // ROWS).most_common(4)

        # Drawn a moment after it was written: the letters on the
        # background, which a blank or half-drawn window lacks.
        picture = e.wait_picture(lambda p: banner(p) is not None and letters(banner(p)[2]),
                                 f"letters in one of {colours['letters']} on one of "
                                 f"{colours['background']}", lambda p: f"a top row of {top_row(p)}")
        background, (left, top, right, bottom), inside = banner(picture)
        self.assertAlmostEqual(bottom - top, picture.height / ROWS, delta=picture.height / ROWS / 3,
                               msg="the background fills one row")
        self.assertEqual(inside.most_common(1)[0][0], background)
        self.assertGreater(contrast(letters(inside)[0], background), 2.0)

    def test_editing_keys_in_st_reach_the_prompt(self):
        game, log, env = self.game_with_stand_in()
        root = os.path.dirname(game)
        e = self.emulator(ST, "st", env)
        opened = e.wait_output("Option Screen")
        e.type("b")
        prompt = e.wait_output("->", e.wait_output("Directory?", opened))
        # "lrdx2": Left Left Delete takes the x, Left Left Insert o mends "lord2".
        # Without Delete the x stays; without Insert the o overwrites the r.
        e.type(os.path.join(root, "lrdx2"))
        e.key("Left", "Left", "Delete", "Left", "Left", "Insert")
        e.type("o")
        e.key("Return")
        self.finish_uninstall(e, game, log, prompt)

    def test_banner_colours_without_true_colour_in_xterm(self):
        self.check_banner(self.emulator(XTERM, "xterm"), CUBE_BANNER)

    def test_banner_colours_with_true_colour_in_mlterm(self):
        self.check_banner(self.emulator(MLTERM, "mlterm", {"COLORTERM": "truecolor"}), TRUE_BANNER)

    def banner_geometry(self, e):
        """The cell grid, from row 1's 77 banner cells in whatever red they
        come (an emulator's menu bar may stand above them): (left, top,
        cell width, cell height)."""
        # An emulator can take long to start on a busy machine (kitty on
        # software GL above all).
        e.wait_output("Option Screen", timeout=3 * DEFAULT_TIMEOUT)

        def banner(picture):
            """The box of the most common red, when it spans a row of 77
            cells (a cell is at most as wide as it is high), or None."""
            reds = [(n, c) for c, n in picture.colours(0, 0, picture.width, picture.height).items()
                    if c[0] > 120 and c[1] < 60 and c[2] < 60]
            if not reds:
                return None
            left, top, right, bottom = picture.box_of(max(reds)[1])
            return (left, top, right, bottom) if right - left > BANNER_COLUMNS * (bottom - top) / 3 else None

        def reds(picture):
            return [(c, n) for c, n in picture.colours(0, 0, picture.width, picture.height).most_common()
                    if c[0] > 120 and c[1] < 60 and c[2] < 60][:3]

        picture = e.wait_picture(lambda p: banner(p) is not None, "the banner across row 1",
                                 lambda p: f"these reds: {reds(p)}", timeout=2 * DEFAULT_TIMEOUT)
        left, top, right, bottom = banner(picture)
        return left, top, (right - left) / BANNER_COLUMNS, bottom - top

    @staticmethod
    def cell(picture, geometry, row, column):
        """The colours of one cell, its bottom line (where underline cursors
        go) included."""
        left, top, width, height = geometry
        x = left + (column - 1) * width
        y = top + (row - 1) * height
        return picture.colours(round(x), round(y), round(x + width), round(y + height))

    def test_rows_below_the_closing_banner_take_a_light_theme_back(self):
        """The program paints its cells black; once it has ended, the blank
        rows below the closing banner show the theme's white again."""
        e = self.emulator(XTERM + LIGHT_THEME, "xterm-light-end")
        geometry = self.banner_geometry(e)
        e.type("q")
        self.assertEqual(e.wait_exit(), 0)

        def bottom(picture):
            return self.cell(picture, geometry, ROWS, 40)

        e.wait_picture(lambda p: set(bottom(p)) == {WHITE}, "row 25 in the theme's white",
                       lambda p: bottom(p).most_common(3))

    def test_cursor_shows_on_black_cells_with_a_light_theme(self):
        # The cursor takes the theme's black foreground unless the program
        # sets its colour; xterm keeps it visible by itself, rxvt-unicode not.
        for argv, name in ((XTERM, "xterm-light"), (URXVT, "urxvt-light")):
            with self.subTest(name):
                self.check_cursor(self.emulator(argv + LIGHT_THEME, name))

    def check_cursor(self, e):
        geometry = self.banner_geometry(e)
        e.type("b")
        e.wait_output("->", e.wait_output("Directory?"))

        def cell(picture, row, column):
            return self.cell(picture, geometry, row, column)

        # The option screen's row 2 is not empty at column 6; an emulator
        # may show the cursor before it has drawn the rest of the frame:
        # wait for both.
        e.wait_picture(lambda p: lit(cell(p, 2, 3)) > 3 and set(cell(p, 2, 6)) == {BLACK},
                                 "the cursor at row 2, column 3 and a black cell at column 6",
                                 lambda p: f"{cell(p, 2, 3).most_common(3)} at column 3, "
                                           f"{cell(p, 2, 6).most_common(3)} at column 6")
        e.close()

    def test_banner_colours_in_plain_xterm_once_it_has_answered(self):
        # terminfo says 8 colours; xterm answers that it takes 256.
        self.check_banner(self.emulator(PLAIN_XTERM, "xterm-plain"), CUBE_BANNER)

    def window_height(self, e):
        geometry = dict(line.split("=", 1) for line in
                        self.display.xdotool("getwindowgeometry", "--shell", e.window).split())
        return int(geometry["HEIGHT"])

    def test_window_opened_at_80x24_grows_and_gets_its_size_back_in_xterm(self):
        e = self.emulator(XTERM_80X24, "xterm-80x24")
        # The option screen is drawn only once the window holds 80x25.
        e.wait_output("Option Screen")
        grown = self.window_height(e)
        e.type("q")
        self.assertEqual(e.wait_exit(), 0)
        shrunk = wait(lambda: self.window_height(e), lambda height: height != grown, "the window to shrink",
                      every=0.05)
        row = grown / ROWS
        self.assertAlmostEqual(grown - shrunk, row, delta=row / 4, msg="one row shorter again")

    def test_cursor_over_a_character_and_ctrl_arrows_at_a_prompt(self):
        """In each emulator, at the directory prompt: the cursor shows on the
        black screen in overwrite and insert mode, the character under it
        stays readable, a plain Left moves one character and Ctrl+Left one
        word."""
        for argv, name, run, overwrite_is_a_block, sets_shapes in PROMPT_EMULATORS:
            with self.subTest(name):
                game, log, env = self.game_with_stand_in()
                self.check_prompt(self.emulator(argv, name, env, run), game, log, overwrite_is_a_block,
                                  sets_shapes)

    def test_prompt_in_pterm(self):
        """PuTTY's terminal with its defaults: Ctrl+Left arrives as the
        normal-mode arrow and moves by words."""
        game, log, env = self.game_with_stand_in()
        self.check_prompt(self.emulator(PTERM, "pterm", env), game, log, False, True)

    def test_pterm_at_80x24_survives_a_resize_after_the_program(self):
        """PuTTY's terminal aborts on the first resize after a program asked
        it to grow; it is never asked. Its default 80x24 shows the notice,
        which Q leaves; then the window is resized by hand."""
        argv = [a.replace("80x25", "80x24") for a in PTERM]
        e = self.emulator(argv, "pterm-80x24")
        e.wait_output("Esc, Q or Ctrl+C quits.", e.wait_output("Needs 80 columns by 25 rows",
                                                               timeout=3 * DEFAULT_TIMEOUT))
        e.type("q")
        self.assertEqual(e.wait_exit(), 0)
        self.assertNotIn("\x1b[8;", e.output(), "never asked to resize")
        # The wrapper's last command holds the terminal: lines typed now wait
        # there unread, which shows that every event before them was handled.
        holder = wait(lambda: [pid for pid, _ in tree(e.process.pid) if command_line(pid) == [b"sleep", b"100000"]],
                      what="the wrapper's last command")[0]
        pty = os.open(terminal(holder), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, pty)

        def unread():
            self.assertIsNone(e.process.poll(), "pterm ended after the resize")
            return bytes_waiting(pty)
        before = self.window_height(e)
        self.display.xdotool("windowsize", e.window, "700", str(before + 120))
        wait(lambda: self.window_height(e), lambda now: now != before, "the window to be resized", every=0.05)
        for typed in (1, 2):
            e.key("Return")
            wait(unread, lambda count: count == typed, f"pterm to take line {typed} after the resize")

    def check_prompt(self, e, game, log, overwrite_is_a_block, sets_shapes):
        geometry = self.banner_geometry(e)
        e.type("b")
        prompt = e.wait_output("->", e.wait_output("Directory?"))
        typed = game + " word"
        e.type(typed)

        def cell(picture, index):
            """The cell of the typed text's character `index`, after "->"
            on row 2."""
            offset = 2 + index
            return self.cell(picture, geometry, 2 + offset // 80, offset % 80 + 1)

        def press(key, shapes):
            """Presses a key and waits until the program has written the
            cursor's new shape, or, where it sets none, anything."""
            before = len(e.output())
            e.key(key)
            e.wait_output(shapes if sets_shapes else "\x1b[", before)

        def wait(condition, what, *indices, held=0.0):
            return e.wait_picture(condition, what, lambda p: "; ".join(
                f"cell {i}: {cell(p, i).most_common(3)}" for i in indices), held=held)

        def block(index):
            """The insert cursor at the cell: a block lights more than half
            of it, which an underline never does; a blinking block, the
            overwrite cursor here or there, is told apart by its staying lit."""
            return wait(lambda p: lit(cell(p, index)) > sum(cell(p, index).values()) / 2,
                        f"the insert cursor's block at cell {index}", index,
                        held=BLINK_PERIOD if overwrite_is_a_block else 0.0)

        last, end = len(typed) - 1, len(typed)
        # Overwrite mode at the end of the line: an empty cell with the
        # cursor, which reaches it once the whole text is in.
        plain = wait(lambda p: lit(cell(p, end)) > 3 and lit(cell(p, last)) > 3,
                     "the overwrite cursor after the typed text", last, end)
        # Insert mode: the empty block.
        press("Insert", BLOCK_SHAPE)
        blocked = block(end)
        block_colour = cell(blocked, end).most_common(1)[0][0]
        self.assertGreater(contrast(block_colour, BLACK), 1.5, f"the insert cursor {block_colour} "
                           "shows on the black screen")
        # Left moves one character, onto the d, and ends insert mode.
        press("Left", OVERWRITE_SHAPES)
        over = wait(lambda p: apart(cell(p, last), cell(plain, last)) and lit(cell(p, end)) == 0,
                    "the overwrite cursor over the d, and the end of the line empty", last, end)
        self.assertTrue(apart(cell(over, last), cell(plain, end)), "the d shows under the cursor")
        press("Insert", BLOCK_SHAPE)
        under = block(last)
        inside = cell(under, last)
        self.assertTrue(apart(inside, cell(blocked, end)), "the d shows under the insert cursor")
        if not overwrite_is_a_block and sets_shapes:  # else by the blink alone, or not at all
            self.assertTrue(apart(inside, cell(over, last)), "insert and overwrite mode look apart")
        readable = sum(n for colour, n in inside.items() if contrast(colour, block_colour) >= 2.0)
        self.assertGreater(readable, 5, f"the d stands out from the insert cursor {block_colour}: "
                           f"{inside.most_common(4)}")
        # Ctrl+Left goes to the start of "word"; Ctrl+E erases it, and the
        # trailing space goes with the answer's reading.
        e.key("ctrl+Left", "ctrl+e", "Return")
        self.finish_uninstall(e, game, log, prompt)
        if not sets_shapes:
            self.assertEqual(re.findall(r"\x1b\[[0-9]* q", e.output()), [],
                             "no shape that could not be given back")
        e.close()


def lit(colours):
    """Pixels that are not black."""
    return sum(n for colour, n in colours.items() if colour != BLACK)


def apart(a, b, pixels=4):
    """Whether two cells' colour counts differ by more than a few pixels."""
    return sum(abs(a[c] - b[c]) for c in set(a) | set(b)) // 2 > pixels
