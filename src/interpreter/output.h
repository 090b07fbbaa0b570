#pragma once
// Writing the interpreter's texts straight to a descriptor, so that nothing
// sits in a buffer when a child process starts.
#include <string_view>

namespace vorsk::cmd {

// Returns false when the descriptor refused the text (closed pipe, full disk).
bool writeText(int fd, std::string_view text);
bool writeLine(int fd, std::string_view text);

}  // namespace vorsk::cmd
