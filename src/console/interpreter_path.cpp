#include "console/interpreter_path.h"

#include <unistd.h>

#include <array>
#include <climits>

namespace vorsk {

namespace {
constexpr std::string_view kComspecEntry = "COMSPEC=";
constexpr const char* kOwnExecutable = "/proc/self/exe";
}  // namespace

std::string interpreterPath(const char* const* environment, std::string_view executableDirectory) {
    for (const char* const* entry = environment; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, kComspecEntry.size()) == kComspecEntry)
            return std::string(text.substr(kComspecEntry.size()));
    }
    // Without a known directory the path stays empty, so the start fails
    // rather than picking up some other program of that name.
    if (executableDirectory.empty()) return {};
    std::string path(executableDirectory);
    path += '/';
    path += kBundledInterpreter;
    return path;
}

std::string runningExecutableDirectory() {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink(kOwnExecutable, buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace vorsk
