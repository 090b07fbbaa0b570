"""Figures of vorskutil.exe under wine (inside tools/with-wine), in a
pseudo-terminal as bench.py measures the POSIX build. wine's start takes
most of the time to the first frame; the idle share shows that the program
waits on its console rather than polling. Not a test."""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
from bench import FULL_FRAME, PtyProgram, row, table_head  # noqa: E402

EXE = "vorskutil.exe"


def process_named(name, timeout=60.0):
    """The pid of our process whose command line names `name`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    words = f.read().split(b"\0")
                with open(f"/proc/{entry}/environ", "rb") as f:
                    ours = f"WINEPREFIX={os.environ['WINEPREFIX']}".encode() in f.read().split(b"\0")
            except OSError:
                continue
            if ours and any(word.endswith(name.encode()) for word in words[:2]):
                return int(entry)
        time.sleep(0.05)
    raise RuntimeError(f"no process of {name}")


def start(build):
    return PtyProgram(["wine", os.path.join(build, EXE)])


def first_frame_ms(build, runs):
    times = []
    for _ in range(runs):
        p = start(build)
        try:
            done = p.read_until(FULL_FRAME, timeout=120)
            times.append((done - p.started) * 1000)
        finally:
            p.close()
            time.sleep(0.5)  # wine's own processes of that run go
    return statistics.median(times)


def idle_share(build, seconds):
    p = start(build)
    try:
        p.read_until(FULL_FRAME, timeout=120)
        p.pid = process_named(EXE)
        p.read_for(1.0)
        cpu_before = p.cpu_seconds()
        written = p.read_for(seconds)
        cpu = p.cpu_seconds() - cpu_before
        return cpu, written / seconds
    finally:
        p.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-windows")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    lines = table_head()
    load_before = os.getloadavg()[0]
    frame = first_frame_ms(build, args.runs)
    lines.append(row("wine: start to first complete frame (median)", f"{frame:.0f}", "ms",
                     "(reported)", True))
    cpu, rate = idle_share(build, args.seconds)
    share = 100.0 * cpu / args.seconds
    lines.append(row(f"wine: idle option screen, processor ({args.seconds:.0f} s)",
                     bench.share_text(cpu, args.seconds, 2), "% core", "< 0.5 %", share < 0.5))
    lines.append(row("wine: idle option screen, bytes to the terminal", f"{rate:.1f}", "B/s",
                     "(reported)", True))
    lines.append(row("machine load average (1 min), start/end",
                     f"{load_before:.2f}/{os.getloadavg()[0]:.2f}", "", f"({os.cpu_count()} cores)", True))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
