"""Ending what a test started, by process id: a process and every process
below it, those that left its process group or session included (a
terminal emulator's shell, script's child, a tmux pane's program).

A process is named by its id and its start time, so that an id the system
has given to a newer process is never signalled."""
import os
import signal
import time

GRACE = 3.0


def _stat(pid):
    """(parent id, state, start time) of a process, None when gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[1]), fields[0], int(fields[19])


def tree(pid):
    """The process and all below it, as (id, start time) pairs, parents
    first; empty when it is gone."""
    children = {}
    started = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        stat = _stat(int(name))
        if stat is not None:
            children.setdefault(stat[0], []).append(int(name))
            started[int(name)] = stat[2]
    if pid not in started:
        return []
    found, queue = [], [pid]
    while queue:
        current = queue.pop(0)
        found.append((current, started[current]))
        queue.extend(children.get(current, []))
    return found


def alive(process):
    """Whether the (id, start time) pair still names a running process; a
    zombie has ended."""
    pid, start = process
    stat = _stat(pid)
    return stat is not None and stat[2] == start and stat[1] != "Z"


def _signal(processes, sig):
    for process in processes:
        if alive(process):
            try:
                os.kill(process[0], sig)
            except ProcessLookupError:
                pass


def _wait_gone(processes, timeout):
    deadline = time.monotonic() + timeout
    while any(alive(p) for p in processes):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def end(processes, grace=GRACE):
    """Ends the processes: those that do not go within the grace after
    SIGTERM get SIGKILL. Returns those still running after that (none,
    unless the system could not end them)."""
    if _wait_gone(processes, 0):
        return []
    _signal(processes, signal.SIGTERM)
    if not _wait_gone(processes, grace):
        _signal(processes, signal.SIGKILL)
        _wait_gone(processes, grace)
    return [p for p in processes if alive(p)]


def end_tree(pid, grace=GRACE):
    return end(tree(pid), grace)
