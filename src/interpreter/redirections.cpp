#include "interpreter/redirections.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/dos_names.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kNullDevice = "/dev/null";
constexpr std::string_view kCreationError = "File creation error";
constexpr std::string_view kNotFound = "File not found";

int openFlags(RedirectionKind kind) {
    switch (kind) {
        case RedirectionKind::Input: return O_RDONLY | O_CLOEXEC;
        case RedirectionKind::Append: return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
        case RedirectionKind::Output: break;
    }
    return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
}

bool isDirectory(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

int openTarget(const Redirection& redirection, const Session& session) {
    // An empty quoted name must not fall back to the current directory.
    if (redirection.target.empty()) return -1;
    const std::string path = isNulDevice(redirection.target)
                                 ? std::string(kNullDevice)
                                 : resolvePath(session, redirection.target).string();
    int fd = -1;
    do {
        fd = ::open(path.c_str(), openFlags(redirection.kind), 0666);
    } while (fd < 0 && errno == EINTR);
    // A directory opens for reading but holds no text to read.
    if (fd >= 0 && isDirectory(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

RedirectedStreams::~RedirectedStreams() {
    for (int fd : opened) ::close(fd);
}

void applyRedirections(const std::vector<Redirection>& redirections, const Session& session,
                       RedirectedStreams& result) {
    for (const Redirection& redirection : redirections) {
        const int fd = openTarget(redirection, session);
        const bool input = redirection.kind == RedirectionKind::Input;
        if (fd < 0) {
            result.failure = input ? kNotFound : kCreationError;
            return;
        }
        result.opened.push_back(fd);
        (input ? result.streams.in : result.streams.out) = fd;
    }
}

}  // namespace vorsk::cmd
