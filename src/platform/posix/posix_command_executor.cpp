#include "platform/posix/posix_command_executor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/screen_handover.h"
#include "core/console.h"
#include "platform/posix/command_io_loop.h"
#include "platform/posix/command_pty.h"
#include "process/child_start.h"
#include "process/word_list.h"
#include "terminal/unread_tail.h"

namespace vorsk {

namespace {

StartResult startResultFor(int error) {
    return (error == ENOMEM || error == EAGAIN) ? StartResult::OutOfMemory : StartResult::Failed;
}

bool isTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

// The screen as a DOS program finds it: with a wrap pending, the cursor
// is already at the start of the next row.
TextScreen screenToHand(const Screen& screen) {
    TextScreen handed;
    for (std::size_t i = 0; i < kCells; ++i)
        handed.cells[i] = {screen.cells()[i].code, screen.cells()[i].attribute};
    handed.row = screen.row() - 1;
    handed.column = screen.column() - 1;
    if (handed.column >= kColumns) {
        handed.column = 0;
        handed.row = std::min(handed.row + 1, kRows - 1);
    }
    return handed;
}

// Our environment, with the screen handed to the command in place of any
// inherited one.
std::vector<std::string> childEnvironment(const Screen& screen) {
    const std::string prefix = std::string(kHandedScreenVariable) + "=";
    std::vector<std::string> entries = ownEnvironment();
    std::erase_if(entries,
                  [&prefix](const std::string& entry) { return entry.starts_with(prefix); });
    entries.push_back(prefix + encodeHandedScreen(screenToHand(screen)));
    return entries;
}

// Its own session with the pty as its controlling terminal, so that the
// break key there reaches only it; no descriptor, signal action or mask of
// ours reaches it.
ChildDescription onPty(const ProgramStart& start, char* const* environment, int slave,
                       bool terminalInput) {
    ChildDescription child;
    child.program = &start;
    child.environment = environment;
    child.streams = {terminalInput ? slave : -1, slave, slave};
    sigfillset(&child.defaultSignals);
    child.mask = signalSet({});
    child.controllingTerminal = slave;
    child.closeOthers = true;
    return child;
}

// Exactly the file that passes the checks is started, whatever its name
// leads to by then.
TrustCheck checkedProgram(const std::string& path) {
    const char* searchPath = getenv("PATH");
    return openTrustedCommand(path, searchPath ? searchPath : "", currentOperator());
}

// The keys the program left unread, then those read from the operator but
// not yet passed on, which came after them: given back as they were typed.
void giveBack(const std::function<void(const std::vector<TypedBytes>&)>& returnUnreadKeys,
              const PseudoTerminal& pty, const CommandRun& run) {
    if (!returnUnreadKeys) return;
    const std::string left = unreadKeys(pty.slaveName) + run.pendingKeys;
    if (!left.empty()) returnUnreadKeys(unreadTail(run.typed, left));
}

}  // namespace

PosixCommandExecutor::PosixCommandExecutor(
    int inputDescriptor, std::function<void(pid_t)> noteChildGroup, TerminalEvents events,
    std::function<void(const std::vector<TypedBytes>&)> returnUnreadKeys)
    : inputDescriptor_(inputDescriptor),
      noteChildGroup_(std::move(noteChildGroup)),
      events_(std::move(events)),
      returnUnreadKeys_(std::move(returnUnreadKeys)) {}

StartResult PosixCommandExecutor::execute(const std::string& path,
                                          const std::vector<std::string>& args, Console& console) {
    const bool terminalInput = isTerminal(inputDescriptor_);
    PseudoTerminal pty;
    if (const int error = openCommandPty(pty); error != 0) return startResultFor(error);
    if (terminalInput) matchOperatorTerminal(pty.slave.get(), inputDescriptor_);

    const TrustCheck program = checkedProgram(path);
    if (!program.program) return StartResult::Failed;
    const ProgramStart start = planStart(*program.program, args);
    const WordList environment(childEnvironment(console.screen()));

    const ChildSignals childSignals;
    auto started = startChild(onPty(start, environment.data(), pty.slave.get(), terminalInput));
    if (const auto* failure = std::get_if<StartFailure>(&started))
        return startResultFor(failure->error);
    Child& child = std::get<Child>(started);
    pty.slave.reset();

    if (noteChildGroup_) noteChildGroup_(child.pid());  // it leads its own session and group
    // Keys typed ahead of the command are its first, in order.
    std::vector<TypedBytes> typedAhead;
    if (terminalInput) typedAhead = console.handOverTypedAhead();
    std::string aheadBytes;
    for (const TypedBytes& chunk : typedAhead) aheadBytes += chunk.bytes;
    CommandRun run{.console = console,
                   .output = ChildOutput(console.attribute().cellByte()),
                   .child = child,
                   .master = pty.master.get(),
                   .keys = terminalInput ? inputDescriptor_ : -1,
                   .childSignals = childSignals,
                   .events = events_,
                   .pendingKeys = std::move(aheadBytes),
                   .typed = std::move(typedAhead)};
    runCommandLoop(run);
    if (noteChildGroup_) noteChildGroup_(0);
    if (terminalInput) giveBack(returnUnreadKeys_, pty, run);
    return StartResult::Started;
}

}  // namespace vorsk
