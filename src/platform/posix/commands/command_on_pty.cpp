#include "platform/posix/commands/command_on_pty.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/host_report.h"
#include "base/screen_handover.h"
#include "platform/posix/commands/command_pty.h"
#include "process/child_start.h"
#include "process/program_trust.h"
#include "process/word_list.h"
#include "system/signal_set.h"
#include "terminal/key_handover.h"

namespace vorsk {

namespace {

NotStarted startResultFor(int error) {
    if (error == ENOMEM || error == EAGAIN) return {StartResult::OutOfMemory, {}};
    return {StartResult::Failed, {}};
}

bool isTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

bool isEntryOf(std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

ChildDescription onPty(const ProgramStart& start, char* const* environment, int slave,
                       bool terminalInput, int keptOpen) {
    ChildDescription child;
    child.program = &start;
    child.environment = environment;
    child.streams = {terminalInput ? slave : -1, slave, slave};
    sigfillset(&child.defaultSignals);
    child.mask = signalSet({});
    child.controllingTerminal = slave;
    child.closeOthers = true;
    child.keptOpen = keptOpen;
    // Should we be killed outright, nothing of ours is left to give it a
    // grace or to end it after one.
    child.signalAtOurEnd = SIGKILL;
    return child;
}

// Exactly the file that passes the checks is started, whatever its name
// leads to by then.
TrustCheck checkedProgram(const std::string& path) {
    const char* searchPath = getenv("PATH");
    return openTrustedCommand(path, searchPath ? searchPath : "", currentOperator());
}

}  // namespace

std::vector<std::string> inheritedEnvironment() {
    std::vector<std::string> entries = ownEnvironment();
    std::erase_if(entries, [](const std::string& entry) {
        return isEntryOf(entry, kHandedScreenVariable) || isEntryOf(entry, kHostReportVariable) ||
               isEntryOf(entry, kHandedKeysVariable);
    });
    return entries;
}

std::variant<CommandOnPty, NotStarted> startOnPty(PtyStart start) {
    const bool terminalInput = isTerminal(start.keys);
    CommandOnPty command;
    command.terminalInput = terminalInput;
    if (const int error = openCommandPty(command.pty); error != 0) return startResultFor(error);
    if (terminalInput) {
        matchOperatorTerminal(command.pty.slave.get(), start.keys);
        placeTypedAhead(command.pty.master.get(), command.pty.slave.get(), start.typedAhead);
    }

    // An empty path: where we are, and so the bundled interpreter beside
    // us, is unknown.
    if (start.path.empty()) return NotStarted{StartResult::Failed, std::string(kOwnPlaceUnknown)};
    const TrustCheck program = checkedProgram(start.path);
    if (!program) return NotStarted{StartResult::Failed, program.problem()};
    if (const Result<> possible = startable(*program); !possible)
        return NotStarted{StartResult::Failed, possible.problem()};
    const ProgramStart planned = planStart(*program, start.args);
    const WordList environment(std::move(start.environment));
    auto started = startChild(
        onPty(planned, environment.data(), command.pty.slave.get(), terminalInput, start.keptOpen));
    if (const auto* failure = std::get_if<StartFailure>(&started))
        return startResultFor(failure->error);
    command.child = std::move(std::get<Child>(started));
    command.pty.slave.reset();
    return command;
}

}  // namespace vorsk
