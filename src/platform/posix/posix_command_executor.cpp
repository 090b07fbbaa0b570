#include "platform/posix/posix_command_executor.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/posix/command_io_loop.h"
#include "platform/posix/command_pty.h"
#include "process/child_start.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk {

namespace {

StartResult startResultFor(int error) {
    return (error == ENOMEM || error == EAGAIN) ? StartResult::OutOfMemory : StartResult::Failed;
}

bool isTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

// Its own session with the pty as its controlling terminal, so that the
// break key there reaches only it; no descriptor, signal action or mask of
// ours reaches it.
ChildDescription onPty(const ProgramStart& start, int slave, bool terminalInput) {
    ChildDescription child;
    child.program = &start;
    child.environment = environ;
    child.streams = {terminalInput ? slave : -1, slave, slave};
    sigfillset(&child.defaultSignals);
    child.mask = signalSet({});
    child.controllingTerminal = slave;
    child.closeOthers = true;
    return child;
}

}  // namespace

PosixCommandExecutor::PosixCommandExecutor(int inputDescriptor,
                                           std::function<void(pid_t)> noteChildGroup,
                                           TerminalEvents events,
                                           std::function<void(std::string_view)> returnUnreadKeys)
    : inputDescriptor_(inputDescriptor),
      noteChildGroup_(std::move(noteChildGroup)),
      events_(std::move(events)),
      returnUnreadKeys_(std::move(returnUnreadKeys)) {}

StartResult PosixCommandExecutor::execute(const std::string& path,
                                          const std::vector<std::string>& args, Console& console) {
    const bool terminalInput = isTerminal(inputDescriptor_);
    CommandPty pty;
    if (const int error = openCommandPty(pty); error != 0) return startResultFor(error);
    if (terminalInput) matchOperatorTerminal(pty.slave.get(), inputDescriptor_);

    // Exactly the file that passed the checks is started, whatever its name
    // leads to by then.
    const char* searchPath = getenv("PATH");
    const TrustCheck program =
        openTrustedCommand(path, searchPath ? searchPath : "", currentOperator());
    if (!program.program) return StartResult::Failed;
    const ProgramStart start = planStart(*program.program, args);

    const ChildSignals childSignals;
    auto started = startChild(onPty(start, pty.slave.get(), terminalInput));
    if (const auto* failure = std::get_if<StartFailure>(&started))
        return startResultFor(failure->error);
    Child& child = std::get<Child>(started);
    pty.slave.reset();

    if (noteChildGroup_) noteChildGroup_(child.pid());  // it leads its own session and group
    CommandRun run{.console = console,
                   .output = ChildOutput(console.attribute().cellByte()),
                   .child = child,
                   .master = pty.master.get(),
                   .keys = terminalInput ? inputDescriptor_ : -1,
                   .childSignals = childSignals,
                   .events = events_};
    runCommandLoop(run);
    if (noteChildGroup_) noteChildGroup_(0);
    if (terminalInput && returnUnreadKeys_) {
        // Keys read from the operator but not yet passed on came after those.
        const std::string unread = unreadKeys(pty.slaveName) + run.pendingKeys;
        if (!unread.empty()) returnUnreadKeys_(unread);
    }
    return StartResult::Started;
}

}  // namespace vorsk
