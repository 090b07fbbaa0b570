#pragma once
// The names in one directory, sorted by their bytes so that every choice
// made from them is repeatable.
#include <optional>
#include <string>
#include <vector>

namespace vorsk::cmd {

// `directory` is a descriptor of it; nothing when it cannot be read.
std::optional<std::vector<std::string>> listDirectory(int directory);

}  // namespace vorsk::cmd
