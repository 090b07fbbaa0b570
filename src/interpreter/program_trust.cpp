#include "interpreter/program_trust.h"

#include <string_view>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

// As the kernel allows, and short of a loop.
constexpr int kMostLinks = 40;

// The candidate itself goes unnamed: the message names it already.
std::string about(const fs::path& subject, const fs::path& candidate, std::string_view what) {
    return subject == candidate ? std::string(what) : subject.string() + " is " + std::string(what);
}

std::string problemText(Distrust distrust, const fs::path& subject, const fs::path& candidate) {
    switch (distrust) {
        case Distrust::ForeignOwner: return about(subject, candidate, "owned by another user");
        case Distrust::WritableByAll: return about(subject, candidate, "writable by everyone");
        case Distrust::OpenDirectory:
        case Distrust::OpenAncestor: return "directory " + subject.string() + " is writable by everyone";
        case Distrust::None: break;
    }
    return "";
}

TrustCheck refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

struct Finding {
    Distrust distrust = Distrust::None;
    fs::path subject;
};

Finding checkDirectories(const fs::path& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) return {Distrust::OpenDirectory, directory};
    if (const Distrust d = directoryDistrust(info.st_mode); d != Distrust::None) return {d, directory};
    for (fs::path above = directory.parent_path(); !above.empty(); above = above.parent_path()) {
        if (::stat(above.c_str(), &info) != 0) return {Distrust::OpenAncestor, above};
        if (const Distrust d = ancestorDistrust(info.st_mode); d != Distrust::None) return {d, above};
        if (above == above.root_path()) break;
    }
    return {};
}

}  // namespace

Distrust fileDistrust(uid_t owner, mode_t mode, uid_t operatorId) {
    if (owner != operatorId && owner != 0) return Distrust::ForeignOwner;
    // A link's own mode means nothing; where it leads is checked in turn.
    if (!S_ISLNK(mode) && (mode & S_IWOTH) != 0) return Distrust::WritableByAll;
    return Distrust::None;
}

Distrust directoryDistrust(mode_t mode) {
    return (mode & S_IWOTH) != 0 ? Distrust::OpenDirectory : Distrust::None;
}

Distrust ancestorDistrust(mode_t mode) {
    return (mode & S_IWOTH) != 0 && (mode & S_ISVTX) == 0 ? Distrust::OpenAncestor : Distrust::None;
}

TrustCheck checkTrust(const fs::path& candidate, uid_t operatorId) {
    fs::path current = candidate;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        std::error_code error;
        const fs::path directory = fs::canonical(current.parent_path(), error);
        struct stat info {};
        if (error || ::lstat(current.c_str(), &info) != 0) return refused(about(current, candidate, "not readable"));
        const fs::path entry = directory / current.filename();
        Finding finding = checkDirectories(directory);
        if (finding.distrust == Distrust::None) finding = {fileDistrust(info.st_uid, info.st_mode, operatorId), entry};
        if (finding.distrust != Distrust::None) {
            const fs::path& shown = finding.subject == entry && hop == 0 ? candidate : finding.subject;
            return {std::nullopt, problemText(finding.distrust, shown, candidate)};
        }
        if (S_ISREG(info.st_mode)) return {TrustedProgram{entry}, ""};
        if (!S_ISLNK(info.st_mode)) return refused(about(current, candidate, "not a regular file"));
        const fs::path target = fs::read_symlink(current, error);
        if (error) return refused(about(current, candidate, "not readable"));
        current = target.is_absolute() ? target : directory / target;
    }
    return refused("too many links");
}

}  // namespace vorsk::cmd
