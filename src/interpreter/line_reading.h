#pragma once
// One line from a descriptor, read in blocks where nothing after the line is
// taken by it: a file is read ahead and sought back, a pipe looked into
// before it is read. Other inputs (a terminal, a socket) are read byte by
// byte. So a program started next, or the next question, still finds the
// rest of a redirected input unread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorsk::cmd {

// The most DOS takes in a command line, at its prompt or after /C.
constexpr std::size_t kLongestCommandLine = 127;
constexpr std::string_view kLineTooLong = "Line too long";

struct InputLine {
    std::string text;      // without its line feed, at most `longest` bytes
    bool tooLong = false;  // it was longer: the rest was read and dropped
};

// nullopt when the input ended before any byte of the line. A last line
// without a line feed counts.
std::optional<InputLine> readLine(int fd, std::size_t longest);

}  // namespace vorsk::cmd
