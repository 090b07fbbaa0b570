"""The game's DOS tools as the runtimes of their day write them (nasm tools
from tests/dos, each doing what the Pascal CRT unit, C's conio or a tool's
own assembler does): every way of reading keys gets the keys typed, every
text screen they make shows as they made it, a graphics mode says so, a
tool that takes Ctrl+C itself gets it, and the keys a tool left unread go
back to the program's next prompt."""
import os
import re
import shlex

from harness import binary, cell_styles
from support import pid_in, wait, write_script
from test_dos_programs import DOS_TIMEOUT, DosTestCase, emulators_started_in
from test_dos_screen import VGA, nearest

CURSOR_STYLE = re.compile(rb"\x1b\[[0-9]* q")


class DosToolTest(DosTestCase):
    def run_tool(self, program, tail="", height=25):
        """vorskcmd alone, running `program` as TOOL.COM with `tail`."""
        game = self.game_with(program, "TOOL.COM")
        command = f"{shlex.quote(binary('vorskcmd'))} /C tool{tail}"
        return self.session(command, cwd=game, env=self.path_env(), height=height), game

    def test_a_cursor_parked_below_the_screen_hides_it_and_nothing_else(self):
        s, _ = self.run_tool("hidden_cursor.com")
        s.wait_row(13, "Hidden cursor: go on (Y/N)?", DOS_TIMEOUT)
        wait(lambda: s.cursor()[2], lambda shown: not shown, "the cursor to be hidden")
        s.type("y")
        s.wait_row(14, "answer y", DOS_TIMEOUT)
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertNothingLeft()

    def test_reindex_with_a_tool_that_hides_its_cursor_gets_its_answer(self):
        game = self.game_with("hidden_cursor.com", "INDEXALL.COM")
        s = self.session(cwd=game, env=self.path_env())
        self.wait_option_screen(s)
        s.type("c")
        s.wait_row(13, "Hidden cursor: go on (Y/N)?", DOS_TIMEOUT)
        mark = s.mark()
        s.type("y")
        self.wait_option_screen(s, DOS_TIMEOUT, since=mark)
        self.assertNothingLeft()

    def test_every_way_of_reading_keys_gets_them(self):
        # (tool, its tail, what it says once it reads keys, key typed, what it shows)
        cases = [
            ("kbhit_getch.com", "", "kbhit: press a key", "q", "kbhit got q"),
            ("direct_poll.com", "", "direct: press a key", "w", "direct got w"),
            # Its own INT 09h handler sees Shift and A go down and up.
            ("own_keyboard.com", "", "own keyboard: press a key", "A", "port 2A 1E 9E AA"),
            ("own_keyboard.com", " chain", "own keyboard: press a key", "B", "port 2A key B"),
        ]
        for program, tail, ready, key, shown in cases:
            with self.subTest(program=program, tail=tail):
                s, _ = self.run_tool(program, tail)
                s.wait_for(ready, DOS_TIMEOUT)
                s.type(key)
                s.wait_for(shown, DOS_TIMEOUT)
                self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
                s.close()
                self.assertNothingLeft()

    def test_an_emulator_the_keyboard_library_cannot_apply_to_still_gets_the_keys(self):
        # A wrapper script: no bytes of a dosbox to preload into, so the keys
        # go into the BIOS buffer through the helper.
        wrapper = os.path.join(self.root, "emulator", "dosbox")
        os.makedirs(os.path.dirname(wrapper))
        write_script(wrapper, '#!/bin/sh\nexec dosbox "$@"\n')
        game = self.game_with("break_taker.com", "TOOL.COM")
        env = dict(self.path_env(), VORSK_DOSBOX=wrapper)
        s = self.session(f"{shlex.quote(binary('vorskcmd'))} /C tool", cwd=game, env=env)
        s.wait_for("Working; Ctrl+C stops", DOS_TIMEOUT)
        s.send("C-c")
        s.wait_for("Stopped; WORK.TMP removed", DOS_TIMEOUT)
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 3)
        self.assertNothingLeft()

    # What a terminal sends for a key, and the codes the BIOS gives the tool
    # for it (scan code, character code), or None for a key a PC keyboard
    # cannot type.
    BIOS_KEYS = [
        ("F1", b"\x1bOP", "3B00"), ("F2", b"\x1bOQ", "3C00"), ("F5", b"\x1b[15~", "3F00"),
        ("F10", b"\x1b[21~", "4400"), ("F12", b"\x1b[24~", "8600"),
        ("Shift+F1", b"\x1b[1;2P", "5400"), ("Ctrl+F1", b"\x1b[1;5P", "5E00"),
        ("Alt+F1", b"\x1b[1;3P", "6800"), ("Ctrl+Left", b"\x1b[1;5D", "7300"),
        ("Ctrl+Right", b"\x1b[1;5C", "7400"), ("Alt+X", b"\x1bx", "2D00"),
        ("Alt+1", b"\x1b1", "7800"), ("Shift+Tab", b"\x1b[Z", "0F00"),
        ("a note, the picture of 13", "\u266a".encode(), None), ("Enter", b"\r", "1C0D"),
        ("Esc", b"\x1b", "011B"), ("a", b"a", "1E61"),
    ]

    def type_key_codes(self, s, keys):
        """Types each of `keys` (name, bytes, code) at key_codes.com, the
        next once the tool has shown the code of the one before."""
        s.wait_for("key codes: type keys, q ends", DOS_TIMEOUT)
        codes = []
        for name, typed, code in keys:
            s.send_bytes(typed)
            if code is None:
                continue
            codes.append(code)
            s.wait_for(lambda lines: [l.strip() for l in lines if re.fullmatch(r"[0-9A-F]{4}", l.strip())] == codes,
                       DOS_TIMEOUT, what=f"the code of {name} after {codes[:-1]}")
        s.type("q")

    def assertKeysWritten(self, folder, keys):
        with open(os.path.join(folder, "KEYS.TXT")) as f:
            self.assertEqual(f.read().split(), [code for _, _, code in keys if code])

    def test_keys_reach_the_tool_as_the_pc_keyboard_gives_them(self):
        s, game = self.run_tool("key_codes.com")
        self.type_key_codes(s, self.BIOS_KEYS)
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertKeysWritten(game, self.BIOS_KEYS)
        self.assertNothingLeft()

    # Keys that only the terminal's terminfo names, by terminal: under the
    # program, the tool reads them as the program itself does.
    TERMINAL_KEYS = {
        "rxvt-unicode-256color": [("Ctrl+Home", b"\x1b[7^", "7700"), ("Ctrl+PgUp", b"\x1b[5^", "8400")],
        # In keypad mode its arrows send ESC O, and the ESC [ forms are Ctrl's.
        "putty": [("Ctrl+Left", b"\x1b[D", "7300"), ("Ctrl+Right", b"\x1b[C", "7400")],
    }

    def test_keys_only_the_terminals_terminfo_names_reach_a_tool_under_reindex(self):
        for term, keys in self.TERMINAL_KEYS.items():
            with self.subTest(term=term):
                game = self.game_with("key_codes.com", "INDEXALL.COM")
                s = self.session(cwd=game, env=self.path_env(), term=term)
                self.wait_option_screen(s)
                s.type("c")
                mark = s.mark()
                self.type_key_codes(s, keys)
                self.wait_option_screen(s, DOS_TIMEOUT, since=mark)
                self.assertKeysWritten(game, keys)
                s.close()
                self.assertNothingLeft()

    def test_a_graphics_mode_is_named_and_keys_still_reach_the_tool(self):
        s, _ = self.run_tool("graphics_mode.com")
        s.wait_row(1, "The tool is drawing graphics (video mode 13h), which cannot be shown here.",
                   DOS_TIMEOUT)
        s.type("g")
        s.wait_for("text again, got g", DOS_TIMEOUT)
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertNothingLeft()

    def test_pages_modes_and_sizes_show_as_the_tool_made_them(self):
        # (tool, terminal rows, rows that show it while it waits for a key,
        # and a row that shows the key it got, 1-based)
        cases = [
            # 50 lines on 25 rows: the 25 around the cursor on row 46.
            ("tall_screen.com", 25, {16: "Row 41 of 50"}, (17, "got k")),
            # On a terminal that has the rows, all 50.
            ("tall_screen.com", 50, {41: "Row 41 of 50"}, (42, "got k")),
            ("page_one.com", 25, {4: "Drawn on page 1"}, None),
            ("forty_columns.com", 25, {1: "Left" + " " * 31 + "Right", 2: "Second row"}, None),
        ]
        for program, height, rows, got in cases:
            with self.subTest(program=program, height=height):
                s, _ = self.run_tool(program, height=height)
                s.wait_for(lambda lines: all(lines[row - 1].rstrip() == text for row, text in rows.items()),
                           DOS_TIMEOUT, what=f"rows {rows}")
                s.type("k")
                if got:
                    s.wait_row(*got, DOS_TIMEOUT)
                    s.type("k")
                self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
                s.close()
                self.assertNothingLeft()

    def test_bright_backgrounds_and_hiding_are_mirrored_and_alone_no_cursor_shape(self):
        # Alone, the terminal's own shape could not be given back after a
        # block: none is ever set.
        s, _ = self.run_tool("cursor_look.com")
        mark = s.mark()
        s.wait_for(lambda lines: lines[5].startswith("BG"), DOS_TIMEOUT, what="the cells on row 6")
        wait(lambda: s.cursor()[2], lambda shown: not shown, "the cursor to be hidden")
        cell = cell_styles(s.coloured_lines()[5])[0]
        self.assertEqual(cell[0], "B")
        # Black on bright white (the terminal's bright background, or its
        # nearest in the palette), not blinking: blinking is off.
        self.assertIn(cell[1]["bg"], (107, ("256", nearest(VGA[15]))))
        self.assertFalse(cell[1]["blink"])
        s.type("x")
        wait(lambda: s.cursor()[2], lambda shown: shown, "the block cursor to show")
        s.type("x")
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 0)
        self.assertEqual(CURSOR_STYLE.findall(s.output(mark)), [])
        self.assertNothingLeft()

    def test_a_tool_that_takes_ctrl_c_cleans_up_as_on_the_pc(self):
        # Read without echo (AH=08h), and with it (AH=01h): DOS shows ^C for
        # the key, never the key's own glyph.
        for tail in ["", " echo"]:
            with self.subTest(tail=tail):
                s, game = self.run_tool("break_taker.com", tail)
                s.wait_for("Working; Ctrl+C stops", DOS_TIMEOUT)
                self.assertTrue(os.path.exists(os.path.join(game, "WORK.TMP")))
                s.send("C-c")
                s.wait_for("Stopped; WORK.TMP removed", DOS_TIMEOUT)
                self.assertEqual(s.lines()[1].rstrip(), "^C")
                self.assertEqual(s.wait_exit(DOS_TIMEOUT), 3)
                self.assertFalse(os.path.exists(os.path.join(game, "WORK.TMP")))
                s.close()
        self.assertNothingLeft()

    def test_ctrl_c_in_a_line_dos_reads_breaks_it_off(self):
        s, _ = self.run_tool("line_break.com")
        s.wait_for("Type a line:", DOS_TIMEOUT)
        s.type("ab")
        s.wait_for(lambda lines: lines[1].startswith("ab"), DOS_TIMEOUT, what="the line as typed")
        s.send("C-c")
        s.wait_for("Line broken off", DOS_TIMEOUT)
        self.assertEqual(s.wait_exit(DOS_TIMEOUT), 4)
        self.assertNothingLeft()

    def test_uninstall_gives_the_tool_its_ctrl_c_and_goes_on(self):
        s, scratch = self.uninstall_with_dos_igm("break_taker.com")
        work = os.path.join(scratch.game, "WORK.TMP")
        wait(lambda: os.path.exists(work), what="Igm to make WORK.TMP", timeout=DOS_TIMEOUT)
        s.send("C-c")
        s.wait_for(lambda lines: "Complete..." in "".join(lines), DOS_TIMEOUT, what="Complete...")
        self.assertFalse(os.path.exists(work), "Igm did not get its Ctrl+C")
        self.assertNothingLeft()

    def test_three_ctrl_c_in_a_row_end_a_tool_that_reads_them_as_keys(self):
        game = self.game_with("key_counter.com", "INDEXALL.COM")
        s = self.session(cwd=game, env=self.path_env())
        self.wait_option_screen(s)
        s.type("c")
        s.wait_for(lambda lines: emulators_started_in(self.temporary), DOS_TIMEOUT, what="the emulator")
        s.type("z")
        s.wait_for(lambda lines: lines[0].startswith("z"), DOS_TIMEOUT, what="the tool's first key")
        s.send("C-c")
        # Ctrl+C is a key like any other to it: a heart, code 3.
        s.wait_for(lambda lines: lines[0].startswith("\u2665"), DOS_TIMEOUT, what="Ctrl+C read as a key")
        mark = s.mark()
        s.send("C-c")
        s.send("C-c")
        self.wait_option_screen(s, DOS_TIMEOUT, since=mark)
        self.assertNothingLeft()

    def test_keys_the_tool_left_unread_come_back_at_complete(self):
        s, _ = self.uninstall_with_dos_igm("key_waiter.com")
        s.wait_for(lambda lines: emulators_started_in(self.temporary), DOS_TIMEOUT, what="the emulator")
        # One key for Igm, the rest typed ahead for the prompt after it.
        s.type("xabc")
        s.wait_for(lambda lines: lines[4].rstrip() == "Complete...abc", DOS_TIMEOUT,
                   what="the unread keys at the prompt")
        self.assertNothingLeft()

    def test_keys_typed_after_the_tool_ended_come_after_those_it_left(self):
        # dosbox behind a wrapper that, once the tool has ended, holds the
        # interpreter until the test lets it go: keys typed meanwhile were
        # typed after the tool's unread ones, and go back behind them.
        ended = os.path.join(self.root, "ended")
        go = os.path.join(self.root, "go")
        wrapper = os.path.join(self.root, "emulator", "dosbox")
        os.makedirs(os.path.dirname(wrapper))
        write_script(wrapper, f'#!/bin/sh\ndosbox "$@"\necho $PPID > {ended}\n'
                              f'i=0; while [ ! -e {go} ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n')
        s, _ = self.uninstall_with_dos_igm("key_waiter.com", emulator=wrapper)
        s.wait_for(lambda lines: emulators_started_in(self.temporary), DOS_TIMEOUT, what="the emulator")
        s.type("xab")  # x for Igm, a and b left in its keyboard buffer
        wait(lambda: pid_in(ended), what="the tool to end", timeout=DOS_TIMEOUT)
        s.type("cd")
        open(go, "w").close()
        lines = s.wait_for(lambda lines: lines[4].rstrip() == "Complete...abcd", DOS_TIMEOUT,
                           what="the keys at the prompt in the order typed")
        self.assertEqual([line for line in lines if "abcd" in line or "cdab" in line], [lines[4]],
                         "shown more than once")
        self.assertNothingLeft()

    def test_keys_a_tool_of_a_batch_left_unread_go_to_the_next_tool_first(self):
        # A DOS batch runs its tools in one emulator, so the keys stay in
        # its keyboard buffer between them, as on the PC: FIRST waits for
        # all five there and reads x; SECOND reads a and q and writes the
        # code of a; b and c are left for whoever reads next.
        tools = {"FIRST.COM": "typed_ahead.com", "SECOND.COM": "key_codes.com"}
        batch = ["@ECHO OFF", "FIRST", "SECOND"]

        def alone():
            # vorskcmd puts them back into its terminal when it ends, for
            # the shell's read: the Enter typed after them ends its line.
            setting = "/proc/sys/dev/tty/legacy_tiocsti"  # absent where it is always allowed
            if os.path.exists(setting):
                with open(setting) as f:
                    if f.read().strip() == "0":
                        self.skipTest("this kernel refuses TIOCSTI")
            game = self.game_with(tools["FIRST.COM"], "FIRST.COM")
            self.install(tools["SECOND.COM"], game, "SECOND.COM")
            self.write_batch(game, "BOTH.BAT", batch)
            shell = f"{shlex.quote(binary('vorskcmd'))} /C both; IFS= read -r rest; echo \"rest=$rest\""
            s = self.session(shell, cwd=game, env=self.path_env())
            return s, game, "\r", lambda lines: "rest=bc" in [line.rstrip() for line in lines]

        def under_b():
            s, scratch = self.uninstall_with_dos_igm(None, batch=batch, **tools)
            return s, scratch.game, "", lambda lines: lines[4].rstrip() == "Complete...bc"

        for start in (alone, under_b):
            with self.subTest(start.__name__):
                s, folder, enter, shown = start()
                s.wait_for(lambda lines: emulators_started_in(self.temporary), DOS_TIMEOUT,
                           what="the emulator")
                s.type("xaqbc" + enter)
                lines = s.wait_for(shown, DOS_TIMEOUT, what="b and c for the next reader")
                with open(os.path.join(folder, "KEYS.TXT"), "rb") as f:
                    self.assertEqual(f.read(), b"1E61\r\n", "SECOND did not read a first")
                self.assertFalse(any("aq" in line for line in lines), "FIRST's keys were shown")
                s.close()
                self.assertNothingLeft()
