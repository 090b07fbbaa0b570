#pragma once
// Writing all of some bytes to a descriptor, waiting where it would block.
#include <string_view>

namespace vorsk {

// False when the descriptor fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace vorsk
