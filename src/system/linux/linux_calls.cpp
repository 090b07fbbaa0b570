#include "system/linux/linux_calls.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace vorsk {

namespace {
constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";
constexpr const char* kOwnExecutable = "/proc/self/exe";
constexpr std::string_view kRemovedMark = " (deleted)";
constexpr const char* kAccessListAttribute = "system.posix_acl_access";
// Far more entries than any file has; a longer list fails to be read and
// counts as one that lets anyone write.
constexpr std::size_t kMostAccessListBytes = 8192;
// Where close_range is missing (kernels before 5.11), descriptors are
// marked one by one up to this many.
constexpr int kFallbackDescriptorLimit = 65536;

std::optional<std::string> linkText(const char* link) {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = readlink(link, buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}
}  // namespace

// O_PATH: a directory on the way to a program, or the interpreter's current
// one, may grant search but not read; it must still be held to name files
// from it without looking its name up again.
UniqueDescriptor openDirectoryHandle(int at, const char* name) {
    return UniqueDescriptor(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

UniqueDescriptor openFolderNotLink(int at, const char* path) {
    return UniqueDescriptor(openat(at, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// /proc/self/fd: the only way to learn where a held descriptor is now,
// after the renames that holding it is meant to survive.
std::optional<std::string> descriptorTarget(int fd) {
    const std::string link = descriptorPath(fd);
    std::optional<std::string> name = linkText(link.c_str());
    if (!name || !name->starts_with('/') || name->ends_with(kRemovedMark)) return std::nullopt;
    return name;
}

std::string descriptorPath(int fd) { return std::string(kDescriptorFolder) + std::to_string(fd); }

// The list is read as the extended attribute the kernel keeps it in, so no
// library is needed. A path-only descriptor (O_PATH) takes no f*xattr call,
// and the name must not be looked up again: a folder is opened again
// through itself, anything else read through /proc/self/fd. Without /proc
// a folder's list is still read.
std::optional<std::string> accessListOf(int fd) {
    std::array<char, kMostAccessListBytes> buffer{};
    ssize_t length = fgetxattr(fd, kAccessListAttribute, buffer.data(), buffer.size());
    if (length < 0 && errno == EBADF) {
        const UniqueDescriptor folder(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        length = folder.valid()
                     ? fgetxattr(folder.get(), kAccessListAttribute, buffer.data(), buffer.size())
                     : getxattr(descriptorPath(fd).c_str(), kAccessListAttribute, buffer.data(),
                                buffer.size());
    }
    if (length < 0) {
        if (errno == ENODATA || errno == ENOTSUP) return std::nullopt;
        return std::string();
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// /proc/self/exe: the companion program is looked for beside our own file,
// whatever name or search path started us.
std::string ownExecutablePath() { return linkText(kOwnExecutable).value_or(""); }

// pipe2: the ends are close-on-exec from the moment they exist, so no
// start in between passes them on.
bool makePipe(UniqueDescriptor& readEnd, UniqueDescriptor& writeEnd, bool nonBlocking) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0) return false;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    return true;
}

// tee(2) copies from a pipe without consuming it: a line can be read from a
// pipe in blocks and still leave every byte after it to the next reader.
ssize_t peekPipe(int pipe, char* into, std::size_t most) {
    UniqueDescriptor readEnd;
    UniqueDescriptor writeEnd;
    if (!makePipe(readEnd, writeEnd)) return -1;
    ssize_t copied = 0;
    do {
        copied = tee(pipe, writeEnd.get(), most, 0);
    } while (copied < 0 && errno == EINTR);
    if (copied <= 0) return copied;
    ssize_t got = 0;
    do {
        got = read(readEnd.get(), into, static_cast<std::size_t>(copied));
    } while (got < 0 && errno == EINTR);
    return got;
}

// A program killed outright (SIGKILL) runs no code of its own: only the
// kernel can tell what it started. A parent that ended before the request
// was made is no longer ours to wait for: the signal comes at once.
void signalAtParentsEnd(int signal, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, static_cast<unsigned long>(signal));
    if (getppid() != parent) kill(getpid(), signal);
}

// A command's process that runs setsid() and forks, or whose parent ends,
// would otherwise go to init and outlive the command unseen.
void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1UL); }

// clone with CLONE_VM and CLONE_VFORK: no copy of our page tables, and no
// copy-on-write faults in us after the start, which on a virtual machine
// cost more than the program's own start. We are held until the child has
// started its program, as with vfork, but the child has a stack of its own.
pid_t startInOurMemory(int (*run)(void*), void* argument, unsigned char* stack,
                       std::size_t stackBytes) {
    return clone(run, stack + stackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, argument);
}

// close_range: marks every descriptor in one call, however high the limit.
void closeOnStartFrom(int first) {
    if (close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit <= 0 || limit > kFallbackDescriptorLimit) limit = kFallbackDescriptorLimit;
    for (int fd = first; fd < limit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// execveat with AT_EMPTY_PATH: the file that was opened and checked is what
// starts, never a name that may lead elsewhere by now.
void startFromDescriptor(int file, char* const* argv, char* const* environment) {
    execveat(file, "", argv, environment, AT_EMPTY_PATH);
}

// signalfd: a child's end and stops wake the same poll() as its output and
// the operator's keys.
UniqueDescriptor openSignalDescriptor(const sigset_t& signals) {
    return UniqueDescriptor(signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));
}

void drainSignalDescriptor(int descriptor) {
    signalfd_siginfo info{};
    while (read(descriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
}

// sigtimedwait / sigwaitinfo: a signal taken as an event, with a limit on
// the wait, and no handler that could run at a bad moment.
int waitForSignal(const sigset_t& signals, std::optional<time_t> seconds) {
    if (!seconds) return sigwaitinfo(&signals, nullptr);
    const timespec limit{*seconds, 0};
    return sigtimedwait(&signals, nullptr, &limit);
}

void discardPendingSignals(const sigset_t& signals) {
    while (waitForSignal(signals, 0) > 0) {
    }
}

// TIOCSTI: the only way to give a terminal's next reader bytes as typed.
void typeAgain(int terminal, std::string_view bytes) {
    if (terminal < 0 || isatty(terminal) != 1) return;
    for (const char byte : bytes) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's interface
        if (ioctl(terminal, TIOCSTI, &byte) != 0) return;
    }
}

}  // namespace vorsk
