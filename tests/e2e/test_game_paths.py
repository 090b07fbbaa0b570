"""Uninstall with the game directory named in the ways an operator names it:
relative, with spaces, from home, through a symbolic link. Every time the
add-on's ten files go from that directory and nothing else goes, neither the
decoys inside it nor same-named files next to it or in the working
directory."""
import os
import shlex

from harness import DEFAULT_TIMEOUT, E2ETestCase, binary
from support import write_script
from test_maintenance import ADDON_FILES, DECOY_DIRS, DECOYS, QUEST_FILES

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
        write_script(os.path.join(bin_dir, "Igm"), IGM_STAND_IN.format(log=log))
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
                s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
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


class DeepGameDirectoryTest(E2ETestCase):
    """A game directory whose full name is longer than the system's path
    limit, entered one step at a time: D with the answer "." removes the
    four quest files there, and C runs INDEXALL there."""

    STEP = "d" * 199
    LEVELS = os.pathconf("/", "PC_PATH_MAX") // 200 + 2

    def deep_tree(self, root):
        fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
        for _ in range(self.LEVELS):
            os.mkdir(self.STEP, dir_fd=fd)
            deeper = os.open(self.STEP, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = deeper
        self.addCleanup(os.close, fd)
        for name in ADDON_FILES:
            os.close(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
        return fd

    def test_reset_quest_and_reindex_there(self):
        root = os.path.realpath(self.scratch_dir())
        deep = self.deep_tree(root)
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        write_script(os.path.join(bin_dir, "INDEXALL"), "#!/bin/sh\n: > indexall-ran\n")
        # The shell's cd goes by the whole name, which is too long here.
        start = os.path.join(root, "start")
        with open(start, "w") as f:
            f.write(f"import os\nfor _ in range({self.LEVELS}):\n    os.chdir({self.STEP!r})\n"
                    f"os.execv({binary('vorskutil')!r}, ['vorskutil'])\n")
        env = {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
        s = self.session(f"python3 {shlex.quote(start)}", env=env, cwd=root)
        self.wait_option_screen(s)
        s.type("d")
        s.wait_for(lambda lines: lines[1].startswith("->"), what="the directory prompt")
        s.type(".")
        s.send("Enter")
        s.wait_for(lambda lines: lines[3].rstrip() == "Complete....", what="Complete....")
        self.assertEqual(set(os.listdir(deep)), set(ADDON_FILES) - QUEST_FILES)
        s.send("Enter")
        self.wait_option_screen(s)
        mark = s.mark()
        s.type("c")
        s.wait_for(lambda lines: "indexall-ran" in os.listdir(deep), DEFAULT_TIMEOUT, what="INDEXALL to run there")
        self.wait_option_screen(s, since=mark)
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)
