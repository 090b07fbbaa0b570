#pragma once
// One line from a descriptor, read byte by byte so that nothing after it is
// taken: a program started next, or the next question, still finds the
// rest of a redirected input unread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vorsk::cmd {

// The line without its line feed, of at most `longest` bytes (the rest of a
// longer line is read and dropped); nullopt when the input ended before
// any byte of it. A last line without a line feed counts.
std::optional<std::string> readLine(int fd, std::size_t longest = SIZE_MAX);

}  // namespace vorsk::cmd
