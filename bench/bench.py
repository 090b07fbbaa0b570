"""Measures the real binary in a pseudo-terminal and prints one table of
figures with their targets. Not a test: nothing here fails the build."""
import argparse
import fcntl
import glob
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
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
        environment = {key: value for key, value in environment.items() if value is not None}
        self.started = time.monotonic()
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                        env=environment, cwd=cwd, start_new_session=True,
                                        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = bytearray()
        self.pid = self.process.pid  # the measured process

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
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def status_kib(self, field):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def peak_resident_kib(self):
        return self.status_kib("VmHWM")

    def resident_by_file(self):
        """Resident KiB of each mapped file, by path."""
        found = {}
        path = None
        with open(f"/proc/{self.pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if "-" in fields[0] and len(fields) >= 5:
                    path = fields[5] if len(fields) > 5 and fields[5].startswith("/") else None
                elif fields[0] == "Rss:" and path:
                    found[path] = found.get(path, 0) + int(fields[1])
        return found

    def open_descriptors(self):
        """What each open descriptor refers to, by number."""
        directory = f"/proc/{self.pid}/fd"
        found = {}
        for name in os.listdir(directory):
            try:
                found[int(name)] = os.readlink(os.path.join(directory, name))
            except OSError:
                pass  # closed while listed
        return found

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        os.close(self.master)


def vorskutil(**kwargs):
    return PtyProgram([os.path.join(BUILD, "vorskutil")], **kwargs)


# The shipped vorskutil is static and never loads a preloaded library, so the
# figures on a sped-up clock run its twin, the same sources linked against the
# shared C library (built with the tests, never installed).
PRELOADABLE = "vorskutil-preloadable"


def preloadable_vorskutil(**kwargs):
    return PtyProgram([os.path.join(BUILD, PRELOADABLE)], **kwargs)


FULL_FRAME = b"QUiT"
DIALOG_ARGUMENTS = ["dialog", "--msgbox", "Vorskaldreach", "8", "40"]
# dialog draws the box's text last, then ends its attributes.
DIALOG_FRAME_MARKS = [b"Vorskaldreach", b"\x1b[m"]


def frame_ms(program, marks):
    """Spawn to the last of `marks`, each after the one before, on the terminal."""
    p = program()
    try:
        start = 0
        for mark in marks:
            p.read_until(mark, start=start)
            start = p.output.index(mark, start) + len(mark)
        return (time.monotonic() - p.started) * 1000
    finally:
        p.close()


def first_frame_ms(runs=15):
    """Medians for vorskutil and for dialog, their runs taken in turn so
    that the machine's load weighs on both alike."""
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(frame_ms(vorskutil, [FULL_FRAME, b"60"]))
        theirs.append(frame_ms(lambda: PtyProgram(DIALOG_ARGUMENTS), DIALOG_FRAME_MARKS))
    return statistics.median(ours), statistics.median(theirs)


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
    return f"| {name:<48} | {value:>15} {unit:<8} | {target:<18} | {'ok' if ok else 'MISSED':<6} |"


def table_head():
    return [f"| {'figure':<48} | {'value':>15} {'':<8} | {'target':<18} | {'':<6} |",
            f"|{'-' * 50}|{'-' * 26}|{'-' * 20}|{'-' * 8}|"]


FAKETIME_LIBRARIES = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")

# Words of the saver's captions that the option screen never shows.
CAPTION_MARKS = [b"Vorskaldreach!", b"Version 1.50 ", b"Heavy Metal", b"Napalm", b"Megadeth",
                 b"Pantera", b"Metallica", b"Slayer", b"FearFactory", b"WhiteZombie", b"Roses",
                 b"O-Negative", b"Sabbath", b"Ilsune", b"Deicide", b"Morbid", b"Softwarez"]
COUNTDOWN_LABEL = b"ScrSaver:"
IDLE_LIMIT = 60  # seconds of idle time before the saver starts


def sped_up_vorskutil(speed, **kwargs):
    """The dynamic twin, its clock `speed` times the real rate. The library
    is preloaded: the faketime wrapper names a semaphore by its process id
    and will not start where a killed wrapper left one of that name."""
    env = dict(kwargs.pop("env", None) or {}, LD_PRELOAD=FAKETIME_LIBRARIES[0], FAKETIME=f"+0 x{speed}")
    return PtyProgram([os.path.join(BUILD, PRELOADABLE)], env=env, **kwargs)


def share_text(cpu, seconds, digits=3):
    """A processor share in percent; below one clock tick it shows the bound."""
    if cpu <= 0:
        return f"< {100 / CLOCK_TICKS / seconds:.{digits}f}"
    return f"{100 * cpu / seconds:.{digits}f}"


def captions_in(data):
    return sum(data.count(mark) for mark in CAPTION_MARKS)


def read_until_caption(p, start, timeout):
    """Reads until a caption shows after offset `start`; returns the moment."""
    deadline = time.monotonic() + timeout
    while captions_in(p.output[start:]) == 0:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no caption appeared")
        p.read_for(min(left, 0.02))
    return time.monotonic()


def measure_saver(p, seconds):
    """Processor seconds, bytes and captions while the saver runs, and
    whether the option screen stayed away the whole time."""
    p.read_for(0.3)
    mark = len(p.output)
    cpu_before = p.cpu_seconds()
    written = p.read_for(seconds)
    cpu = p.cpu_seconds() - cpu_before
    window = p.output[mark:]
    return cpu, written, captions_in(window), COUNTDOWN_LABEL not in window


SAVER_SPEED = 20


def saver_figures(args):
    seconds = 5.0 if args.quick else 10.0
    rows = []
    p = sped_up_vorskutil(SAVER_SPEED)
    try:
        shown = p.read_until(FULL_FRAME)
        mark = len(p.output)
        saver = read_until_caption(p, mark, timeout=IDLE_LIMIT * 2)
        speed = IDLE_LIMIT / (saver - shown)
        cpu, written, captions, stayed = measure_saver(p, seconds)
    finally:
        p.close()
    clock_seconds = seconds * SAVER_SPEED
    rows.append(row(f"faketime x{SAVER_SPEED}: idle limit reached after", f"{saver - shown:.2f}",
                    "s", f"~{IDLE_LIMIT / SAVER_SPEED:.0f} s (x{SAVER_SPEED})",
                    abs(speed - SAVER_SPEED) < 0.15 * SAVER_SPEED))
    rows.append(row(f"screen saver x{SAVER_SPEED}, processor ({seconds:.0f} s real)",
                    share_text(cpu, seconds, 2), "% core", "(reported)", stayed))
    share = 100 * cpu / clock_seconds
    rows.append(row("screen saver, processor per clock second", share_text(cpu, clock_seconds),
                    "% core", "< 1 %", share < 1 and stayed))
    rows.append(row(f"screen saver, captions in {clock_seconds:.0f} clock s", f"{captions}", "",
                    f"~{clock_seconds / 2.2:.0f} (2.2 s each)", stayed and captions > 0))
    rows.append(row("screen saver, bytes to the terminal", f"{written / clock_seconds:.1f}",
                    "B/s", "(reported)", True))
    if args.full:
        p = vorskutil()
        try:
            p.read_until(FULL_FRAME)
            read_until_caption(p, len(p.output), timeout=IDLE_LIMIT + 15)
            real_seconds = 20.0
            cpu, written, captions, stayed = measure_saver(p, real_seconds)
        finally:
            p.close()
        share = 100 * cpu / real_seconds
        rows.append(row(f"screen saver, real clock, processor ({real_seconds:.0f} s)",
                        share_text(cpu, real_seconds), "% core", "< 1 %", share < 1 and stayed))
        rows.append(row("screen saver, real clock, bytes to the terminal",
                        f"{written / real_seconds:.1f}", "B/s", "(reported)", True))
    return rows


# The add-on's ten files, in other cases than the command lines name them.
ADDON_FILES = ["VORSKL.IGM", "vorskl.ref", "Vorskl2.REF", "vorskl1.idf", "VORSKL2.IDF",
               "Vorskl.DAT", "vorskl.sav", "vorhot.ref", "VORGOOD.idf", "vorbath.IDF"]
STAND_IN_IGM = "#!/bin/sh\necho \"$*\" >> {log}\n"


def uninstall_scratch(root):
    """A game directory and a bin directory with a stand-in Igm that logs its
    runs; returns (game directory, log file, environment)."""
    game = os.path.join(root, "lord2")
    bin_dir = os.path.join(root, "bin")
    os.makedirs(game)
    os.makedirs(bin_dir)
    log = os.path.join(root, "igm.log")
    igm = os.path.join(bin_dir, "Igm")
    with open(igm, "w") as f:
        f.write(STAND_IN_IGM.format(log=log))
    os.chmod(igm, 0o755)
    # No COMSPEC: the bundled interpreter beside the binary runs the lines.
    env = {"PATH": bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin"), "COMSPEC": None}
    return game, log, env


def read_until_waiting(p, start):
    """Reads until the option screen shows its count: by then it has thrown
    away the one typed-ahead key, so the next key counts."""
    p.read_until(FULL_FRAME, start=start)
    p.read_until(COUNTDOWN_LABEL, start=start)
    p.read_until(b"60", start=start)


def uninstall_once(p, game, timeout=10):
    """One uninstall from the waiting option screen; milliseconds from Enter
    to the closing prompt."""
    for name in ADDON_FILES:
        with open(os.path.join(game, name), "w") as f:
            f.write(name)
    mark = len(p.output)
    p.write(b"b")
    p.read_until(b"Lord II Directory?", start=mark)
    p.read_until(b"->", start=mark)
    mark = len(p.output)
    p.write(game.encode())
    p.read_until(os.path.basename(game).encode(), start=mark)
    mark = len(p.output)
    sent = time.monotonic()
    p.write(b"\r")
    arrived = p.read_until(b"Complete...", timeout=timeout, start=mark)
    mark = len(p.output)
    p.write(b"\r")
    read_until_waiting(p, mark)
    return (arrived - sent) * 1000


UNINSTALL_RUNS = 7
# What a person perceives as instant, and at most twice the eleven bare
# interpreter starts that the uninstall's eleven lines cannot go below.
UNINSTALL_LIMIT_MS = 50
UNINSTALL_FLOOR_FACTOR = 2


def interpreter_floor_once():
    """Eleven interpreter starts in a row that run a line doing nothing:
    what the uninstall's eleven lines cost on this machine before any of
    them does its work."""
    interpreter = os.path.join(BUILD, "vorskcmd")
    start = time.monotonic()
    for _ in range(11):
        pid = os.posix_spawn(interpreter, [interpreter, "/C", "rem"], {})
        os.waitpid(pid, 0)
    return (time.monotonic() - start) * 1000


def uninstall_figures(args):
    with tempfile.TemporaryDirectory(prefix="vorsk-bench-") as root:
        game, log, env = uninstall_scratch(root)
        p = vorskutil(env=env, cwd=root)
        try:
            read_until_waiting(p, 0)
            descriptors_before = p.open_descriptors()
            times = []
            floors = []
            clean_runs = 0
            # The floor's rounds taken in turn with the uninstalls, so that
            # a change of load on the machine falls on both alike.
            for run in range(UNINSTALL_RUNS):
                times.append(uninstall_once(p, game))
                floors.append(interpreter_floor_once())
                igm_runs = 0
                if os.path.exists(log):
                    with open(log) as f:
                        igm_runs = len(f.read().splitlines())
                clean_runs += not os.listdir(game) and igm_runs == run + 1
            p.read_for(0.2)
            descriptors_after = p.open_descriptors()
        finally:
            p.close()
    floor = statistics.median(floors)
    median = statistics.median(times)
    clean = clean_runs == UNINSTALL_RUNS
    within = median < UNINSTALL_LIMIT_MS and median <= UNINSTALL_FLOOR_FACTOR * floor
    return [
        row("uninstall: runs with Igm run and 10 files gone", f"{clean_runs}/{UNINSTALL_RUNS}",
            "", "all", clean),
        row(f"uninstall, Enter to \"Complete...\" (median of {UNINSTALL_RUNS})", f"{median:.1f}",
            "ms", f"< {UNINSTALL_LIMIT_MS} ms, <= {UNINSTALL_FLOOR_FACTOR} x floor", within and clean),
        row("uninstall, slowest run", f"{max(times):.1f}", "ms", "(reported)", clean),
        row("eleven interpreter starts doing nothing (floor)", f"{floor:.1f}", "ms", "(reported)", True),
        # Less tied to the machine than the time itself: how far the whole
        # uninstall is from the bare starts of its eleven interpreters.
        row("uninstall / floor", f"{median / floor:.2f}", "", "(reported)", True),
        row(f"uninstall x{UNINSTALL_RUNS}, open descriptors before -> after",
            f"{len(descriptors_before)} -> {len(descriptors_after)}", "", "the same ones",
            descriptors_before == descriptors_after),
    ]


DOS_UNINSTALL_RUNS = 5
DOS_IGM_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos",
                              "tail_recorder.asm")


def dos_uninstall_session(root, kind):
    """A waiting vorskutil whose game directory has a native or a DOS Igm;
    returns (process, game directory, the files B leaves there)."""
    game, log, env = uninstall_scratch(os.path.join(root, kind))
    kept = set()
    if kind == "DOS":
        subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(game, "IGM.COM"), DOS_IGM_SOURCE], check=True)
        os.chmod(os.path.join(game, "IGM.COM"), 0o644)
        kept = {"IGM.COM", "TAIL.TXT"}
    p = vorskutil(env=env, cwd=root)
    read_until_waiting(p, 0)
    return p, game, kept


