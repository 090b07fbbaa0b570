#include "core/interpreter_path.h"

namespace vorsk {

namespace {
constexpr std::string_view kComspecEntry = "COMSPEC=";

std::string bundledPath(std::string_view executableDirectory) {
    std::string path(executableDirectory);
    path += '/';
    path += kBundledInterpreter;
    return path;
}
}  // namespace

std::string interpreterPath(const char* const* environment, std::string_view executableDirectory) {
    for (const char* const* entry = environment; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, kComspecEntry.size()) != kComspecEntry) continue;
        // Set but empty names no program: as if it were not set.
        if (text.size() > kComspecEntry.size())
            return std::string(text.substr(kComspecEntry.size()));
        break;
    }
    // Without a known directory the path stays empty, so the start fails
    // rather than picking up some other program of that name.
    if (executableDirectory.empty()) return {};
    return bundledPath(executableDirectory);
}

bool isBundledInterpreter(std::string_view path, std::string_view executableDirectory) {
    return !executableDirectory.empty() && path == bundledPath(executableDirectory);
}

bool handsHostReport(std::string_view path, std::string_view executableDirectory) {
    return executableDirectory.empty() || isBundledInterpreter(path, executableDirectory);
}

}  // namespace vorsk
