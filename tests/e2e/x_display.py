"""Real terminal emulators on a private virtual X display.

An XDisplay starts Xvfb on a display number that Xvfb itself finds free and
stops it, with every emulator started on it, when closed. An Emulator runs
one command in one emulator window: keys are typed with xdotool (real key
presses through the X server, so the emulator turns them into bytes as it
would for a person), the program's output is kept in a typescript so that
waits can tell when a screen is up, and screenshots are read by pixel.
"""
import collections
import os
import select
import shlex
import shutil
import struct
import subprocess
import tempfile
import time

from support import DEFAULT_TIMEOUT, end_tree, wait

SCREEN_SIZE = "1280x1024x24"
COLOURS_VARIABLE = "VORSKUTIL_COLORS"


def require(*programs):
    """A missing program fails the test: the tests' packages are installed
    by make deps, so a gap is an error, never a reason to skip."""
    missing = [name for name in programs if shutil.which(name) is None]
    if missing:
        raise AssertionError("missing programs (run make deps): " + ", ".join(missing))


def _end(process):
    """Ends a process this module started and every process below it, by
    id, and reaps it."""
    end_tree(process.pid)
    process.wait()


class XDisplay:
    def __init__(self):
        require("Xvfb", "xdotool", "xwd", "script")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN_SIZE, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        self.emulators = []
        try:
            number = self._read_number(read_end)
        finally:
            os.close(read_end)
        if not number:
            self.close()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number

    @staticmethod
    def _read_number(read_end):
        """Xvfb writes the number, then a newline, once it takes
        connections; closing the pipe before the newline would end it."""
        text = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not text.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                break
            text += chunk
        return text.decode().strip() if text.endswith(b"\n") else ""

    def close(self):
        for emulator in self.emulators:
            emulator.close()
        _end(self.process)

    def xdotool(self, *args, timeout=DEFAULT_TIMEOUT):
        return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name),
                              capture_output=True, text=True, timeout=timeout, check=True).stdout


