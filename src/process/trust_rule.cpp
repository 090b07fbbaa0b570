#include "process/trust_rule.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/message.h"
#include "system/linux/linux_calls.h"

namespace vorsk {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNameBuffer = 4096;
constexpr std::string_view kFolderNotReadable = "directory {} is not readable";
// The folder, then what the rule says of it.
constexpr std::string_view kFolderRefused = "directory {} is {}";
constexpr std::string_view kFolderRefusedForOwner = "directory {} is {}; run this as its owner, {}";

// What the rule says of an entry it refuses; {} is the account or group.
constexpr std::string_view kOwnedByUser = "owned by user {}";
constexpr std::string_view kWritableByEveryone = "writable by everyone";
constexpr std::string_view kWritableByGroup = "writable by group {}";
constexpr std::string_view kWritableByGroupNotSticky =
    "writable by group {} without the sticky bit";
constexpr std::string_view kWritableByUser = "writable by user {}";

template <typename T>
bool contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Names are read from the account files themselves: a static executable
// cannot load the other name services (glibc crashes in them), and the
// number names the account well enough when the files do not.
template <typename Entry, typename Id, typename Next>
std::string nameFromFile(const char* path, Id id, Next next, Id Entry::*idField,
                         char* Entry::*nameField) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "re"), &std::fclose);
    std::array<char, kNameBuffer> buffer{};
    Entry entry{};
    Entry* found = nullptr;
    while (file && next(file.get(), &entry, buffer.data(), buffer.size(), &found) == 0) {
        if (found->*idField == id) return found->*nameField;
    }
    return std::to_string(id);
}

std::string groupName(gid_t group) {
    return nameFromFile("/etc/group", group, fgetgrent_r, &group::gr_gid, &group::gr_name);
}

std::string userName(uid_t user) {
    return nameFromFile("/etc/passwd", user, fgetpwent_r, &passwd::pw_uid, &passwd::pw_name);
}

bool trustedUser(uid_t user, const Operator& op) { return user == op.id || user == 0; }

// The account's own group, or one that lists it as a member.
bool userInGroup(uid_t user, gid_t group) {
    const std::unique_ptr<FILE, int (*)(FILE*)> users(std::fopen("/etc/passwd", "re"),
                                                      &std::fclose);
    std::array<char, kNameBuffer> buffer{};
    passwd account{};
    passwd* found = nullptr;
    while (users && fgetpwent_r(users.get(), &account, buffer.data(), buffer.size(), &found) == 0) {
        if (found->pw_uid != user) continue;
        if (found->pw_gid == group) return true;
        const std::string name = found->pw_name;
        const std::unique_ptr<FILE, int (*)(FILE*)> groups(std::fopen("/etc/group", "re"),
                                                           &std::fclose);
        std::array<char, kNameBuffer> groupBuffer{};
        struct group entry {};
        struct group* listed = nullptr;
        while (groups && fgetgrent_r(groups.get(), &entry, groupBuffer.data(), groupBuffer.size(),
                                     &listed) == 0) {
            if (listed->gr_gid != group) continue;
            for (char** member = listed->gr_mem; *member != nullptr; ++member)
                if (name == *member) return true;
        }
        return false;
    }
    return false;
}

Distrust everyoneFor(Place place) {
    switch (place) {
        case Place::Directory: return Distrust::OpenDirectory;
        case Place::Ancestor:
        case Place::Temporary: return Distrust::OpenAncestor;
        case Place::File: break;
    }
    return Distrust::WritableByAll;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder refused for its owner, or for a group its owner is in, is one
// its owner could work in safely: the refusal names the owner, for a way
// forward.
std::optional<uid_t> safeOwner(const Verdict& verdict, const EntryFacts& folder,
                               const Operator& op) {
    if (folder.owner == op.id) return std::nullopt;
    const bool ownerPasses =
        verdict.distrust == Distrust::ForeignOwner ||
        (verdict.distrust == Distrust::ForeignGroup && userInGroup(folder.owner, verdict.id));
    return ownerPasses ? std::optional(folder.owner) : std::nullopt;
}

std::string folderText(const Verdict& verdict, const EntryFacts& facts, const Operator& op,
                       const std::string& folder) {
    if (const std::optional<uid_t> owner = safeOwner(verdict, facts, op))
        return message(kFolderRefusedForOwner, {folder, verdictText(verdict), userName(*owner)});
    return message(kFolderRefused, {folder, verdictText(verdict)});
}

}  // namespace

