#include "platform/posix/commands/stop_watch.h"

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
// How long a command asked to end by the stop rule has before it is killed,
// and one the operator ended with the break key.
constexpr std::chrono::milliseconds kEndGrace{3000};
constexpr std::chrono::milliseconds kBreakGrace{1000};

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

void endCommand(StopWatch& watch, const std::vector<pid_t>& groups, SteadyTime killAt) {
    for (const pid_t group : groups) {
        kill(-group, SIGTERM);
        kill(-group, SIGCONT);
    }
    watch.endedGroups = groups;
    watch.killAt = killAt;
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
        endCommand(watch, groups.all, now + kEndGrace);
        return;
    }
    for (const pid_t group : groups.stopped) kill(-group, SIGCONT);
    watch.continuedAt = now;
}

}  // namespace

void endOnBreak(StopWatch& watch, pid_t leader, SteadyTime now) {
    const SteadyTime killAt = now + kBreakGrace;
    if (watch.killAt && *watch.killAt <= killAt) return;
    endCommand(watch, lookOverCommand(watch, leader, false).all, killAt);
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
