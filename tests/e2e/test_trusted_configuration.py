"""What the program reads as configuration from places the environment
names: only what no other local account can change. The account is made
for the test and removed afterwards, whatever happens."""
import os
import shutil
import subprocess
import tempfile

from harness import E2ETestCase, vorskutil_command
from support import write_script
from test_hostile_accounts import make_account

# The pane's terminal; its description is copied with a keypad string that
# sets the pane's title instead, so that reading it shows on the title.
TERM = "tmux-256color"
PLANTED_TITLE = "RTPLANTED"


class TerminalDescriptionTest(E2ETestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("making a second local account needs root")
        for tool in ("useradd", "userdel", "infocmp", "tic"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} is not installed")
        self.name, self.uid, self.gid = make_account(self, "trustcmd")
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-terminfo-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)

    def description(self, folder, owner):
        """A compiled description of TERM in `folder`, all of it owned by `owner`."""
        source = subprocess.run(["infocmp", "-x", TERM], check=True, capture_output=True,
                                text=True).stdout
        planted = os.path.join(self.root, "planted.src")
        with open(planted, "w") as f:
            f.write(",".join(f" smkx=\\E]2;{PLANTED_TITLE}\\007" if field.strip().startswith("smkx=")
                             else field for field in source.split(",")))
        subprocess.run(["tic", "-x", "-o", folder, planted], check=True, capture_output=True)
        for top, folders, files in os.walk(folder):
            for name in [top] + [os.path.join(top, entry) for entry in folders + files]:
                os.chown(name, owner, owner)
        return folder

    def run_program(self, env):
        """The title after the option screen was drawn, and the screen after Q."""
        with self.session(vorskutil_command(), env={"TERM": TERM, **env}, term=TERM) as s:
            self.wait_option_screen(s)
            title = s._tmux("display-message", "-p", "-t", "main", "#{pane_title}").stdout.strip()
            s.type("q")
            self.assertEqual(s.wait_exit(), 0)
            return title, s.text()

    def test_a_description_another_account_can_change_is_skipped(self):
        planted = lambda name: self.description(os.path.join(self.root, name), self.uid)  # noqa: E731
        home = os.path.join(self.root, "home")
        os.mkdir(home)
        cases = [
            ("TERMINFO", {"TERMINFO": planted("terminfo")}, "terminfo"),
            ("TERMINFO_DIRS", {"TERMINFO_DIRS": planted("dirs") + ":"}, "dirs"),
            ("HOME", {"HOME": home}, "home/.terminfo"),
        ]
        self.description(os.path.join(home, ".terminfo"), self.uid)
        for variable, env, place in cases:
            with self.subTest(variable):
                title, screen = self.run_program(env)
                self.assertNotEqual(title, PLANTED_TITLE)
                # Rows joined without their blanks: a line may wrap at any of them.
                unwrapped = "".join(screen.split())
                self.assertIn(f"vorskutil:skippedtheterminaldescription{self.root}/{place}/t/{TERM}:",
                              unwrapped)
                self.assertIn(self.name, unwrapped)
                self.assertIn("thesystem'swasused", unwrapped)

    def test_a_description_only_the_operator_can_change_is_read(self):
        trusted = self.description(os.path.join(self.root, "own"), 0)
        title, screen = self.run_program({"TERMINFO": trusted})
        self.assertEqual(title, PLANTED_TITLE)
        self.assertNotIn("skipped", screen)


class InterpreterRefusalTest(E2ETestCase):
    def test_an_interpreter_not_started_is_named_with_the_reason(self):
        if os.geteuid() != 0:
            self.skipTest("making a second local account needs root")
        name, uid, gid = make_account(self, "trustcmd")
        root = os.path.realpath(tempfile.mkdtemp(prefix="trustcmd-comspec-"))
        self.addCleanup(shutil.rmtree, root, True)
        os.chmod(root, 0o755)
        foreign = write_script(os.path.join(root, "foreign"), "#!/bin/sh\necho ran\n")
        os.chown(foreign, uid, gid)
        folder = os.path.join(root, "folder")
        os.mkdir(folder)
        cases = [
            (os.path.join(root, "missing"), "missing"),
            (foreign, f"owned by user {name}"),
            (folder, "not a regular file"),
            ("trustcmd-no-such-interpreter", "is not on the search path"),
        ]
        for comspec, reason in cases:
            with self.subTest(comspec):
                with self.session(env={"COMSPEC": comspec}) as s:
                    self.wait_option_screen(s)
                    s.type("c")
                    lines = s.wait_for("Hit any key to return to system")
                    unwrapped = "".join("".join(lines).split())
                    said = "".join(f"Command interpreter {comspec} not started:".split())
                    self.assertIn(said, unwrapped)
                    self.assertIn("".join(reason.split()), unwrapped)
                    self.assertLess(unwrapped.index(said), unwrapped.index("Illegalfunctioncall"))
                    self.assertNotIn("ran", [line.strip() for line in lines])
                    s.answer_key_prompt()
