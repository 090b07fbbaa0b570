#include "interpreter/dos/dos_private_folder.h"

#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message.h"
#include "interpreter/directory_listing.h"
#include "interpreter/output.h"
#include "system/file_bytes.h"
#include "system/linux/linux_calls.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kFallbackTemporary = "/tmp";
constexpr std::string_view kFolderPrefix = "vorskdos.";
constexpr std::string_view kFolderTemplate = "vorskdos.XXXXXX";
constexpr int kFirstFreeDescriptor = 3;
constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr std::string_view kSkipped = "Skipped {}: {}";
// A folder the program makes inside D: is removed with the rest, this deep.
constexpr int kDeepestRemoval = 64;

// The temporary folder `name` opened, or why it may not hold ours.
Result<UniqueDescriptor> openTemporary(const std::string& name, const Operator& op) {
    UniqueDescriptor folder = openDirectoryHandle(AT_FDCWD, name.c_str());
    if (!folder.valid()) return Problem{"not readable"};
    // Others may add their own entries to a sticky folder, but not touch ours.
    if (const Result<> trusted = trustedFolder(folder.get(), name, op, Place::Temporary); !trusted)
        return Problem{trusted.problem()};
    return folder;
}

// Everything inside `folder`, through descriptors only: a link is removed,
// never followed.
void removeContents(int folder, int depth) {
    const auto names = listDirectory(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || depth >= kDeepestRemoval) continue;
        const UniqueDescriptor inner(
            ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner.valid()) continue;
        removeContents(inner.get(), depth + 1);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// A folder of the operator's that a run made and left when it was killed:
// nothing holds its lock. One being made is locked before anything is put
// in it, so an empty one is left alone.
bool isLeftover(int folder, const Operator& op) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || info.st_uid != op.id) return false;
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) return false;
    const auto names = listDirectory(folder);
    return names && !names->empty();
}

void removeLeftovers(int temporary, const Operator& op) {
    const auto names = listDirectory(temporary);
    for (const std::string& name : names ? *names : std::vector<std::string>{}) {
        if (!name.starts_with(kFolderPrefix) || name.size() != kFolderTemplate.size()) continue;
        const UniqueDescriptor folder(
            ::openat(temporary, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid() || !isLeftover(folder.get(), op)) continue;
        removeContents(folder.get(), 0);
        ::unlinkat(temporary, name.c_str(), AT_REMOVEDIR);
    }
}

// Held open, locked and inheritable, above the standard streams.
UniqueDescriptor lockedFolder(int temporary, const std::string& name) {
    const UniqueDescriptor opened(
        ::openat(temporary, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid()) return {};
    UniqueDescriptor folder(::fcntl(opened.get(), F_DUPFD, kFirstFreeDescriptor));
    if (!folder.valid() || ::flock(folder.get(), LOCK_EX) != 0) return {};
    return folder;
}

}  // namespace

Result<> temporaryFolderFits(uid_t owner, gid_t group, mode_t mode, const Operator& op) {
    const EntryFacts folder{owner, group, mode, writersOf(group, mode)};
    const Verdict verdict = entryVerdict(folder, op, Place::Temporary);
    if (verdict.distrust == Distrust::None) return {};
    return Problem{verdictText(verdict)};
}

PrivateFolder::Made PrivateFolder::make(const Operator& op) {
    Made made;
    std::vector<std::string> candidates;
    const char* chosen = std::getenv("TMPDIR");
    if (chosen != nullptr && *chosen == '/') candidates.emplace_back(chosen);
    if (candidates.empty() || candidates.front() != kFallbackTemporary)
        candidates.emplace_back(kFallbackTemporary);
    for (const std::string& candidate : candidates) {
        Result<UniqueDescriptor> opened = openTemporary(candidate, op);
        if (!opened) {
            made.skipped.push_back(message(kSkipped, {candidate, opened.problem()}));
            continue;
        }
        UniqueDescriptor temporary = std::move(*opened);
        removeLeftovers(temporary.get(), op);
        std::string name(kFolderTemplate);
        // The template's random part is made from the temporary folder's
        // descriptor, never a name looked up again.
        std::string pattern = descriptorPath(temporary.get()) + "/" + name;
        if (::mkdtemp(pattern.data()) == nullptr) continue;  // made 0700
        name = pattern.substr(pattern.rfind('/') + 1);
        UniqueDescriptor folder = lockedFolder(temporary.get(), name);
        if (!folder.valid()) {
            ::unlinkat(temporary.get(), name.c_str(), AT_REMOVEDIR);
            continue;
        }
        made.folder.emplace(PrivateFolder(std::move(temporary), name, std::move(folder)));
        return made;
    }
    return made;
}

PrivateFolder::PrivateFolder(UniqueDescriptor temporary, std::string name, UniqueDescriptor folder)
    : temporary_(std::move(temporary)), name_(std::move(name)), folder_(std::move(folder)) {}

PrivateFolder::~PrivateFolder() {
    if (!folder_.valid()) return;  // moved from
    removeContents(folder_.get(), 0);
    ::unlinkat(temporary_.get(), name_.c_str(), AT_REMOVEDIR);
}

std::string PrivateFolder::path(std::string_view relative) const {
    std::string path = descriptorPath(folder_.get());
    if (!relative.empty()) path += "/" + std::string(relative);
    return path;
}

std::pair<UniqueDescriptor, std::string> PrivateFolder::locate(std::string_view relative) const {
    const std::size_t slash = relative.find('/');
    if (slash == std::string_view::npos)
        return {UniqueDescriptor(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0)),
                std::string(relative)};
    const std::string inner(relative.substr(0, slash));
    return {openFolderNotLink(folder_.get(), inner.c_str()),
            std::string(relative.substr(slash + 1))};
}

bool PrivateFolder::makeFolder(std::string_view name) const {
    return ::mkdirat(folder_.get(), std::string(name).c_str(), kPrivateMode) == 0;
}

UniqueDescriptor PrivateFolder::createFile(std::string_view relative) const {
    const auto [folder, leaf] = locate(relative);
    if (!folder.valid()) return {};
    return UniqueDescriptor(::openat(folder.get(), leaf.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     kFileMode));
}

bool PrivateFolder::writeFile(std::string_view relative, std::string_view text) const {
    const UniqueDescriptor file = createFile(relative);
    return file.valid() && writeText(file.get(), text);
}

UniqueDescriptor PrivateFolder::openFile(std::string_view relative) const {
    const auto [folder, leaf] = locate(relative);
    if (!folder.valid()) return {};
    return UniqueDescriptor(
        ::openat(folder.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::optional<std::string> PrivateFolder::readFile(std::string_view relative) const {
    const UniqueDescriptor file = openFile(relative);
    if (!file.valid()) return std::nullopt;
    return readWholeFile(file.get());
}

}  // namespace vorsk::cmd