# B with a DOS Igm, Enter to "Complete...": a start in a blink.
DOS_UNINSTALL_LIMIT_MS = 100


def dos_uninstall_figures(args):
    """B with the game's Igm as a DOS program (assembled here with nasm, run
    in dosbox) against B with a native one and against dosbox alone, in the
    same conditions: one run of each in turn, so that a change of load on
    the machine falls on all of them alike. dosbox alone is timed with its
    start-up splash skipped by the project's library, as vorskcmd starts it
    (the floor), and as it starts by itself."""
    if shutil.which("nasm") is None or shutil.which("dosbox") is None:
        return [row("uninstall with a DOS Igm", "skipped", "", "needs nasm, dosbox", False)]
    times = {"alone": [], "splash": [], "vorskcmd": [], "native": [], "DOS": []}
    clean = True
    with tempfile.TemporaryDirectory(prefix="vorsk-bench-") as root:
        floor = dosbox_alone_setup(root)
        sessions = {}
        try:
            for kind in ("native", "DOS"):
                sessions[kind] = dos_uninstall_session(root, kind)
            for _ in range(DOS_UNINSTALL_RUNS):
                times["alone"].append(dosbox_alone_once(floor, skip_splash=True))
                times["splash"].append(dosbox_alone_once(floor, skip_splash=False))
                times["vorskcmd"].append(vorskcmd_dos_once(root, floor))
                for kind, (p, game, _) in sessions.items():
                    times[kind].append(uninstall_once(p, game, timeout=60))
        finally:
            for p, _, _ in sessions.values():
                p.close()
        for kind, (_, game, kept) in sessions.items():
            clean = clean and set(os.listdir(game)) == kept
        with open(os.path.join(sessions["DOS"][1], "TAIL.TXT"), "rb") as f:
            clean = clean and f.read() == b" Vorskl"
    medians = {kind: statistics.median(values) for kind, values in times.items()}
    alone = medians["alone"]
    through_vorskcmd = medians["vorskcmd"]
    return [
        row(f"uninstall, DOS Igm in dosbox, Enter to \"Complete...\" (median of {DOS_UNINSTALL_RUNS})",
            f"{medians['DOS']:.1f}", "ms", f"<= {DOS_UNINSTALL_LIMIT_MS} ms",
            clean and medians["DOS"] <= DOS_UNINSTALL_LIMIT_MS),
        row("uninstall, DOS Igm, slowest run", f"{max(times['DOS']):.1f}", "ms", "(reported)", clean),
        row("uninstall, DOS Igm minus native Igm", f"{medians['DOS'] - medians['native']:.1f}", "ms",
            "(reported)", clean),
        row(f"dosbox alone with the same tool, splash skipped (median of {DOS_UNINSTALL_RUNS})",
            f"{alone:.1f}", "ms", "(the floor)", True),
        row(f"dosbox alone with its splash, as it starts by itself (median of {DOS_UNINSTALL_RUNS})",
            f"{medians['splash']:.1f}", "ms", "(reported)", True),
        row("uninstall with a DOS Igm / dosbox alone", f"{medians['DOS'] / alone:.2f}", "",
            "(reported)", clean),
        row("vorskcmd /C with the same tool / dosbox alone", f"{through_vorskcmd / alone:.2f}", "",
            "(reported)", True),
        # The same without B's own work, which the native run also does.
        row("DOS Igm minus native Igm, / dosbox alone", f"{(medians['DOS'] - medians['native']) / alone:.2f}",
            "", "(reported)", clean),
    ]


