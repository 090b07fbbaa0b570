#pragma once
// vorskcmd's command line: "/C line" runs one line, nothing reads lines at a
// prompt, --help (or /?) and --version answer, anything else is refused.
#include <span>
#include <string>
#include <string_view>

namespace vorsk::cmd {

enum class InvocationKind { Interactive, RunLine, Answer };

struct Invocation {
    InvocationKind kind = InvocationKind::Interactive;
    std::string line;  // RunLine: the line to run
    std::string out;   // Answer: for standard output
    std::string err;   // Answer: for standard error
    int status = 0;    // Answer: the exit status
};

// `arguments` are those after the program's name.
Invocation readInvocation(std::span<const std::string_view> arguments);

}  // namespace vorsk::cmd
