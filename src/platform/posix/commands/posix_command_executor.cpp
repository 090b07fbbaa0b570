#include "platform/posix/commands/posix_command_executor.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/screen_handover.h"
#include "core/console.h"
#include "core/interpreter_path.h"
#include "core/platform.h"
#include "platform/posix/commands/command_io_loop.h"
#include "platform/posix/commands/command_pty.h"
#include "platform/posix/commands/host_report_pipe.h"
#include "platform/posix/commands/left_behind.h"
#include "system/linux/linux_calls.h"
#include "terminal/key_handover.h"
#include "terminal/unread_tail.h"

namespace vorsk {

namespace {

constexpr std::string_view kInterpreter = "Command interpreter ";
constexpr std::string_view kNotStarted = " not started: ";

// The screen as a DOS program finds it: with a wrap pending, the cursor
// is already at the start of the next row.
TextScreen screenToHand(const Screen& screen) {
    TextScreen handed;
    handed.cells = screen.cells();
    handed.row = screen.row() - 1;
    handed.column = screen.column() - 1;
    if (handed.column >= kColumns) {
        handed.column = 0;
        handed.row = std::min(handed.row + 1, kRows - 1);
    }
    return handed;
}

// Our environment, with the screen handed to the command, and for the
// bundled interpreter the pipe it reports on and the terminal's keys.
std::vector<std::string> childEnvironment(const Screen& screen, const HostReportPipe& report,
                                          std::string_view handedKeys) {
    std::vector<std::string> entries = inheritedEnvironment();
    entries.push_back(std::string(kHandedScreenVariable) + "=" +
                      encodeHandedScreen(screenToHand(screen)));
    addHostReport(entries, report);
    if (!handedKeys.empty())
        entries.push_back(std::string(kHandedKeysVariable) + "=" + std::string(handedKeys));
    return entries;
}

// The keys the program left unread (first those its interpreter reported
// for a DOS tool, then those waiting in its terminal, typed after them),
// then those read from the operator but not yet passed on: returned as they
// were typed.
void returnUnread(const std::function<void(const std::vector<TypedBytes>&)>& returnUnreadKeys,
                  const std::string& reported, const PseudoTerminal& pty, const CommandRun& run) {
    if (!returnUnreadKeys) return;
    const std::string left = reported + unreadKeys(pty.slaveName) + run.pendingKeys;
    if (!left.empty()) returnUnreadKeys(unreadTail(run.typed, left));
}

}  // namespace

PosixCommandExecutor::PosixCommandExecutor(
    int inputDescriptor, std::function<void(pid_t)> noteChildGroup, TerminalEvents events,
    std::function<void(const std::vector<TypedBytes>&)> returnUnreadKeys,
    const KeySequences& terminalKeys)
    : inputDescriptor_(inputDescriptor),
      noteChildGroup_(std::move(noteChildGroup)),
      events_(std::move(events)),
      returnUnreadKeys_(std::move(returnUnreadKeys)),
      handedKeys_(encodeHandedKeys(terminalKeys)),
      executableDirectory_(runningExecutableDirectory()) {
    adoptOrphans();
}

StartResult PosixCommandExecutor::execute(const std::string& path,
                                          const std::vector<std::string>& args, Console& console,
                                          TypedAhead typedAhead) {
    // Before any start, so that no end or stop of the program goes unseen.
    const ChildSignals childSignals;
    const std::set<pid_t> before = childrenBeforeCommand();
    HostReportPipe report = openHostReport(path, executableDirectory_);
    const bool bundled = isBundledInterpreter(path, executableDirectory_);
    std::vector<TypedBytes> ahead;
    if (typedAhead == TypedAhead::HandedOver && isatty(inputDescriptor_) == 1)
        ahead = console.handOverTypedAhead();
    std::string aheadBytes;
    for (const TypedBytes& chunk : ahead) aheadBytes += chunk.bytes;
    auto started = startOnPty(
        {.path = path,
         .args = args,
         .environment = childEnvironment(console.screen(), report, bundled ? handedKeys_ : ""),
         .keys = inputDescriptor_,
         .keptOpen = report.theirs.get(),
         .typedAhead = std::move(aheadBytes)});
    report.theirs.reset();
    if (const auto* notStarted = std::get_if<NotStarted>(&started)) {
        if (returnUnreadKeys_ && !ahead.empty()) returnUnreadKeys_(ahead);  // still the next keys
        // Said where the failure report follows it.
        if (!notStarted->why.empty())
            console.printText(std::string(kInterpreter) +
                                  (path.empty() ? std::string(kBundledInterpreter) : path) +
                                  std::string(kNotStarted) + notStarted->why,
                              LineEnd::NewLine);
        return notStarted->result;
    }
    auto& command = std::get<CommandOnPty>(started);
    if (noteChildGroup_) noteChildGroup_(command.child.pid());  // it leads its own group
    const HostReport said = runStarted(command, console, childSignals, std::move(ahead), report);
    endLeftBehind(before);
    if (noteChildGroup_) noteChildGroup_(0);
    return said.cannotRunHere ? StartResult::CannotRunHere : StartResult::Started;
}

// `typedAhead`: the keys already waiting in its terminal, as typed.
HostReport PosixCommandExecutor::runStarted(CommandOnPty& command, Console& console,
                                            const ChildSignals& childSignals,
                                            std::vector<TypedBytes> typedAhead,
                                            const HostReportPipe& report) {
    const bool terminalInput = command.terminalInput;
    CommandRun run{.console = console,
                   .output = ChildOutput(console.attribute().cellByte()),
                   .child = command.child,
                   .master = command.pty.master.get(),
                   .keys = terminalInput ? inputDescriptor_ : -1,
                   .childSignals = childSignals,
                   .events = events_,
                   .typed = std::move(typedAhead)};
    runCommandLoop(run);
    HostReport said = readReport(report);
    if (terminalInput) returnUnread(returnUnreadKeys_, said.unreadKeys, command.pty, run);
    return said;
}

}  // namespace vorsk
