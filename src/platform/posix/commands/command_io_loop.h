#pragma once
// One running command's traffic: its output drawn on the console as it
// comes, the operator's keys passed on, the terminal's events handled, and
// the stop watch kept, until the program has ended and what it wrote has
// been taken.
#include <string>
#include <vector>

#include "base/break_rule.h"
#include "core/child_output.h"
#include "core/console.h"
#include "core/terminal_port.h"
#include "platform/posix/commands/child_signals.h"
#include "platform/posix/commands/posix_command_executor.h"
#include "platform/posix/commands/stop_watch.h"
#include "process/child.h"

namespace vorsk {

struct CommandRun {
    Console& console;
    ChildOutput output;
    Child& child;
    int master;
    int keys;  // -1 once nothing more is passed on
    const ChildSignals& childSignals;
    const TerminalEvents& events;
    bool running = true;
    bool masterOpen = true;
    std::string pendingKeys{};  // read from the operator, not yet passed on
    // Everything read from the operator, with when it came, so that what
    // the program leaves unread goes back as it was typed.
    std::vector<TypedBytes> typed{};
    StopWatch stopWatch{};
    BreakPresses breaks{};
    SteadyTime drainEnd{};    // set when the program ends
    std::size_t drained = 0;  // bytes taken since it ended
};

// Runs until the program has ended and its output has been taken.
void runCommandLoop(CommandRun& run);

}  // namespace vorsk
