#include "interpreter/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "process/search_path.h"
#include "system/linux/linux_calls.h"

namespace vorsk::cmd {

Session sessionIn(const std::string& path) {
    Session session;
    session.directory = openDirectoryHandle(AT_FDCWD, path.c_str());
    // getcwd copes with a name longer than the system's path limit.
    const std::unique_ptr<char, decltype(&std::free)> working(
        path == "." ? ::getcwd(nullptr, 0) : nullptr, &std::free);
    session.directoryName = working ? std::string(working.get()) : path;
    return session;
}

UniqueDescriptor openDirectory(const Session& session, std::string_view name) {
    return openDirectoryHandle(session.directory.get(), atName(name).c_str());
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
    return vorsk::searchPathEntries(session.searchPath);
}

}  // namespace vorsk::cmd
