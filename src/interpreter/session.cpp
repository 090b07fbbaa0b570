#include "interpreter/session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/message.h"
#include "process/search_path.h"
#include "system/linux/linux_calls.h"

namespace vorsk::cmd {

namespace {
constexpr std::string_view kAccessDenied = "Access denied: {}";
constexpr std::string_view kForeignOwner = "{} is {}";
}  // namespace

Session sessionIn(const std::string& path) {
    Session session;
    session.directory = openDirectoryHandle(AT_FDCWD, path.c_str());
    // getcwd copes with a name longer than the system's path limit.
    const std::unique_ptr<char, decltype(&std::free)> working(
        path == "." ? ::getcwd(nullptr, 0) : nullptr, &std::free);
    session.directoryName = working ? std::string(working.get()) : path;
    return session;
}

Result<WalkedFolder> openDirectory(const Session& session, std::string_view name) {
    return walkToFolder(session.directory.get(), session.directoryName, atName(name),
                        {session.runner, WalkRule::Links});
}

Result<WalkEnd> walkToName(const Session& session, std::string_view name) {
    return walkToEntry(session.directory.get(), session.directoryName, name,
                       {session.runner, WalkRule::Links});
}

Result<> mayChange(const Session& session, const struct stat& entry, const std::string& shown) {
    const Verdict verdict =
        entryVerdict({entry.st_uid, entry.st_gid, entry.st_mode, {}}, session.runner, Place::File);
    if (verdict.distrust == Distrust::None) return {};
    return Problem{message(kForeignOwner, {shown, verdictText(verdict)})};
}

std::string accessDenied(std::string_view problem) { return message(kAccessDenied, {problem}); }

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
