#pragma once
// The command line: no arguments starts the program; --help and --version
// answer and end; anything else is refused before the terminal is touched.
#include <span>
#include <string>
#include <string_view>

namespace vorsk {

inline constexpr int kWrongArgumentStatus = 2;

struct ArgumentAnswer {
    bool runProgram = false;
    std::string out;  // for standard output
    std::string err;  // for standard error
    int status = 0;   // the exit status when the program does not run
};

// `arguments` are those after the program's name.
ArgumentAnswer answerArguments(std::span<const std::string_view> arguments);

}  // namespace vorsk