# The settings vorskcmd gives dosbox, without the mirror's serial line.
DOS_ALONE_CONFIGURATION = """[sdl]
output=surface
priority=normal,normal
[cpu]
cycles=fixed 100000
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
oplmode=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
[autoexec]
MOUNT C "{game}"
C:
IGM.COM Vorskl >NUL
EXIT
"""


def dosbox_alone_setup(root):
    """The floor: dosbox started with the same tool and nothing else of
    ours; returns (game directory, configuration, environment)."""
    game = os.path.join(root, "alone")
    home = os.path.join(root, "alone-home")
    os.makedirs(game)
    os.makedirs(home)
    subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(game, "IGM.COM"), DOS_IGM_SOURCE], check=True)
    configuration = os.path.join(root, "alone.conf")
    with open(configuration, "w") as f:
        f.write(DOS_ALONE_CONFIGURATION.format(game=game))
    return game, configuration, dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def dosbox_alone_once(floor, skip_splash):
    """One start of dosbox by itself; with `skip_splash`, with the library
    vorskcmd preloads into it."""
    _, configuration, env = floor
    if skip_splash:
        env = dict(env, LD_PRELOAD=os.path.join(BUILD, "dosbox-splash-skip.so"))
    return timed_run(["dosbox", "-conf", configuration], env=env)


