"""The idle screen saver on a real terminal, with the clock sped up."""
import glob
import shlex

from harness import E2ETestCase, vorskutil_command

CAPTIONS = ["Vorskaldreach!", "Version 1.50", "Heavy Metal 4Ever", "Napalm Death", "Megadeth",
            "Pantera", "Metallica", "Slayer", "FearFactory", "WhiteZombie", "Guns & Roses",
            "Type O-Negative", "Black Sabbath", "Varek n' Ilsune 4ever", "Deicide",
            "Morbid Angel", "ZaRGoTHiK Softwarez"]

SPEED = 20
FAKETIME_LIBRARIES = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")


def sped_up_clock(test, speed):
    """Settings that run the clock of the command they lead `speed` times
    fast. Preloaded: the faketime wrapper names a semaphore by its process
    id and will not start where a killed wrapper left one of that name; and
    the program is the shell's own child, its status its own."""
    if not FAKETIME_LIBRARIES:
        test.skipTest("libfaketime is not installed")
    return (f"LD_PRELOAD={shlex.quote(FAKETIME_LIBRARIES[0])} "
            f"FAKETIME={shlex.quote(f'+0 x{speed}')} ")


def shows_a_caption(lines):
    text = [line.strip() for line in lines if line.strip()]
    return len(text) == 1 and text[0] in CAPTIONS


class ScreenSaverTest(E2ETestCase):
    def test_saver_shows_captions_and_a_key_ends_it_without_acting(self):
        s = self.session(sped_up_clock(self, SPEED) + vorskutil_command(preloadable=True))
        self.wait_option_screen(s)
        s.wait_for(shows_a_caption, timeout=20, what="a caption on a black screen")
        mark = s.mark()
        s.type("b")
        self.assertGreaterEqual(self.count_drawn_since(s, mark), 40, "the count starts again from 60")
        self.assertNotIn("Lord II Directory?", s.text())
        s.type("q")
        self.assertEqual(s.wait_exit(), 0)
