#include "interpreter/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "system/unique_descriptor.h"

namespace vorsk::cmd {

std::optional<std::vector<std::string>> listDirectory(int directory) {
    // Its own reading descriptor: the one given may be a path-only one.
    UniqueDescriptor reading(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reading.valid()) return std::nullopt;
    // The stream takes the descriptor over only once it is made.
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(reading.get()), ::closedir);
    if (!stream) return std::nullopt;
    [[maybe_unused]] const int handedOver = reading.release();
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    if (errno != 0) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vorsk::cmd
