#pragma once
// The one way a program is started: a description of the child, prepared
// before the child is made, and a start whose child side makes only
// async-signal-safe calls and reports the one error that stopped it.
#include <signal.h>

#include <array>
#include <optional>
#include <variant>

#include "process/child.h"
#include "process/program_start.h"
#include "system/signal_set.h"

namespace vorsk {

struct ChildDescription {
    const ProgramStart* program = nullptr;  // what runs, by its checked descriptor
    char* const* environment = nullptr;
    // What becomes the child's standard input, output and error; -1 leaves
    // ours.
    std::array<int, 3> streams{-1, -1, -1};
    int directory = -1;         // a descriptor of the folder to start in; -1: ours
    sigset_t defaultSignals{};  // set back to their default action
    // The child's signal mask; unset: the mask the parent had.
    std::optional<sigset_t> mask;
    // When valid: the child leads a session of its own with this terminal
    // as its controlling one.
    int controllingTerminal = -1;
    // Every descriptor of ours above the standard three closes at the start,
    // not only those marked close-on-exec.
    bool closeOthers = false;
    // One descriptor of ours above the standard three that the program keeps
    // under its own number (how it reports back); -1: none.
    int keptOpen = -1;
    // Sent to the child when we end, however we end; 0: nothing.
    int signalAtOurEnd = 0;
};

// Where the child's side failed.
enum class StartStep { Create, Session, Directory, Streams, Execute };

struct StartFailure {
    StartStep step = StartStep::Execute;
    int error = 0;  // errno
};

// The running child, or why none runs.
std::variant<Child, StartFailure> startChild(const ChildDescription& child);

}  // namespace vorsk
