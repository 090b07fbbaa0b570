"""Which of the POSIX program's .cpp files B with a DOS Igm runs: a build
with gcov's counters, one uninstall whose Igm is a DOS program (run in
dosbox through the real vorskutil and vorskcmd), then gcov's counts per
source file. Not a test: it prints the count and the files.

    python3 bench/dos_igm_coverage.py --build build-coverage
"""
import argparse
import glob
import json
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent


def build(directory):
    if not os.path.exists(os.path.join(directory, "build.ninja")):
        subprocess.run(["cmake", "-S", str(ROOT), "-B", directory, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS=--coverage",
                        "-DVORSK_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", directory, "vorskutil", "vorskcmd"], check=True,
                   stdout=subprocess.DEVNULL)
    for counts in glob.glob(os.path.join(directory, "**", "*.gcda"), recursive=True):
        os.remove(counts)


def run_dos_uninstall(directory):
    bench.BUILD = directory
    with tempfile.TemporaryDirectory(prefix="vorsk-coverage-") as root:
        p, game, kept = bench.dos_uninstall_session(root, "DOS")
        try:
            bench.uninstall_once(p, game, timeout=60)
            p.write(b"q")
            p.process.wait(timeout=10)
        finally:
            p.close()
        left = set(os.listdir(game))
    if left != kept:
        sys.exit(f"the uninstall left {sorted(left)}, not {sorted(kept)}")


def files_run(directory):
    """The src/ .cpp files with a line counted at least once."""
    run = set()
    for counts in glob.glob(os.path.join(directory, "**", "*.gcda"), recursive=True):
        answer = subprocess.run(["gcov", "--json-format", "--stdout", counts], cwd=directory,
                                capture_output=True, text=True, check=True)
        for line in answer.stdout.splitlines():
            for entry in json.loads(line)["files"]:
                path = pathlib.Path(entry["file"])
                if not path.is_absolute():
                    path = (pathlib.Path(directory) / path).resolve()
                if path.suffix == ".cpp" and any(l["count"] > 0 for l in entry["lines"]):
                    run.add(path.relative_to(ROOT).as_posix())
    return run


def posix_sources(directory):
    """The src/ .cpp files this build compiles: each leaves its notes file
    at CMakeFiles/<target>.dir/<source>.gcno."""
    compiled = set()
    for notes in glob.glob(os.path.join(directory, "CMakeFiles", "*.dir", "src", "**", "*.cpp.gcno"),
                           recursive=True):
        compiled.add(notes.split(".dir/", 1)[1].removesuffix(".gcno"))
    return compiled


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-coverage")
    args = parser.parse_args()
    directory = os.path.abspath(args.build)
    build(directory)
    run_dos_uninstall(directory)
    compiled = posix_sources(directory)
    run = files_run(directory) & compiled
    for name in sorted(run):
        print(name)
    print(f"B with a DOS Igm runs code in {len(run)} of the {len(compiled)} POSIX .cpp files")


if __name__ == "__main__":
    main()
