#pragma once
// Watching a running command for stopped processes. Nobody here could
// continue one later, so each is continued; when one stops again at once,
// the whole command is ended: asked to end (SIGTERM, continued so that it
// can), so that it can remove what it made, and killed after a grace. Our
// child tells of its own stops; the rest of the command (its session, and
// every process started from it, which may have left that session) is
// looked over every so often.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

#include "process/child.h"
#include "process/command_groups.h"

namespace vorsk {

using SteadyTime = std::chrono::steady_clock::time_point;

struct StopWatch {
    std::optional<SteadyTime> continuedAt;  // when a stopped process was last continued
    bool tableReadable = true;              // false once /proc could not be read
    SteadyTime nextLook{};
    // Once the command is being ended: when what is left of it is killed,
    // and its groups.
    std::optional<SteadyTime> killAt;
    std::vector<pid_t> endedGroups;
};

// The watch of a command started at `now`: its first look over the rest
// of the command comes a look's time later, as nothing of it can have
// stopped yet; a short command ends before any.
StopWatch startWatch(SteadyTime now);

// When the watch must look again at the latest: the next look, or the kill
// of a command being ended if that comes first.
SteadyTime nextWatch(const StopWatch& watch);

// The operator's break key has ended the command: all of it is asked to end
// and killed a second later (sooner, when it was being ended already).
void endOnBreak(StopWatch& watch, pid_t leader, SteadyTime now);

// Deals with the child's own state and, when it is time (or the child has
// stopped, so that one stop is dealt with once), with the rest of the
// command. False once the child has ended.
bool watchForStops(StopWatch& watch, Child& child, SteadyTime now);

}  // namespace vorsk
