"""What every end-to-end test leans on: waits, the processes a test started,
and the stand-in scripts it runs.

A process may end and be reaped at any moment, also between the open and
the read of a file of /proc: whatever fails there reads as gone. A process
is named by its id and its start time, and only processes that bear this
test process's mark in their environment are ever signalled: an id that
the system has given to a newer process, another program's above all (ids
come round again within minutes on a busy machine), is never ended."""
import collections
import fcntl
import os
import secrets
import signal
import struct
import termios
import time

DEFAULT_TIMEOUT = float(os.environ.get("VORSK_E2E_TIMEOUT", "10"))
POLL = 0.02
# How long the processes being ended get after SIGTERM, before SIGKILL.
GRACE = 3.0
# Inherited by every process the tests start.
MARK_VARIABLE = "VORSK_E2E_MARK"
os.environ[MARK_VARIABLE] = f"{os.getpid()}-{secrets.token_hex(8)}"
MARK = f"{MARK_VARIABLE}={os.environ[MARK_VARIABLE]}".encode()


class WaitTimeout(AssertionError):
    pass


def wait(look, until=bool, what="the condition", timeout=DEFAULT_TIMEOUT, seen=repr, every=POLL):
    """Calls look() until until() holds for what it returns, and returns
    that; at the timeout fails naming `what` (text, or a function giving
    it) and what look() returned last, as seen() tells it."""
    deadline = time.monotonic() + timeout
    while True:
        last = look()
        if until(last):
            return last
        if time.monotonic() > deadline:
            awaited = what() if callable(what) else what
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {awaited}; last seen: {seen(last)}")
        time.sleep(every)


def write_script(path, body, mode=0o755):
    """A stand-in program: `body` is its whole text, #! line included."""
    with open(path, "w") as f:
        f.write(body)
    os.chmod(path, mode)
    return path


def pid_in(path):
    """The process id a script wrote to `path`, None before it has."""
    try:
        with open(path) as f:
            text = f.read().strip()
    except FileNotFoundError:
        return None
    return int(text) if text.isdigit() else None


# /proc

Stat = collections.namedtuple("Stat", "parent state start")


def _proc(pid, name):
    """The bytes of /proc/PID/NAME, None when the process is gone or hides it."""
    try:
        with open(f"/proc/{pid}/{name}", "rb") as f:
            return f.read()
    except OSError:
        return None


def pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def stat(pid):
    """Parent id, state letter (R, S, T, Z ...) and start time; None when gone."""
    text = _proc(pid, "stat") or b""
    try:
        fields = text[text.rindex(b")") + 2:].split()
        return Stat(int(fields[1]), fields[0].decode(), int(fields[19]))
    except (ValueError, IndexError):
        return None


def process_state(pid):
    """The state letter of a process, None when gone."""
    found = stat(pid)
    return found.state if found else None


def command_line(pid):
    """The words of a process's command line as bytes, None when gone (a
    zombie has none)."""
    text = _proc(pid, "cmdline")
    return text.rstrip(b"\0").split(b"\0") if text else None


def working_directory(pid):
    """Where a process works, "" when gone."""
    try:
        return os.readlink(f"/proc/{pid}/cwd")
    except OSError:
        return ""


def terminal(pid):
    """The file a process's standard input is (its terminal, as a rule),
    None when gone."""
    try:
        return os.readlink(f"/proc/{pid}/fd/0")
    except OSError:
        return None


def bytes_waiting(descriptor):
    """How many bytes wait unread in the terminal `descriptor` is open on."""
    return struct.unpack("i", fcntl.ioctl(descriptor, termios.FIONREAD, b"\0" * 4))[0]


def status_field(pid, name):
    """A field of /proc/PID/status (VmHWM ...) as text, None when gone or absent."""
    text = _proc(pid, "status")
    for line in (text or b"").decode(errors="replace").splitlines():
        key, _, value = line.partition(":")
        if key == name:
            return value.strip()
    return None


# Processes a test started

def tree(pid):
    """The process and all below it, those that left its process group or
    session included, as (id, start time) pairs, parents first; empty when
    it is gone or pid is None."""
    return _below([pid], _snapshot()) if pid is not None else []


def _snapshot():
    """{id: Stat} of every process running now."""
    found = {}
    for pid in pids():
        process = stat(pid)
        if process is not None:
            found[pid] = process
    return found


def _below(roots, processes):
    children = collections.defaultdict(list)
    for pid, process in processes.items():
        children[process.parent].append(pid)
    found, queue, seen = [], [pid for pid in roots if pid in processes], set()
    while queue:
        current = queue.pop(0)
        if current not in seen:
            seen.add(current)
            found.append((current, processes[current].start))
            queue.extend(children[current])
    return found


def marked(environment):
    """An environment of the test's own choosing, with the mark."""
    return dict(environment, **{MARK_VARIABLE: os.environ[MARK_VARIABLE]})


def started_here(pid):
    """Whether the process bears the mark of this test process."""
    return MARK in (_proc(pid, "environ") or b"").split(b"\0")


def alive(process):
    """Whether the (id, start time) pair still names a running process; a
    zombie has ended."""
    pid, start = process
    found = stat(pid)
    return found is not None and found.start == start and found.state != "Z"


def _signal(processes, sig):
    for process in processes:
        if alive(process):
            try:
                os.kill(process[0], sig)
            except ProcessLookupError:
                pass


def _gone(processes, timeout):
    try:
        wait(lambda: [p for p in processes if alive(p)], until=lambda left: not left, timeout=timeout)
        return True
    except WaitTimeout:
        return False


def end(processes, grace=GRACE):
    """Ends the processes and every process now below one of them: those
    that do not go within the grace after SIGTERM (stopped ones are
    continued to take it) get SIGKILL. Returns those still running after
    that (none, unless the system could not end them)."""
    snapshot = _snapshot()
    processes = [process for process in _below([pid for pid, start in processes if pid in snapshot
                                                and snapshot[pid].start == start], snapshot)
                 if started_here(process[0])]
    if _gone(processes, 0):
        return []
    _signal(processes, signal.SIGTERM)
    _signal(processes, signal.SIGCONT)
    if not _gone(processes, grace):
        _signal(processes, signal.SIGKILL)
        _gone(processes, grace)
    return [p for p in processes if alive(p)]


def end_tree(pid, grace=GRACE):
    return end(tree(pid), grace)


def end_at_cleanup(test, processes):
    """Has the test end, however it ends, what processes() names then:
    (id, start time) pairs, as tree() gives them."""
    test.addCleanup(lambda: end(processes()))