Operator currentOperator() {
    Operator op{geteuid(), {getegid()}};
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        const int got = getgroups(count, more.data());
        if (got > 0) op.groups.insert(op.groups.end(), more.begin(), more.begin() + got);
    }
    return op;
}

Verdict entryVerdict(const EntryFacts& entry, const Operator& op, Place place) {
    if (!trustedUser(entry.owner, op)) return {Distrust::ForeignOwner, entry.owner};
    if (place == Place::File && S_ISLNK(entry.mode)) return {};
    // Above the folder holding it, a sticky folder keeps the operator's
    // entry (the next folder down) the operator's.
    const bool sticky = (entry.mode & S_ISVTX) != 0;
    if ((place == Place::Ancestor || place == Place::Temporary) && sticky) return {};
    if (entry.writers.everyone) return {everyoneFor(place), 0};
    if (place == Place::Temporary && !entry.writers.groups.empty())
        return {Distrust::GroupTemporary, entry.writers.groups.front()};
    for (const gid_t group : entry.writers.groups) {
        if (!contains(op.groups, group)) return {Distrust::ForeignGroup, group};
    }
    for (const uid_t user : entry.writers.users) {
        if (!trustedUser(user, op)) return {Distrust::ForeignUser, user};
    }
    return {};
}

std::optional<EntryFacts> entryFacts(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::nullopt;
    EntryFacts facts{info.st_uid, info.st_gid, info.st_mode, {}};
    const std::optional<std::string> list = accessListOf(fd);
    facts.writers =
        list ? writersOf(info.st_gid, info.st_mode, *list) : writersOf(info.st_gid, info.st_mode);
    return facts;
}

std::string verdictText(const Verdict& verdict) {
    switch (verdict.distrust) {
        case Distrust::ForeignOwner: return message(kOwnedByUser, {userName(verdict.id)});
        case Distrust::WritableByAll:
        case Distrust::OpenDirectory:
        case Distrust::OpenAncestor: return std::string(kWritableByEveryone);
        case Distrust::ForeignGroup: return message(kWritableByGroup, {groupName(verdict.id)});
        case Distrust::GroupTemporary:
            return message(kWritableByGroupNotSticky, {groupName(verdict.id)});
        case Distrust::ForeignUser: return message(kWritableByUser, {userName(verdict.id)});
        case Distrust::None: break;
    }
    return "";
}

Result<> trustedFolderItself(int directory, const std::string& shown, const Operator& op,
                             Place place) {
    const std::optional<EntryFacts> own = entryFacts(directory);
    if (!own) return Problem{message(kFolderNotReadable, {shown})};
    if (const Verdict v = entryVerdict(*own, op, place); v.distrust != Distrust::None)
        return Problem{folderText(v, *own, op, shown)};
    return {};
}

Result<> trustedFolder(int directory, const std::string& shown, const Operator& op, Place place) {
    if (Result<> itself = trustedFolderItself(directory, shown, op, place); !itself) return itself;
    struct stat info {};
    if (fstat(directory, &info) != 0) return Problem{message(kFolderNotReadable, {shown})};
    UniqueDescriptor current(fcntl(directory, F_DUPFD_CLOEXEC, 0));
    fs::path name = fs::path(shown).lexically_normal();
    while (current.valid()) {
        UniqueDescriptor above = openDirectoryHandle(current.get(), "..");
        name = name.has_relative_path() ? name.parent_path() : name;
        struct stat aboveInfo {};
        const std::optional<EntryFacts> facts =
            above.valid() ? entryFacts(above.get()) : std::nullopt;
        if (!facts || fstat(above.get(), &aboveInfo) != 0)
            return Problem{message(kFolderNotReadable, {name.string()})};
        if (sameFile(aboveInfo, info)) break;  // the root is its own parent
        if (const Verdict v = entryVerdict(*facts, op, Place::Ancestor);
            v.distrust != Distrust::None)
            return Problem{folderText(v, *facts, op, name.string())};
        info = aboveInfo;
        current = std::move(above);
    }
    return {};
}

}  // namespace vorsk