def timed_run(argv, **options):
    """Milliseconds from the start of `argv` to its end, which must be a
    success. A wait with a timeout polls at growing intervals (50 ms in the
    end), which would round a short run up; the limit is a timer instead."""
    started = time.monotonic()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, **options)
    limit = threading.Timer(60, child.kill)
    limit.start()
    status = child.wait()
    ended = time.monotonic()
    limit.cancel()
    if status != 0:
        raise subprocess.CalledProcessError(status, argv)
    return (ended - started) * 1000


def vorskcmd_dos_once(root, floor):
    """The same tool through vorskcmd, mirror and all, without vorskutil."""
    game = floor[0]
    env = dict(os.environ, TMPDIR=root)
    return timed_run([os.path.join(BUILD, "vorskcmd"), "/C", "IGM.COM Vorskl >NUL"], cwd=game, env=env)


DOS_KEY_COUNTER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos",
                                      "key_counter.asm")
# Letters no escape sequence of the screen painter ends with.
DOS_CHANGE_KEYS = b"QRSTUVWXYZ"


def dos_change_figures(args):
    """A DOS tool under vorskcmd on a pseudo-terminal changes its screen the
    moment a key reaches it: key written to its cell seen on the terminal."""
    if shutil.which("nasm") is None or shutil.which("dosbox") is None:
        return [row("DOS tool's change seen", "skipped", "", "needs nasm, dosbox", False)]
    with tempfile.TemporaryDirectory(prefix="vorsk-bench-") as root:
        subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(root, "COUNTER.COM"), DOS_KEY_COUNTER_SOURCE],
                       check=True)
        os.chmod(os.path.join(root, "COUNTER.COM"), 0o644)
        p = PtyProgram([os.path.join(BUILD, "vorskcmd"), "/C", "counter"], cwd=root,
                       env={"TMPDIR": root})
        times = []
        try:
            p.read_for(3.0)  # the emulator's start, and the tool's first wait for a key
            for key in DOS_CHANGE_KEYS:
                mark = len(p.output)
                sent = time.monotonic()
                p.write(bytes([key]))
                times.append((p.read_until(bytes([key]), timeout=10, start=mark) - sent) * 1000)
                p.read_for(0.1)
            p.write(b"\x1b")
            p.process.wait(timeout=30)
        finally:
            p.close()
    median = statistics.median(times)
    return [
        row(f"DOS tool: key to its change seen (median, {len(times)})", f"{median:.1f}", "ms",
            "< 100 ms", median < 100),
        row("DOS tool: key typed to its change seen, slowest", f"{max(times):.1f}", "ms", "(reported)", True),
    ]


