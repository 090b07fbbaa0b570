#pragma once
// Runs a program on a pseudo-terminal of 25 rows by 80 columns that this
// program owns: the program's output is drawn into the console's screen
// model, the operator's keys are passed to it unchanged (those it leaves
// unread are handed back when it ends), and its break key
// reaches it through the pseudo-terminal, never this program. Nothing the
// program does can hold us for ever: programs it leaves behind lose the
// pseudo-terminal shortly after its end, and a process of its session that
// stops is continued, or the whole command ended when one stops again at
// once.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/command_executor.h"
#include "core/terminal_port.h"
#include "platform/posix/commands/child_signals.h"
#include "platform/posix/commands/command_on_pty.h"
#include "platform/posix/commands/host_report_pipe.h"
#include "terminal/key_decoder.h"

namespace vorsk {

// What the operator's terminal needs while a program runs: `descriptor`
// becomes readable when something happened to it (a resize, a stop and a
// continue) and `handle` deals with that.
struct TerminalEvents {
    int descriptor = -1;
    std::function<void()> handle;
};

class PosixCommandExecutor final : public CommandExecutor {
public:
    // `inputDescriptor`: where the operator's keys arrive, -1 for none. When
    // it is a terminal its bytes go to the program; otherwise the program
    // inherits our standard input and nothing is passed on.
    // `noteChildGroup`: told the program's process group while it runs and 0
    // once it has ended, so that a fatal signal can end it too.
    // `events`: watched and handled for as long as the program runs.
    // `returnUnreadKeys`: given the keys passed on that the program had not
    // read when it ended, as the bytes typed with the times they came, so
    // that they reach our next key read as the same keys instead of being
    // lost.
    // `terminalKeys`: the sequences the operator's terminal sends for its
    // keys, handed to the bundled interpreter for its DOS tools.
    explicit PosixCommandExecutor(
        int inputDescriptor, std::function<void(pid_t)> noteChildGroup = {},
        TerminalEvents events = {},
        std::function<void(const std::vector<TypedBytes>&)> returnUnreadKeys = {},
        const KeySequences& terminalKeys = {});

    StartResult execute(const std::string& path, const std::vector<std::string>& args,
                        Console& console, TypedAhead typedAhead) override;

private:
    HostReport runStarted(CommandOnPty& command, Console& console, const ChildSignals& childSignals,
                          std::vector<TypedBytes> typedAhead, const HostReportPipe& report);

    int inputDescriptor_;
    std::function<void(pid_t)> noteChildGroup_;
    TerminalEvents events_;
    std::function<void(const std::vector<TypedBytes>&)> returnUnreadKeys_;
    std::string handedKeys_;  // encoded once; empty: none to hand
    // Where this program runs from, looked up once: it decides which
    // interpreter is the bundled one at every start.
    std::string executableDirectory_;
};

}  // namespace vorsk
