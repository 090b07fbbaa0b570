#include "interpreter/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace vorsk::cmd {

namespace {
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
}  // namespace

Session sessionIn(const std::string& path) {
    Session session;
    session.directory.reset(::open(path.c_str(), kDirectoryFlags));
    // getcwd copes with a name longer than the system's path limit.
    const std::unique_ptr<char, decltype(&std::free)> working(
        path == "." ? ::getcwd(nullptr, 0) : nullptr, &std::free);
    session.directoryName = working ? std::string(working.get()) : path;
    return session;
}

UniqueDescriptor openDirectory(const Session& session, std::string_view name) {
    return UniqueDescriptor(
        ::openat(session.directory.get(), atName(name).c_str(), kDirectoryFlags));
}

std::string shownPath(const Session& session, std::string_view name) {
    if (name.empty()) return session.directoryName;
    if (name.starts_with('/')) return std::string(name);
    std::string shown = session.directoryName;
    if (!shown.ends_with('/')) shown += '/';
    return shown + std::string(name);
}

std::string atName(std::string_view name) {
    return name.empty() ? std::string(".") : std::string(name);
}

std::vector<std::string> searchPathEntries(const Session& session) {
    std::vector<std::string> entries;
    std::string_view rest = session.searchPath;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!entry.empty()) entries.emplace_back(entry);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return entries;
}

}  // namespace vorsk::cmd
