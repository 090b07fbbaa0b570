"""vorskutil's arguments: --help and --version answer on standard output,
anything else is refused on standard error; none of them touches the
terminal."""
import shlex
import subprocess

from harness import E2ETestCase, binary

REFUSAL = "vorskutil: unknown argument {} (try 'vorskutil --help')\n"
NO_TERMINAL = "vorskutil: no terminal: standard output is not one and /dev/tty cannot be opened\n"


def run(*arguments):
    # A new session has no controlling terminal: an answer that needed one
    # would fail here.
    return subprocess.run([binary("vorskutil"), *arguments], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=10, start_new_session=True)


class CommandLineTest(E2ETestCase):
    def test_answers_and_refusals(self):
        cases = [
            (["--version"], 0, "vorskutil 1.50\n(C)opyright 1998 ZaRGoTHiK Softwarez Inc.\n", ""),
            (["--bogus"], 2, "", REFUSAL.format("'--bogus'")),
            (["-h"], 2, "", REFUSAL.format("'-h'")),
            (["--help", "now"], 2, "", REFUSAL.format("'now'")),
        ]
        for arguments, status, out, err in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (status, out, err))

    def test_help_is_a_short_usage_text(self):
        result = run("--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], "Usage: vorskutil [--uninstall DIR | --reset-quest DIR | --reindex]")
        self.assertLess(len(lines), 24)
        for option in ("--help", "/?", "--version", "--uninstall", "--reset-quest", "--reindex"):
            self.assertIn(option, result.stdout)

    def test_without_a_terminal_it_says_so_and_runs_nothing(self):
        # As over ssh without -t: keys from a pipe, output to a pipe, no
        # controlling terminal; and with keys from /dev/null.
        for keys in (subprocess.PIPE, subprocess.DEVNULL):
            with self.subTest(keys=keys):
                result = subprocess.run([binary("vorskutil")], stdin=keys, input=None, capture_output=True,
                                        text=True, timeout=10, start_new_session=True)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr, NO_TERMINAL)

    def test_a_refusal_leaves_the_screen_and_the_modes_alone(self):
        s = self.session("echo before; " + shlex.quote(binary("vorskutil")) + " --bogus")
        self.assertEqual(s.wait_exit(), 2)
        rows = [line.rstrip() for line in s.lines() if line.strip()]
        self.assertEqual(rows, ["before", REFUSAL.format("'--bogus'").rstrip(), "PROMPT$"])
        self.assertTrue(s.stty_unchanged())
