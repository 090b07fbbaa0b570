#pragma once
// The processes on this host, as /proc tells them: a command runs in a
// session of its own, and any process in it, or started from it, can stop
// and hold the command, not only the one that was started.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace vorsk {

struct ProcessStatus {
    pid_t pid = 0;
    char state = '?';  // 'T': stopped by a signal ('t', stopped by a debugger, is not)
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

// One /proc/<pid>/stat line; nullopt when it is not one. The name between
// the parentheses may hold anything, parentheses and spaces included.
std::optional<ProcessStatus> parseProcessStatus(std::string_view stat);

// The ids of a /proc children listing (numbers apart by spaces), at most
// `room` of them into `ids`; how many were put. It allocates nothing, so
// that a signal handler may use it.
std::size_t parseChildList(std::string_view listing, pid_t* ids, std::size_t room);

// Our own children, as /proc lists them: those we started and those we
// adopted; empty when /proc cannot say.
std::set<pid_t> ourChildren();

// Every process there is; nullopt when /proc cannot be read.
std::optional<std::vector<ProcessStatus>> allProcesses();

}  // namespace vorsk
