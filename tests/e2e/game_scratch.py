"""A scratch game directory with the add-on's files and decoys, and stand-in
Igm and INDEXALL commands on PATH that log each run."""
import os

from support import write_script

# The add-on's files, stored in other cases than the command lines name them.
ADDON_FILES = ["VORSKL.IGM", "vorskl.ref", "Vorskl2.REF", "vorskl1.idf", "VORSKL2.IDF",
               "Vorskl.DAT", "vorskl.sav", "vorhot.ref", "VORGOOD.idf", "vorbath.IDF"]
QUEST_FILES = {"vorskl1.idf", "VORSKL2.IDF", "VORGOOD.idf", "vorbath.IDF"}
DECOYS = ["Vorskl3.Idf", "Vorskl.Igm.bak", "LORD2.EXE", "notes.txt"]
DECOY_DIRS = ["Vorskl.Dat", "VORSKL.Sav"]

# A script is started from its checked descriptor, so its $0 is /dev/fd/N:
# each stand-in carries its own name.
STAND_IN = """#!/bin/sh
echo "{name}${{*:+ $*}} @ $(pwd)" >> {log}
"""


class GameScratch:
    """Lays out `root`: lord2/ (the game), bin/ (the stand-ins), a file named
    like an add-on file outside the game, and the stand-ins' log."""

    def __init__(self, root):
        self.root = root
        self.game = os.path.join(root, "lord2")
        os.makedirs(self.game)
        for name in ADDON_FILES + DECOYS:
            with open(os.path.join(self.game, name), "w") as f:
                f.write(name)
        # Directories whose names match add-on files: a case-insensitive Del
        # must never take them.
        for name in DECOY_DIRS:
            os.makedirs(os.path.join(self.game, name))
        self.outside = os.path.join(root, "Vorskl.Igm")
        with open(self.outside, "w") as f:
            f.write("outside")
        self.log = os.path.join(root, "commands.log")
        bin_dir = os.path.join(root, "bin")
        os.makedirs(bin_dir)
        for name in ("Igm", "INDEXALL"):
            write_script(os.path.join(bin_dir, name), STAND_IN.format(name=name, log=self.log))
        self.env = {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")}

    def remaining(self):
        return set(os.listdir(self.game))

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        return open(self.log).read().splitlines()