LONG_SPEED = 100
SAVER_CLOCK_SECONDS = 150  # how long the saver runs before a key ends it
COUNT_RESTART_AT = 30      # clock seconds into every other countdown, a key restarts it


def memory_sample(p):
    return p.status_kib("VmRSS"), p.status_kib("VmHWM"), p.open_descriptors()


def long_run(clock_minutes):
    """Idle time at high speed, in the dynamic twin: the saver cycles, a key
    ends it now and then, and every other countdown is restarted by a key
    halfway."""
    real_length = clock_minutes * 60 / LONG_SPEED
    own_files = files_mapped_unwrapped()
    p = sped_up_vorskutil(LONG_SPEED)
    savers = keys = 0
    try:
        p.read_until(FULL_FRAME)
        p.read_for(0.2)
        start = memory_sample(p)
        began = time.monotonic()
        while time.monotonic() - began < real_length:
            if savers % 2 == 1:
                p.read_for(COUNT_RESTART_AT / LONG_SPEED)
                p.write(b"x")  # no menu key: only restarts the count
                keys += 1
            read_until_caption(p, len(p.output), timeout=10)
            savers += 1
            p.read_for(SAVER_CLOCK_SECONDS / LONG_SPEED)
            mark = len(p.output)
            p.write(b"x")
            keys += 1
            p.read_until(FULL_FRAME, start=mark)
            if savers == 1:
                warm = memory_sample(p)
        p.read_for(0.2)
        end = memory_sample(p)
        clock_kib = sum(kib for path, kib in p.resident_by_file().items() if path not in own_files)
        captions = captions_in(p.output)
        alive = p.process.poll() is None
        real = time.monotonic() - began
    finally:
        p.close()
    return start, warm, end, savers, keys, captions, alive, real, clock_kib


