#pragma once
// The process groups of a running command, from a process table: those of
// its session and those of every process started from it, which may have
// left that session. Pure.
#include <sys/types.h>

#include <vector>

#include "system/linux/process_table.h"

namespace vorsk {

// The groups that hold a stopped process, and all of them; the command's
// own group is always among them.
struct CommandGroups {
    std::vector<pid_t> stopped;
    std::vector<pid_t> all;
};

// The groups of the command led by `leader`; `leaderStopped` counts its own
// group as stopped whatever the table says.
CommandGroups commandGroups(const std::vector<ProcessStatus>& table, pid_t leader,
                            bool leaderStopped);

}  // namespace vorsk
