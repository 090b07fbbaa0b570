#pragma once
// Writing the interpreter's texts straight to a descriptor, so that nothing
// sits in a buffer when a child process starts.
#include <string>
#include <string_view>

namespace vorsk::cmd {

// Returns false when the descriptor refused the text (closed pipe, full disk).
bool writeText(int fd, std::string_view text);
bool writeLine(int fd, std::string_view text);

// A command's standard output: keeps the first write that failed, so that
// the command can finish and report it once.
struct Printer {
    int fd = 1;
    int error = 0;  // errno of the first failed write, 0 while none failed

    void text(std::string_view text);
    void line(std::string_view text);
};

// "Write error: No space left on device"
std::string writeErrorMessage(int error);

}  // namespace vorsk::cmd