class Emulator:
    """One emulator window running `command` through a wrapper that records
    the program's output and exit status, then keeps the window open."""

    counter = 0

    def __init__(self, display, argv, title, command, env=None, run=("-e",)):
        """argv starts the emulator ({title} stands for the window's title);
        `run` is how it takes the command to run: the wrapper goes after it
        as `sh wrapper`, or in place of "{wrapper}" when `run` names it (a
        file of commands for a remote shell)."""
        Emulator.counter += 1
        self.display = display
        self.title = f"{title}-{os.getpid()}-{Emulator.counter}"
        self.tmp = tempfile.mkdtemp(prefix="vorsk-emu-")
        self.typescript = os.path.join(self.tmp, "typescript")
        self.status_file = os.path.join(self.tmp, "status")
        home = os.path.join(self.tmp, "home")
        os.makedirs(home)
        variables = {"HOME": home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        variables.update(env or {})
        exports = "".join(f"export {k}={shlex.quote(v)}\n" for k, v in variables.items())
        # script passes the emulator's bytes through unchanged both ways and
        # keeps a copy of the output to wait on.
        wrapper = os.path.join(self.tmp, "run.sh")
        with open(wrapper, "w") as f:
            f.write(f"unset COLORTERM {COLOURS_VARIABLE}\n{exports}"
                    f"script -qfec {shlex.quote(command)} {shlex.quote(self.typescript)}\n"
                    f"echo $? > {shlex.quote(self.status_file)}\nexec sleep 100000\n")
        argv = [a.replace("{title}", self.title) for a in argv]
        environment = dict(os.environ, DISPLAY=display.name)
        environment.pop("TERM", None)  # each emulator names itself
        self.messages = os.path.join(self.tmp, "messages")
        with open(self.messages, "wb") as messages:
            if "{wrapper}" in run:
                command_argv = [wrapper if a == "{wrapper}" else a for a in run]
            else:
                command_argv = [*run, "sh", wrapper]
            self.process = subprocess.Popen([*argv, *command_argv], env=environment,
                                            stdin=subprocess.DEVNULL, stdout=messages,
                                            stderr=messages, start_new_session=True)
        display.emulators.append(self)
        self.window = self._find_window()
        display.xdotool("windowmove", self.window, "0", "0")
        display.xdotool("mousemove", "--window", self.window, "20", "20")
        display.xdotool("windowfocus", self.window)

    def _find_window(self):
        def windows():
            if self.process.poll() is not None:
                raise AssertionError(f"{self.title} ended at start (status {self.process.returncode}): "
                                     + self.messages_tail())
            try:
                return self.display.xdotool("search", "--onlyvisible", "--name", f"^{self.title}$").split()
            except subprocess.CalledProcessError:
                return []
        return wait(windows, what=f"a window for {self.title}", seen=lambda _: "its messages: " + self.messages_tail(),
                    every=0.05)[0]

    def messages_tail(self):
        with open(self.messages, errors="replace") as f:
            return f.read()[-600:]

    def close(self):
        # The emulator's shell, script and the program each lead a session
        # of their own: ending the emulator's group would leave them running.
        _end(self.process)
        shutil.rmtree(self.tmp, ignore_errors=True)

    # input
    def type(self, text):
        self.display.xdotool("type", "--delay", "20", text)

    def key(self, *names):
        self.display.xdotool("key", "--delay", "20", *names)

    # output
    def output(self):
        try:
            with open(self.typescript, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def wait_output(self, text, after=0, timeout=DEFAULT_TIMEOUT):
        """Waits until the program has written `text` (or any of a tuple of
        texts) past offset `after`; returns the offset just past it."""
        texts = text if isinstance(text, tuple) else (text,)
        out = wait(self.output, lambda out: any(out.find(t, after) >= 0 for t in texts),
                   f"{text!r} in {self.title}", timeout, seen=lambda out: "output tail:\n" + repr(out[-400:]),
                   every=0.05)
        at, length = min((at, len(t)) for t in texts if (at := out.find(t, after)) >= 0)
        return at + length

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        def status():
            try:
                with open(self.status_file) as f:
                    return f.read().strip()
            except FileNotFoundError:
                return ""
        return int(wait(status, what=f"the program in {self.title} to end", timeout=timeout,
                        seen=lambda _: "output tail:\n" + repr(self.output()[-400:]), every=0.05))

    def screenshot(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window],
                              env=dict(os.environ, DISPLAY=self.display.name),
                              capture_output=True, check=True, timeout=DEFAULT_TIMEOUT).stdout
        return Picture.from_xwd(data)

    def wait_picture(self, condition, what, seen, timeout=DEFAULT_TIMEOUT, held=0.0):
        """Screenshots until one meets the condition, or until every one
        taken over `held` seconds has, and returns the last; at the
        timeout, fails saying `what` was awaited and what the last picture
        showed (`seen` describes a picture)."""
        since = [None]

        def held_long_enough(picture):
            now = time.monotonic()
            since[0] = (since[0] or now) if condition(picture) else None
            return since[0] is not None and now - since[0] >= held
        return wait(self.screenshot, held_long_enough, f"{what} in {self.title}", timeout,
                    seen=lambda picture: "the picture showed " + seen(picture), every=0.1)


class Picture:
    """An RGB picture read from xwd's ZPixmap output (24 or 32 bits a pixel)."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def from_xwd(cls, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, pixmap_format = fields[0], fields[2]
        width, height, byte_order = fields[4], fields[5], fields[7]
        bits_per_pixel, bytes_per_line = fields[11], fields[12]
        masks = fields[14:17]
        colours = fields[19]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise AssertionError(f"unexpected xwd picture: format {pixmap_format}, {bits_per_pixel} bits")
        start = header_size + colours * 12
        size = bits_per_pixel // 8
        order = "little" if byte_order == 0 else "big"
        shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
        pixels = []
        for y in range(height):
            line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
            for x in range(width):
                value = int.from_bytes(line[x * size:(x + 1) * size], order)
                pixels.append(tuple((value & m) >> s for m, s in zip(masks, shifts)))
        return cls(width, height, pixels)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def colours(self, left, top, right, bottom):
        """How often each colour shows in the box (right and bottom excluded)."""
        counts = collections.Counter()
        for y in range(max(top, 0), min(bottom, self.height)):
            row = y * self.width
            counts.update(self.pixels[row + max(left, 0):row + min(right, self.width)])
        return counts

    def box_of(self, colour):
        """The bounding box (left, top, right, bottom) of a colour, or None."""
        xs, ys = [], []
        for i, pixel in enumerate(self.pixels):
            if pixel == colour:
                xs.append(i % self.width)
                ys.append(i // self.width)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def relative_luminance(rgb):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((relative_luminance(a), relative_luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)
