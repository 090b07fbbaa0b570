"""Runs the end-to-end tests and prints one closing line of counts.
--folder windows runs those of vorskutil.exe (inside tools/with-wine)."""
import argparse
import os
import sys
import unittest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--folder", default="", help="a folder of tests below this one")
    parser.add_argument("pattern", nargs="?", default="test_*.py")
    args = parser.parse_args()
    os.environ["VORSK_BUILD"] = os.path.abspath(args.build)
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.normpath(os.path.join(here, args.folder))
    sys.path.insert(0, here)  # the shared harness
    if folder != here:
        sys.path.insert(0, folder)
    suite = unittest.defaultTestLoader.discover(folder, pattern=args.pattern, top_level_dir=folder)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    label = "e2e-" + args.folder if args.folder else "e2e"
    print(f"{label}: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
