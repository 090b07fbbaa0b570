#pragma once
// The names in one directory, sorted by their bytes so that every choice
// made from them is repeatable.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorsk::cmd {

// Nothing when the directory cannot be read.
std::optional<std::vector<std::string>> listDirectory(const std::filesystem::path& directory);

}  // namespace vorsk::cmd