def files_mapped_unwrapped():
    """The files the program maps of its own, without the sped-up clock."""
    p = preloadable_vorskutil()
    try:
        p.read_until(FULL_FRAME)
        p.read_for(0.2)
        return set(p.resident_by_file())
    finally:
        p.close()


LONG_RSS_SLACK_KIB = 64
LONG_HOURS = 8  # with --long; an hour otherwise, ten minutes with --quick


def long_run_figures(args):
    clock_minutes = LONG_HOURS * 60 if args.long else 10 if args.quick else 60
    start, warm, end, savers, keys, captions, alive, real, clock_kib = long_run(clock_minutes)
    # The preloaded clock library and what it loads are not the program's;
    # the twin's shared C library is, but the shipped program has none.
    own_peak = end[1] - clock_kib
    grew = end[0] - warm[0]
    changed = sorted(set(start[2].items()) ^ set(end[2].items()))
    return [
        row(f"long run x{LONG_SPEED}, {clock_minutes} clock min: savers/keys", f"{savers}/{keys}", "",
            f"({real:.0f} s real)", alive),
        row("long run: captions shown", f"{captions}", "", "(reported)", captions > 0),
        row("long run: resident start/warm/end", f"{start[0]}/{warm[0]}/{end[0]}", "KiB",
            f"end-warm <= {LONG_RSS_SLACK_KIB} KiB", grew <= LONG_RSS_SLACK_KIB and alive),
        row("long run: peak resident start/end", f"{start[1]}/{end[1]}", "KiB",
            f"end-warm <= {LONG_RSS_SLACK_KIB} KiB", end[1] - warm[1] <= LONG_RSS_SLACK_KIB),
        row("long run: resident pages of the sped-up clock", f"{clock_kib}", "KiB", "(reported)", True),
        row("long run: twin's peak less the clock's pages", f"{own_peak}", "KiB", "(reported)", True),
        row("long run: open descriptors start/end", f"{len(start[2])}/{len(end[2])}", "",
            "the same ones", not changed),
    ] + [row(f"  changed: {number} {target}"[:48], "", "", "", False) for number, target in changed]


