#include "interpreter/redirections.h"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message.h"
#include "interpreter/dos_names.h"

namespace vorsk::cmd {
namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr std::string_view kCreationError = "File creation error";
constexpr std::string_view kNotFound = "File not found";
constexpr std::string_view kNotAFile = "Not a regular file: {}";
constexpr std::string_view kNoDevice = "Device not available: {}";

// Never blocks in open() (a FIFO without a reader); O_NONBLOCK is cleared
// again once the target is known to be usable. Never through a link: the
// walk has followed those it may. Nothing is truncated before its owner is
// known.
int openFlags(RedirectionKind kind) {
    constexpr int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    if (kind == RedirectionKind::Input) return O_RDONLY | common;
    return O_WRONLY | O_CREAT | (kind == RedirectionKind::Append ? O_APPEND : 0) | common;
}

UniqueDescriptor openRetrying(int directory, const char* path, int flags) {
    int fd = -1;
    do {
        fd = ::openat(directory, path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return UniqueDescriptor(fd);
}

bool isNullDevice(const struct stat& info) {
    struct stat null {};
    return S_ISCHR(info.st_mode) && ::stat(kNullDevice, &null) == 0 && info.st_rdev == null.st_rdev;
}

// What a descriptor opened for a target is good for.
enum class Usable { Yes, Empty, NotAFile };

Usable usability(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        // A directory opens for reading but holds no text to read.
        if (S_ISDIR(info.st_mode)) return Usable::Empty;
        if (S_ISREG(info.st_mode) || isNullDevice(info) || ::isatty(fd) == 1) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return Usable::Yes;
        }
    }
    return Usable::NotAFile;
}

// "File not found" to read from, "File creation error" to write to.
Problem missing(const Redirection& redirection) {
    return Problem{
        std::string(redirection.kind == RedirectionKind::Input ? kNotFound : kCreationError)};
}

Problem notAFile(const Redirection& redirection) {
    return Problem{message(kNotAFile, {redirection.target})};
}

Result<UniqueDescriptor> usable(UniqueDescriptor fd, const Redirection& redirection) {
    switch (usability(fd.get())) {
        case Usable::Yes: return fd;
        case Usable::Empty: return missing(redirection);
        case Usable::NotAFile: break;
    }
    return notAFile(redirection);
}

// Written only when it is the operator's or root's (or new, and so ours).
Result<UniqueDescriptor> ownedFile(UniqueDescriptor fd, const Redirection& redirection,
                                   const Session& session, const std::string& shown) {
    struct stat info {};
    if (redirection.kind == RedirectionKind::Input || ::fstat(fd.get(), &info) != 0)
        return usable(std::move(fd), redirection);
    if (const Result<> changeable = mayChange(session, info, shown); !changeable)
        return Problem{accessDenied(changeable.problem())};
    if (redirection.kind == RedirectionKind::Output && S_ISREG(info.st_mode) &&
        ::ftruncate(fd.get(), 0) != 0)
        return missing(redirection);
    return usable(std::move(fd), redirection);
}

// The problem is the message to show.
Result<UniqueDescriptor> openFile(const Redirection& redirection, const Session& session) {
    // An empty quoted name must not fall back to the current directory.
    if (redirection.target.empty()) return missing(redirection);
    // From the current directory itself, never a path rebuilt from its name;
    // another account's link on the way is never followed.
    const Result<WalkEnd> end = walkToName(session, redirection.target);
    if (!end.problem().empty()) return Problem{accessDenied(end.problem())};
    if (!end || end->name == ".") return missing(redirection);
    const int directory = end->folder.get();
    const char* name = end->name.c_str();
    // Other kinds are refused before they are opened at all.
    struct stat info {};
    if (::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode) &&
        !S_ISCHR(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? missing(redirection) : notAFile(redirection);
    }
    UniqueDescriptor fd = openRetrying(directory, name, openFlags(redirection.kind));
    if (!fd.valid()) return errno == ENXIO ? notAFile(redirection) : missing(redirection);
    return ownedFile(std::move(fd), redirection, session, joinedName(end->shownFolder, end->name));
}

Result<UniqueDescriptor> openDeviceTarget(Device device, const Redirection& redirection,
                                          const Session& session) {
    UniqueDescriptor fd = openDevice(device, redirection.kind == RedirectionKind::Input, session);
    if (!fd.valid()) return Problem{message(kNoDevice, {redirection.target})};
    return fd;
}

}  // namespace

UniqueDescriptor openDevice(Device device, bool forReading, const Session& session) {
    const int flags = (forReading ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NOCTTY;
    switch (device) {
        case Device::Null: return openRetrying(AT_FDCWD, kNullDevice, flags);
        case Device::Console: {
            UniqueDescriptor fd =
                openRetrying(AT_FDCWD, session.consolePath.c_str(), flags | O_NONBLOCK);
            return fd.valid() && usability(fd.get()) == Usable::Yes ? std::move(fd)
                                                                    : UniqueDescriptor();
        }
        case Device::Other:
        case Device::None: break;
    }
    return {};
}

Result<> applyRedirections(const std::vector<Redirection>& redirections, const Session& session,
                           RedirectedStreams& result) {
    for (const Redirection& redirection : redirections) {
        const bool input = redirection.kind == RedirectionKind::Input;
        const Device device = deviceOf(redirection.target);
        Result<UniqueDescriptor> opened = device == Device::None
                                              ? openFile(redirection, session)
                                              : openDeviceTarget(device, redirection, session);
        if (!opened) return Problem{opened.problem()};
        (input ? result.streams.in : result.streams.out) = opened->get();
        result.opened.push_back(std::move(*opened));
    }
    return {};
}

}  // namespace vorsk::cmd
