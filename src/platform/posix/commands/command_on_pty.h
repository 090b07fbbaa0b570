#pragma once
// One program started on a pseudo-terminal of its own, as every command
// runs: in a session of its own with the pty as its controlling terminal,
// the operator's erase key and character set on it, exactly the file that
// passed the trust rule, and nothing of ours (descriptors, signal actions,
// mask) reaching it.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/command_executor.h"
#include "process/child.h"
#include "system/pseudo_terminal.h"

namespace vorsk {

// Why the bundled interpreter, named by an empty path, is not started.
inline constexpr std::string_view kOwnPlaceUnknown =
    "it is looked for beside this program, which /proc/self/exe names, and there is no /proc";

struct CommandOnPty {
    PseudoTerminal pty;  // the slave side is closed once the program holds it
    Child child;
    bool terminalInput = false;  // the keys are a terminal's, and go to the pty
};

struct PtyStart {
    std::string path;
    std::vector<std::string> args;  // args[0] included
    std::vector<std::string> environment;
    int keys = -1;      // the operator's keys; a terminal: the program reads the pty
    int keptOpen = -1;  // a descriptor of ours the program keeps, -1: none
    // Keys typed before the program started, waiting in its terminal
    // unechoed when it starts; only where the keys are a terminal's.
    std::string typedAhead{};
};

// Why no program started: the result, and for an interpreter that was
// refused or is missing, which and why ("/opt/cmd is writable by group
// staff").
struct NotStarted {
    StartResult result = StartResult::Failed;
    std::string why;
};

std::variant<CommandOnPty, NotStarted> startOnPty(PtyStart start);

// Our environment without a screen, report or key table of ours that came
// from outside: only what we hand a command ourselves reaches it.
std::vector<std::string> inheritedEnvironment();

}  // namespace vorsk