RESIDENT_LIMIT_KIB = 2048
REAL_SAVERS = 2
REAL_SAVER_SECONDS = 10


def read_all_for(programs, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for p in programs:
            p.read_for(min(0.05, max(0.0, deadline - time.monotonic())))


def real_clock_run(programs):
    """The shipped program (and the twin beside it, fed the same keys) on the
    real clock: savers that a key ends, and before every other one a key
    that restarts the count halfway."""
    for p in programs:
        p.read_until(FULL_FRAME)
    keys = 0
    for saver in range(REAL_SAVERS):
        if saver % 2 == 1:
            read_all_for(programs, IDLE_LIMIT / 2)
            for p in programs:
                p.write(b"x")  # no menu key: only restarts the count
            keys += 1
        marks = [len(p.output) for p in programs]
        for p, mark in zip(programs, marks):
            read_until_caption(p, mark, timeout=IDLE_LIMIT + 15)
        read_all_for(programs, REAL_SAVER_SECONDS)
        marks = [len(p.output) for p in programs]
        for p in programs:
            p.write(b"x")
        keys += 1
        for p, mark in zip(programs, marks):
            p.read_until(FULL_FRAME, start=mark)
    read_all_for(programs, 0.2)
    return keys


def real_clock_figures(args):
    """Peak resident size after savers and keys on the real clock, of the
    shipped static program itself: a preloaded clock cannot reach it."""
    shipped = vorskutil()
    twin = preloadable_vorskutil() if os.path.exists(os.path.join(BUILD, PRELOADABLE)) else None
    programs = [shipped] + ([twin] if twin else [])
    began = time.monotonic()
    try:
        keys = real_clock_run(programs)
        peaks = [p.peak_resident_kib() for p in programs]
        alive = shipped.process.poll() is None
        captions = captions_in(shipped.output)
    finally:
        for p in programs:
            p.close()
    real = time.monotonic() - began
    rows = [
        row("real clock: savers/keys", f"{REAL_SAVERS}/{keys}", "", f"({real:.0f} s real)",
            alive and captions > 0),
        row("real clock: peak resident after savers and keys", f"{peaks[0]}", "KiB",
            f"<= {RESIDENT_LIMIT_KIB} KiB", alive and peaks[0] <= RESIDENT_LIMIT_KIB),
    ]
    if twin:
        rows.append(row("real clock: the same, dynamic twin", f"{peaks[1]}", "KiB", "(compared)", True))
    return rows


def dialog_figures(args):
    """dialog's message box in the same pseudo-terminal, for comparison."""
    p = PtyProgram(DIALOG_ARGUMENTS)
    try:
        p.read_until(b"Vorskaldreach")
        p.read_for(0.5)
        peak = p.peak_resident_kib()
    finally:
        p.close()
    return [row("dialog --msgbox, peak resident size", f"{peak}", "KiB", "(compared)", True)]


def idle_peak_kib(program):
    p = program()
    try:
        p.read_until(FULL_FRAME)
        p.read_for(0.5)
        return p.peak_resident_kib()
    finally:
        p.close()


def base_figures(args):
    idle_seconds = 5.0 if args.quick else 20.0
    rows = []
    frame, dialog_frame = first_frame_ms()
    rows.append(row("time to first complete frame (median)", f"{frame:.1f}", "ms",
                    f"< dialog's {dialog_frame:.1f} ms", frame < dialog_frame))
    rows.append(row("dialog --msgbox, first complete frame (median)", f"{dialog_frame:.1f}", "ms",
                    "(compared)", True))
    cpu, rate, peak = idle_figures(idle_seconds)
    rows.append(row(f"idle option screen, processor ({idle_seconds:.0f} s)", f"{cpu:.2f}", "% core", "< 0.5 %", cpu < 0.5))
    rows.append(row("idle option screen, bytes to the terminal", f"{rate:.1f}", "B/s", "<= 40 B/s", rate <= 40))
    key = key_redraw_ms()
    rows.append(row("key to settled redraw (median)", f"{key:.2f}", "ms", "< 10 ms", key < 10))
    rows.append(row("peak resident size, idle", f"{peak}", "KiB", f"<= {RESIDENT_LIMIT_KIB} KiB",
                    peak <= RESIDENT_LIMIT_KIB))
    if os.path.exists(os.path.join(BUILD, PRELOADABLE)):
        rows.append(row("peak resident size, idle, dynamic twin", f"{idle_peak_kib(preloadable_vorskutil)}",
                        "KiB", "(compared)", True))
    return rows


def main():
    global BUILD
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--quick", action="store_true", help="shorter idle, saver and long runs")
    parser.add_argument("--full", action="store_true", help="also the saver on the real clock (a minute more)")
    parser.add_argument("--long", action="store_true",
                        help=f"{LONG_HOURS} clock hours of idle time instead of one (minutes of real time)")
    parser.add_argument("--only", help="comma-separated figure functions, e.g. saver_figures")
    args = parser.parse_args()
    BUILD = os.path.abspath(args.build)
    chosen = [base_figures] + EXTRA_FIGURES
    if args.only:
        chosen = [f for f in chosen if f.__name__ in args.only.split(",")]

    lines = table_head()
    load_before = os.getloadavg()[0]
    for figures in chosen:
        try:
            lines.extend(figures(args))
        except Exception as failure:  # a figure that cannot be taken is shown, not hidden
            lines.append(row(f"{figures.__name__} could not run", type(failure).__name__, "",
                             str(failure)[:18], False))
    # Other work on the machine slows the timed figures; this shows how much there was.
    lines.append(row("machine load average (1 min), start/end",
                     f"{load_before:.2f}/{os.getloadavg()[0]:.2f}", "", f"({os.cpu_count()} cores)", True))
    print("\n".join(lines))


# Later figures append functions here that take the arguments and return table rows.
EXTRA_FIGURES = [dialog_figures, saver_figures, uninstall_figures, dos_uninstall_figures, dos_change_figures,
                 long_run_figures, real_clock_figures]

if __name__ == "__main__":
    main()
