"""Measures the real binary in a pseudo-terminal and prints one table of
figures with their targets. Not a test: nothing here fails the build."""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

BUILD = "build"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class PtyProgram:
    """One run of a program on a pseudo-terminal of 80x25."""

    def __init__(self, argv, env=None, cwd=None, preexec=None):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        environment = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        environment.update(env or {})
        self.started = time.monotonic()
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                        env=environment, cwd=cwd, start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = bytearray()

    def read_for(self, seconds):
        """Reads whatever arrives during the given time; returns the byte count."""
        deadline = time.monotonic() + seconds
        count = 0
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return count
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return count
                if not data:
                    return count
                count += len(data)
                self.output += data

    def read_until(self, needle, timeout=5.0, start=0):
        """Reads until `needle` appears after offset `start`; returns the moment."""
        deadline = time.monotonic() + timeout
        while needle not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"{needle!r} did not appear")
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                data = os.read(self.master, 65536)
                if not data:
                    raise EOFError
                self.output += data
        return time.monotonic()

    def write(self, data):
        os.write(self.master, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def peak_resident_kib(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        os.close(self.master)


def vorskutil(**kwargs):
    return PtyProgram([os.path.join(BUILD, "vorskutil")], **kwargs)


FULL_FRAME = b"QUiT"


def first_frame_ms(runs=15):
    times = []
    for _ in range(runs):
        p = vorskutil()
        try:
            done = p.read_until(FULL_FRAME)
            p.read_until(b"60")
            times.append((max(done, time.monotonic()) - p.started) * 1000)
        finally:
            p.close()
    return statistics.median(times)


def idle_figures(seconds=20.0):
    p = vorskutil()
    try:
        p.read_until(FULL_FRAME)
        p.read_for(0.5)
        cpu_before = p.cpu_seconds()
        written = p.read_for(seconds)
        cpu = p.cpu_seconds() - cpu_before
        return 100.0 * cpu / seconds, written / seconds, p.peak_resident_kib()
    finally:
        p.close()


def key_redraw_ms(runs=15):
    times = []
    p = vorskutil()
    try:
        p.read_until(FULL_FRAME)
        for _ in range(runs):
            p.read_until(b"59", timeout=3, start=len(p.output))
            mark = len(p.output)
            sent = time.monotonic()
            p.write(b"x")  # restarts the count: row 2 shows 60 again
            arrived = p.read_until(b"60", start=mark)
            times.append((arrived - sent) * 1000)
            p.read_for(0.05)
    finally:
        p.close()
    return statistics.median(times)


def row(name, value, unit, target, ok):
    return f"| {name:<44} | {value:>10} {unit:<8} | {target:<16} | {'ok' if ok else 'MISSED':<6} |"


def main():
    global BUILD
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--quick", action="store_true", help="shorter idle runs")
    args = parser.parse_args()
    BUILD = os.path.abspath(args.build)
    idle_seconds = 5.0 if args.quick else 20.0

    lines = ["| figure | value | target | |", "|---|---|---|---|"]
    frame = first_frame_ms()
    lines.append(row("time to first complete frame (median)", f"{frame:.1f}", "ms", "< 30 ms", frame < 30))
    cpu, rate, peak = idle_figures(idle_seconds)
    lines.append(row(f"idle option screen, processor ({idle_seconds:.0f} s)", f"{cpu:.2f}", "% core", "< 0.5 %", cpu < 0.5))
    lines.append(row("idle option screen, bytes to the terminal", f"{rate:.1f}", "B/s", "<= 40 B/s", rate <= 40))
    key = key_redraw_ms()
    lines.append(row("key to settled redraw (median)", f"{key:.2f}", "ms", "< 10 ms", key < 10))
    lines.append(row("peak resident size, idle", f"{peak}", "KiB", "(reported)", True))
    for extra in EXTRA_FIGURES:
        lines.extend(extra())
    print("\n".join(lines))


# Later figures append functions here that return table rows.
EXTRA_FIGURES = []

if __name__ == "__main__":
    main()
