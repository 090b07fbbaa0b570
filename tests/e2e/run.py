#!/usr/bin/env python3
"""Runs the end-to-end tests and prints one closing line of counts.
--folder windows runs those of vorskutil.exe (inside tools/with-wine).
--jobs N runs N test files at once, each in a process of its own: the tests
spend most of their time waiting on programs, emulators and screens.
-k NAME runs only the tests whose full names (file.Class.test) hold NAME,
or match it where it has a *, as unittest's -k."""
import argparse
import fnmatch
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

COUNTS = re.compile(r"^e2e\S*: (\d+) passed, (\d+) failed(?:, (\d+) skipped)?$", re.MULTILINE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--folder", default="", help="a folder of tests below this one")
    parser.add_argument("--jobs", type=int, default=1, help="test files run at once")
    parser.add_argument("-k", dest="names", action="append", default=[], help="only the tests so named")
    parser.add_argument("pattern", nargs="?", default="test_*.py")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.normpath(os.path.join(here, args.folder))
    label = "e2e-" + args.folder if args.folder else "e2e"
    if args.jobs > 1:
        passed, failed, skipped = run_files_at_once(args, folder)
    else:
        passed, failed, skipped = run_here(args, here, folder)
    print(f"{label}: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 0 if failed == 0 else 1


def run_here(args, here, folder):
    os.environ["VORSK_BUILD"] = os.path.abspath(args.build)
    sys.path.insert(0, here)  # the shared harness
    if folder != here:
        sys.path.insert(0, folder)
    loader = unittest.TestLoader()
    if args.names:
        loader.testNamePatterns = [name if "*" in name else f"*{name}*" for name in args.names]
    suite = loader.discover(folder, pattern=args.pattern, top_level_dir=folder)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    # Tests, not their failed or skipped subtests: one test may fail in several.
    failed = {test_of(case) for case, _ in result.failures + result.errors} | set(result.unexpectedSuccesses)
    skipped = {test_of(case) for case, _ in result.skipped} - failed
    return result.testsRun - len(failed) - len(skipped), len(failed), len(skipped)


def test_of(case):
    """The test a subtest belongs to, or the test itself."""
    return getattr(case, "test_case", case)


def run_files_at_once(args, folder):
    """Each file in a run of its own, the largest first (the longest, as a
    rule), so that the last to end starts early. A file's output is printed
    whole when it ends."""
    files = sorted((name for name in os.listdir(folder) if fnmatch.fnmatch(name, args.pattern)),
                   key=lambda name: -os.path.getsize(os.path.join(folder, name)))
    waiting, running, totals = list(files), [], [0, 0, 0]
    began = time.monotonic()
    while waiting or running:
        while waiting and len(running) < args.jobs:
            running.append(start_file(args, waiting.pop(0)))
        time.sleep(0.1)
        for run in [run for run in running if run[1].poll() is not None]:
            running.remove(run)
            report_file(run, totals, began)
    return tuple(totals)


def start_file(args, name):
    log = tempfile.TemporaryFile()
    command = [sys.executable, os.path.abspath(__file__), "--build", args.build, "--folder", args.folder, name,
               *(f"-k{names}" for names in args.names)]
    return name, subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT), log


def report_file(run, totals, began):
    name, process, log = run
    log.seek(0)
    output = log.read().decode(errors="replace")
    log.close()
    print(output, end="" if output.endswith("\n") else "\n")
    counts = COUNTS.findall(output)
    if not counts:
        # A run that ended without its closing line failed as a whole.
        print(f"{name}: ended with status {process.returncode} before its counts")
        totals[1] += 1
        return
    passed, failed, skipped = (int(number or 0) for number in counts[-1])
    totals[0] += passed
    totals[1] += failed + (1 if process.returncode != 0 and failed == 0 else 0)
    totals[2] += skipped
    print(f"== {name}: ended after {time.monotonic() - began:.0f} s", flush=True)


if __name__ == "__main__":
    sys.exit(main())
