"""Uninstall with the game directory named in the ways an operator names it:
relative, with spaces, from home, through a symbolic link. Every time the
add-on's ten files go from that directory and nothing else goes, neither the
decoys inside it nor same-named files next to it or in the working
directory."""
import os

from harness import E2ETestCase
from test_maintenance import ADDON_FILES, DECOY_DIRS, DECOYS

IGM_STAND_IN = """#!/bin/sh
pwd -P >> {log}
"""

# name: (game directory under the scratch root, symbolic link to it or None,
#        working directory under the root, HOME under the root, the answer;
#        {root} in the answer is the scratch root)
CASES = {
    "relative": ("lord2", None, ".", "home", "lord2"),
    "relative upwards": ("lord2", None, "elsewhere", "home", "../lord2"),
    "spaces": ("LORD II game", None, "elsewhere", "home", "{root}/LORD II game"),
    "home": ("lord2", None, "elsewhere", ".", "~/lord2"),
    "home with spaces": ("LORD II game", None, "elsewhere", ".", "~/LORD II game"),
    "symbolic link": ("real/lord2", "link to lord2", "elsewhere", "home", "{root}/link to lord2"),
}


class GamePathTest(E2ETestCase):
    def make_tree(self, root, game, link, cwd, home):
        os.makedirs(os.path.join(root, game))
        for name in ADDON_FILES + DECOYS:
            with open(os.path.join(root, game, name), "w") as f:
                f.write(name)
        for name in DECOY_DIRS:
            os.makedirs(os.path.join(root, game, name))
        if link:
            os.symlink(os.path.join(root, game), os.path.join(root, link))
        for directory in (cwd, home):
            os.makedirs(os.path.join(root, directory), exist_ok=True)
        # Same-named files everywhere but in the game directory.
        outside = {os.path.normpath(os.path.join(root, d, name))
                   for d in {".", cwd, os.path.dirname(game)} for name in ADDON_FILES}
        for path in outside:
            with open(path, "w") as f:
                f.write("outside")
        return outside

    def stand_ins(self, root):
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        log = os.path.join(root, "igm.log")
        path = os.path.join(bin_dir, "Igm")
        with open(path, "w") as f:
            f.write(IGM_STAND_IN.format(log=log))
        os.chmod(path, 0o755)
        return bin_dir, log

    def test_uninstall_takes_exactly_the_ten_files_however_the_directory_is_named(self):
        for name, (game, link, cwd, home, answer) in CASES.items():
            with self.subTest(case=name):
                root = os.path.realpath(self.scratch_dir())
                outside = self.make_tree(root, game, link, cwd, home)
                bin_dir, log = self.stand_ins(root)
                env = {"HOME": os.path.join(root, home),
                       "PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
                s = self.session(env=env, cwd=os.path.join(root, cwd))
                self.wait_option_screen(s)
                s.type("b")
                s.wait_for(lambda lines: lines[1].startswith("->"))
                s.type(answer.format(root=root))
                s.send("Enter")
                lines = s.wait_for(lambda lines: lines[4].rstrip() == "Complete...",
                                   what="Complete...")
                self.assertEqual(lines[2].rstrip(), "Uninstalling....")
                self.assertEqual(set(os.listdir(os.path.join(root, game))),
                                 set(DECOYS) | set(DECOY_DIRS))
                self.assertEqual({path for path in outside if not os.path.exists(path)}, set())
                with open(log) as f:
                    self.assertEqual(f.read().splitlines(), [os.path.join(root, game)],
                                     "Igm ran once, in the game directory")
                s.send("Enter")
                self.wait_option_screen(s)
                s.close()
