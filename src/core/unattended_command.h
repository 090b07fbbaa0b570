#pragma once
// Running one program on the process's own standard streams, with no
// screen: the unattended form of the maintenance operations hands its
// lines over this way. A port implements it; tests stand in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorsk {

struct UnattendedOutcome {
    std::optional<int> status;  // its exit status, when it ran
    std::string problem;        // why it did not run, naming the program
    // The line's program cannot run on this host at all: its interpreter
    // said so, or (with `problem` saying what is missing) it was not handed
    // the line.
    bool cannotRunHere = false;
};

// Runs `path` with `args` (args[0] included), its output and errors on our
// standard output, its input ours; waits for it.
using UnattendedCommand =
    std::function<UnattendedOutcome(const std::string& path, const std::vector<std::string>& args)>;

}  // namespace vorsk
