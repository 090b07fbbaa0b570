#pragma once
// What a command leaves behind when it ends: processes it started that
// outlive it, in a session of their own (setsid) or not, stopped or not.
// We adopt them as their parent ends (linux_calls.h: adoptOrphans), so by
// the time the command has ended each is a child of ours, or below one.
#include <sys/types.h>

#include <set>

namespace vorsk {

// Our children now, to tell apart from what a command leaves.
std::set<pid_t> childrenBeforeCommand();

// Asks each child of ours that is not among `before` to end (SIGTERM,
// continued so that it can), and those that come up from below it as it
// ends; kills what is left a second later, and reaps them. Without /proc
// nothing is found.
void endLeftBehind(const std::set<pid_t>& before);

}  // namespace vorsk
