"""vorskutil.exe's arguments are those of the POSIX build: --help, /? and
--version answer and exit 0, anything else is refused with status 2, and
none of them starts the full screen."""
import os
import subprocess
import zipfile

from harness import BUILD_DIR
from wine_harness import EXE, START_TIMEOUT, WineTestCase, wine_command

REFUSAL = "vorskutil: unknown argument {} (try 'vorskutil --help')"
VERSION = ["vorskutil 1.50", "(C)opyright 1998 ZaRGoTHiK Softwarez Inc."]


def run(*arguments):
    result = subprocess.run(["wine", EXE, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=START_TIMEOUT)
    # A Windows program's lines end in CR LF.
    return result.returncode, result.stdout.decode().splitlines(), result.stderr.decode().splitlines()


class WindowsArgumentsTest(WineTestCase):
    def test_answers_and_refusals(self):
        status, out, err = run("--help")
        self.assertEqual((status, err), (0, []))
        self.assertTrue(out[0].startswith("Usage: vorskutil ["), out)
        self.assertEqual(run("/?"), (0, out, []))
        cases = [
            (["--version"], 0, VERSION, []),
            (["bogus-arg"], 2, [], [REFUSAL.format("'bogus-arg'")]),
            (["--help", "now"], 2, [], [REFUSAL.format("'now'")]),
        ]
        for arguments, status, out, err in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(run(*arguments), (status, out, err))

    def test_on_the_console_an_answer_is_printed_and_nothing_drawn(self):
        s = self.session(wine_command() + " --version")
        self.assertEqual(s.wait_exit(START_TIMEOUT), 0)
        rows = [line.rstrip() for line in s.lines() if line.strip()]
        self.assertEqual(rows[:2], VERSION)
        self.assertNotIn("Option Screen", s.text())


class ReleaseZipTest(WineTestCase):
    def test_holds_the_program_and_a_readme_for_windows(self):
        with zipfile.ZipFile(os.path.join(BUILD_DIR, "vorskutil-1.50-win64.zip")) as archive:
            self.assertEqual(sorted(archive.namelist()), ["vorskutil-1.50/NOTICE.txt", "vorskutil-1.50/README.txt",
                                                          "vorskutil-1.50/vorskutil.exe"])
            readme = archive.read("vorskutil-1.50/README.txt").decode()
        self.assertTrue(readme.startswith("vorskutil 1.50 for Windows\r\n"), readme[:60])
        self.assertNotIn("\n", readme.replace("\r\n", ""), "Windows line ends only")
        for said in ("--uninstall DIR", "COMSPEC", "C:\\LORD2", "DOS programs"):
            self.assertIn(said, readme)
        self.assertNotIn("apt", readme, "nothing of the Linux build's install")
