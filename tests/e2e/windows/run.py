"""Runs the end-to-end tests of vorskutil.exe under wine (inside
tools/with-wine) and prints one closing line of counts."""
import argparse
import os
import sys
import unittest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-windows")
    parser.add_argument("pattern", nargs="?", default="test_*.py")
    args = parser.parse_args()
    os.environ["VORSK_BUILD"] = os.path.abspath(args.build)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.dirname(here))  # the POSIX tests' harness
    sys.path.insert(0, here)
    suite = unittest.defaultTestLoader.discover(here, pattern=args.pattern, top_level_dir=here)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    passed = result.testsRun - failed - skipped
    print(f"e2e-windows: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
