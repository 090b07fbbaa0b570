#include "platform/posix/commands/unattended_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <variant>

#include "core/interpreter_path.h"
#include "core/platform.h"
#include "platform/posix/commands/command_on_pty.h"
#include "platform/posix/commands/host_report_pipe.h"
#include "platform/posix/commands/left_behind.h"
#include "process/child_start.h"
#include "process/program_trust.h"
#include "process/word_list.h"
#include "system/linux/linux_calls.h"
#include "system/signal_set.h"
#include "system/standard_streams.h"

namespace vorsk {

UnattendedOutcome runOnOwnStreams(const std::string& path, const std::vector<std::string>& args) {
    // The program's streams are its own: a closed one is the null device.
    openMissingStandardStreams(MissingOutput::Discarded);
    // An empty path: where we are, and so the bundled interpreter, is unknown.
    if (path.empty())
        return {std::nullopt,
                std::string(kBundledInterpreter) + ": " + std::string(kOwnPlaceUnknown)};
    const char* searchPath = std::getenv("PATH");
    const TrustCheck checked =
        openTrustedCommand(path, searchPath ? searchPath : "", currentOperator());
    if (!checked) return {std::nullopt, path + ": " + checked.problem()};
    // As on the screen: what the command leaves behind is ours to end.
    adoptOrphans();
    const std::set<pid_t> before = childrenBeforeCommand();
    const ProgramStart planned = planStart(*checked, args);
    HostReportPipe report = openHostReport(path, runningExecutableDirectory());
    std::vector<std::string> entries = inheritedEnvironment();
    addHostReport(entries, report);
    const WordList environment(std::move(entries));
    ChildDescription description;
    description.program = &planned;
    description.environment = environment.data();
    description.streams = {STDIN_FILENO, STDOUT_FILENO, STDOUT_FILENO};
    sigfillset(&description.defaultSignals);
    description.mask = signalSet({});
    description.closeOthers = true;
    description.keptOpen = report.theirs.get();
    // Ended with us, however we end: nobody would wait for it afterwards.
    description.signalAtOurEnd = SIGKILL;
    auto started = startChild(description);
    report.theirs.reset();
    if (const auto* failure = std::get_if<StartFailure>(&started))
        return {std::nullopt, path + ": " + std::strerror(failure->error)};
    Child child = std::move(std::get<Child>(started));
    const auto status = child.wait().status;
    endLeftBehind(before);
    const HostReport said = readReport(report);
    // No prompt of ours follows: our input's next reader gets them.
    typeAgain(STDIN_FILENO, said.unreadKeys);
    return {status, {}, said.cannotRunHere};
}

}  // namespace vorsk
