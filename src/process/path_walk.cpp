#include "process/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <vector>

#include "base/message.h"
#include "process/program_trust.h"
#include "system/linux/linux_calls.h"

namespace vorsk {
namespace {

namespace fs = std::filesystem;

// As the kernel allows, and short of a loop.
constexpr int kMostLinks = 40;

// Refusals of a link, naming it or, where the message names it already,
// not.
constexpr std::string_view kLinkLoop = "{} is a link loop";
constexpr std::string_view kUnnamedLinkLoop = "a link loop";
constexpr std::string_view kLinkRefused = "{} is {}";  // the link, then what the rule says of it

// The folder reached so far.
struct Position {
    UniqueDescriptor folder;
    std::string shown;
    FolderCheck checked = FolderCheck::None;
};

struct Walker {
    const PathWalk& walk;
    int links = 0;
};

std::vector<std::string> partsOf(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::optional<std::string> linkText(int folder, const std::string& name) {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

Result<WalkEnd> walkFrom(Walker& walker, Position at, std::string_view path);

// The folder and those above it by the rule, as far as they have not
// passed already.
Result<> checkFolder(const Position& at, const Operator& op) {
    switch (at.checked) {
        case FolderCheck::None:
            return trustedFolder(at.folder.get(), at.shown, op, Place::Ancestor);
        case FolderCheck::Above:
            return trustedFolderItself(at.folder.get(), at.shown, op, Place::Ancestor);
        case FolderCheck::Whole: break;
    }
    return {};
}

// `name` (a plain name, never "." or "..") in the folder reached, its links
// followed: where the last of them leads.
Result<WalkEnd> lastPart(Walker& walker, Position at, const std::string& name) {
    if (walker.walk.rule == WalkRule::Folders) {
        if (const Result<> trusted = checkFolder(at, walker.walk.op); !trusted)
            return Problem{trusted.problem()};
        at.checked = FolderCheck::Whole;
    }
    struct stat info {};
    if (fstatat(at.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode))
        return WalkEnd{std::move(at.folder), std::move(at.shown), name, at.checked};
    const std::string shown = joinedName(at.shown, name);
    const bool unnamed = shown == walker.walk.unnamed;
    if (++walker.links > kMostLinks)
        return Problem{unnamed ? std::string(kUnnamedLinkLoop) : message(kLinkLoop, {shown})};
    const EntryFacts link{info.st_uid, info.st_gid, info.st_mode, {}};
    if (const Verdict v = entryVerdict(link, walker.walk.op, Place::File);
        v.distrust != Distrust::None)
        return Problem{unnamed ? verdictText(v) : message(kLinkRefused, {shown, verdictText(v)})};
    const std::optional<std::string> target = linkText(at.folder.get(), name);
    if (!target) return Problem{};
    return walkFrom(walker, std::move(at), *target);
}

// One part down (or up, for ".."); failed when it leads to no folder.
Result<> step(Walker& walker, Position& at, const std::string& part) {
    if (part == ".") return {};
    if (part == "..") {
        UniqueDescriptor above = openDirectoryHandle(at.folder.get(), "..");
        const std::string lexical = fs::path(at.shown).parent_path().string();
        at.shown = directoryName(above.get(), lexical.empty() ? "." : lexical);
        at.folder = std::move(above);
        // Above a folder whose parents passed, all of them did.
        if (at.checked != FolderCheck::None) at.checked = FolderCheck::Whole;
        if (!at.folder.valid()) return Problem{};
        return {};
    }
    Result<WalkEnd> end = lastPart(walker, std::move(at), part);
    if (!end) return Problem{end.problem()};
    const bool itself = end->name == ".";
    const FolderCheck below =
        end->checked == FolderCheck::Whole ? FolderCheck::Above : FolderCheck::None;
    at = Position{openFolderNotLink(end->folder.get(), end->name.c_str()),
                  itself ? end->shownFolder : joinedName(end->shownFolder, end->name),
                  itself ? end->checked : below};
    if (!at.folder.valid()) return Problem{};
    return {};
}

Result<WalkEnd> walkFrom(Walker& walker, Position at, std::string_view path) {
    if (path.starts_with('/')) at = {openDirectoryHandle(AT_FDCWD, "/"), "/"};
    std::vector<std::string> parts = partsOf(path);
    const bool named = !parts.empty() && parts.back() != "." && parts.back() != "..";
    const std::string last = named ? parts.back() : ".";
    if (named) parts.pop_back();
    for (const std::string& part : parts) {
        if (const Result<> stepped = step(walker, at, part); !stepped)
            return Problem{stepped.problem()};
    }
    if (!at.folder.valid()) return Problem{};
    if (!named) return WalkEnd{std::move(at.folder), std::move(at.shown), last, at.checked};
    return lastPart(walker, std::move(at), last);
}

}  // namespace

Result<WalkEnd> walkToEntry(int at, const std::string& shownAt, std::string_view path,
                            const PathWalk& walk) {
    // As the kernel takes it: an empty path names nothing.
    if (path.empty()) return Problem{};
    Walker walker{walk};
    // An absolute path needs no folder to start from.
    Position start{path.starts_with('/') ? openDirectoryHandle(AT_FDCWD, "/")
                                         : UniqueDescriptor(fcntl(at, F_DUPFD_CLOEXEC, 0)),
                   shownAt};
    if (!start.folder.valid()) return Problem{};
    return walkFrom(walker, std::move(start), path);
}

Result<WalkedFolder> walkToFolder(int at, const std::string& shownAt, std::string_view path,
                                  const PathWalk& walk) {
    Result<WalkEnd> end = walkToEntry(at, shownAt, path, walk);
    if (!end) return Problem{end.problem()};
    if (end->name == ".") return WalkedFolder{std::move(end->folder), std::move(end->shownFolder)};
    UniqueDescriptor folder = openFolderNotLink(end->folder.get(), end->name.c_str());
    if (!folder.valid()) return Problem{};
    return WalkedFolder{std::move(folder), joinedName(end->shownFolder, end->name)};
}

std::string joinedName(std::string_view directory, std::string_view name) {
    if (directory.empty() || directory == ".") return std::string(name);
    std::string path(directory);
    if (!path.ends_with('/')) path += '/';
    return path + std::string(name);
}

}  // namespace vorsk
