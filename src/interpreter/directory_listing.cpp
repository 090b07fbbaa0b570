#include "interpreter/directory_listing.h"

#include <algorithm>
#include <system_error>

namespace vorsk::cmd {

std::optional<std::vector<std::string>> listDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    if (error) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorsk::cmd
