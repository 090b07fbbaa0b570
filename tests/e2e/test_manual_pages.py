"""The manual pages render without a warning from either formatter."""
import glob
import os
import subprocess

from harness import E2ETestCase

PAGES = sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "..", "man", "*.1")))
CHECKERS = [["groff", "-man", "-ww", "-z"], ["mandoc", "-Tlint"]]


class ManualPageTest(E2ETestCase):
    def test_pages_render_without_warnings(self):
        self.assertEqual([os.path.basename(p) for p in PAGES], ["vorskcmd.1", "vorskutil.1"])
        for page in PAGES:
            for checker in CHECKERS:
                with self.subTest(page=os.path.basename(page), checker=checker[0]):
                    result = subprocess.run(checker + [page], capture_output=True, text=True,
                                            env=dict(os.environ, LC_ALL="C.UTF-8"))
                    self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
