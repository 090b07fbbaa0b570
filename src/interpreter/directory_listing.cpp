#include "interpreter/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace vorsk::cmd {

std::optional<std::vector<std::string>> listDirectory(int directory) {
    // Its own reading descriptor: the one given may be a path-only one.
    const int reading = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (reading < 0) return std::nullopt;
    DIR* stream = ::fdopendir(reading);
    if (stream == nullptr) {
        ::close(reading);
        return std::nullopt;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const bool failed = errno != 0;
    ::closedir(stream);
    if (failed) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorsk::cmd
