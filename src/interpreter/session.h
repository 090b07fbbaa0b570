#pragma once
// What the interpreter keeps from one line to the next, and the three
// descriptors a command runs with.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/posix/program_start/program_trust.h"

namespace vorsk::cmd {

struct Streams {
    int in = 0;
    int out = 1;
    int err = 2;
};

struct Session {
    // Kept here rather than in the process, so that the interpreter's own
    // working directory never matters; external commands are started in it.
    std::filesystem::path currentDirectory;
    std::string searchPath;  // the PATH value, colon-separated
    bool echoOn = true;
    bool exitRequested = false;
    int exitStatus = 0;
    // Whose programs may run: the operator's own and root's.
    Operator runner = currentOperator();
    // The terminal that CON stands for.
    std::string consolePath = "/dev/tty";
};

// A name as typed, taken relative to the session's current directory.
std::filesystem::path resolvePath(const Session& session, std::string_view name);

}  // namespace vorsk::cmd
