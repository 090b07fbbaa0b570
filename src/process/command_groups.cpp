#include "process/command_groups.h"

#include <algorithm>
#include <map>
#include <set>

namespace vorsk {

namespace {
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

}  // namespace vorsk
