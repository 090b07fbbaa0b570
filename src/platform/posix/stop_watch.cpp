#include "platform/posix/stop_watch.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/stop_rule.h"

namespace vorsk {

namespace {
// How often the command is looked over for a stopped process that is not
// our own child, and so tells us of nothing. Well under the second in which
// a stop again ends the command; a look costs a read of every process's
// /proc entry.
constexpr std::chrono::milliseconds kLookTime{500};
// How long a command asked to end by the stop rule has before it is killed.
constexpr std::chrono::milliseconds kEndGrace{3000};
constexpr char kStoppedState = 'T';

void addGroup(std::vector<pid_t>& groups, pid_t group) {
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
}

// A setsid() takes a process out of the command's session, not out of its
// descent: followed from parent to child.
std::set<pid_t> descendantsOf(const std::vector<ProcessStatus>& table, pid_t leader) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const ProcessStatus& process : table) children[process.parent].push_back(process.pid);
    std::set<pid_t> found;
    std::vector<pid_t> next{leader};
    while (!next.empty()) {
        const pid_t parent = next.back();
        next.pop_back();
        for (const pid_t child : children[parent]) {
            if (found.insert(child).second) next.push_back(child);
        }
    }
    return found;
}

CommandGroups lookOverCommand(StopWatch& watch, pid_t leader, bool leaderStopped) {
    if (watch.tableReadable) {
        if (const auto table = allProcesses()) return commandGroups(*table, leader, leaderStopped);
        watch.tableReadable = false;
    }
    return commandGroups({}, leader, leaderStopped);
}

void killGroups(const std::vector<pid_t>& groups) {
    for (const pid_t group : groups) kill(-group, SIGKILL);
}

void endCommand(StopWatch& watch, const std::vector<pid_t>& groups, SteadyTime now) {
    for (const pid_t group : groups) {
        kill(-group, SIGTERM);
        kill(-group, SIGCONT);
    }
    watch.endedGroups = groups;
    watch.killAt = now + kEndGrace;
}

void dealWithStops(StopWatch& watch, const CommandGroups& groups, SteadyTime now) {
    if (watch.killAt && now >= *watch.killAt) {
        killGroups(watch.endedGroups);
        killGroups(groups.all);
        return;
    }
    if (groups.stopped.empty()) return;
    if (watch.killAt) {  // being ended: stopping again cannot hold the end
        for (const pid_t group : groups.stopped) kill(-group, SIGCONT);
        return;
    }
    if (answerToStop(watch.continuedAt, now) == StopAnswer::End) {
        endCommand(watch, groups.all, now);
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
    const std::set<pid_t> descendants = descendantsOf(table, leader);
    for (const ProcessStatus& process : table) {
        if (process.session != leader && !descendants.contains(process.pid)) continue;
        addGroup(groups.all, process.group);
        if (process.state == kStoppedState) addGroup(groups.stopped, process.group);
    }
    return groups;
}

StopWatch startWatch(SteadyTime now) {
    StopWatch watch;
    watch.nextLook = now + kLookTime;
    return watch;
}

SteadyTime nextWatch(const StopWatch& watch) {
    return watch.killAt ? std::min(*watch.killAt, watch.nextLook) : watch.nextLook;
}

bool watchForStops(StopWatch& watch, Child& child, SteadyTime now) {
    const pid_t leader = child.pid();
    const ChildEvent event = child.wait(WNOHANG | WUNTRACED);
    if (event.state == ChildState::Ended) {
        // What of the command would not end when asked is killed with it.
        if (watch.killAt) killGroups(watch.endedGroups);
        return false;
    }
    const bool childStopped = event.state == ChildState::Stopped;
    const bool killDue = watch.killAt && now >= *watch.killAt;
    if (!childStopped && !killDue && now < watch.nextLook) return true;
    watch.nextLook = now + kLookTime;
    dealWithStops(watch, lookOverCommand(watch, leader, childStopped), now);
    return true;
}

}  // namespace vorsk
