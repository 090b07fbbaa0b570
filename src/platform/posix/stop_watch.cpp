#include "platform/posix/stop_watch.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

#include "base/stop_rule.h"

namespace vorsk {

namespace {
// How often the command is looked over for a stopped process that is not
// our own child, and so tells us of nothing. Well under the second in which
// a stop again ends the command; a look costs a read of every process's
// /proc entry.
constexpr std::chrono::milliseconds kLookTime{500};
constexpr char kStoppedState = 'T';

void addGroup(std::vector<pid_t>& groups, pid_t group) {
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
}

CommandGroups lookOverCommand(StopWatch& watch, pid_t leader, bool leaderStopped) {
    if (watch.tableReadable) {
        if (const auto table = allProcesses()) return commandGroups(*table, leader, leaderStopped);
        watch.tableReadable = false;
    }
    return commandGroups({}, leader, leaderStopped);
}

void dealWithStops(StopWatch& watch, const CommandGroups& groups, SteadyTime now) {
    if (groups.stopped.empty()) return;
    if (answerToStop(watch.continuedAt, now) == StopAnswer::End) {
        for (const pid_t group : groups.all) kill(-group, SIGKILL);
        return;
    }
    for (const pid_t group : groups.stopped) kill(-group, SIGCONT);
    watch.continuedAt = now;
}

}  // namespace

CommandGroups commandGroups(const std::vector<ProcessStatus>& table, pid_t leader,
                            bool leaderStopped) {
    CommandGroups groups;
    addGroup(groups.all, leader);
    if (leaderStopped) addGroup(groups.stopped, leader);
    for (const ProcessStatus& process : table) {
        if (process.session != leader) continue;
        addGroup(groups.all, process.group);
        if (process.state == kStoppedState) addGroup(groups.stopped, process.group);
    }
    return groups;
}

bool watchForStops(StopWatch& watch, Child& child, SteadyTime now) {
    const pid_t leader = child.pid();
    const ChildEvent event = child.wait(WNOHANG | WUNTRACED);
    if (event.state == ChildState::Ended) return false;
    const bool childStopped = event.state == ChildState::Stopped;
    if (!childStopped && now < watch.nextLook) return true;
    watch.nextLook = now + kLookTime;
    dealWithStops(watch, lookOverCommand(watch, leader, childStopped), now);
    return true;
}

}  // namespace vorsk
