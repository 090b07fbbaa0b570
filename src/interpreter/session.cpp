#include "interpreter/session.h"

namespace vorsk::cmd {

std::filesystem::path resolvePath(const Session& session, std::string_view name) {
    if (name.empty()) return session.currentDirectory;
    const std::filesystem::path typed{std::string(name)};
    return typed.is_absolute() ? typed : session.currentDirectory / typed;
}

std::vector<std::filesystem::path> searchPathDirectories(const Session& session) {
    std::vector<std::filesystem::path> directories;
    std::string_view rest = session.searchPath;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!entry.empty()) directories.push_back(resolvePath(session, entry));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return directories;
}

}  // namespace vorsk::cmd
