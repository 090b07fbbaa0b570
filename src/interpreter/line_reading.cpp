#include "interpreter/line_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/linux/linux_calls.h"

namespace vorsk::cmd {
namespace {

constexpr std::size_t kBlock = 4096;

enum class InputKind { Seekable, Pipe, Other };

InputKind kindOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) return InputKind::Pipe;
    return ::lseek(fd, 0, SEEK_CUR) >= 0 ? InputKind::Seekable : InputKind::Other;
}

ssize_t readSome(int fd, char* into, std::size_t most) {
    ssize_t got = 0;
    do {
        got = ::read(fd, into, most);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Takes the next bytes of the input, up to and including a line feed and
// never past it: how many, 0 at the end, -1 on an error.
ssize_t takeUpToLineEnd(int fd, InputKind kind, char* into) {
    if (kind == InputKind::Other) return readSome(fd, into, 1);
    const ssize_t got =
        kind == InputKind::Pipe ? peekPipe(fd, into, kBlock) : readSome(fd, into, kBlock);
    if (got <= 0) return got;
    const char* end =
        static_cast<const char*>(std::memchr(into, '\n', static_cast<std::size_t>(got)));
    const ssize_t wanted = end ? end - into + 1 : got;
    if (kind == InputKind::Seekable) {
        if (wanted < got) ::lseek(fd, wanted - got, SEEK_CUR);
        return wanted;
    }
    // The bytes looked at are still in the pipe: take exactly these.
    return readSome(fd, into, static_cast<std::size_t>(wanted));
}

}  // namespace

std::optional<InputLine> readLine(int fd, std::size_t longest) {
    const InputKind kind = kindOf(fd);
    InputLine line;
    bool any = false;
    char block[kBlock];
    for (;;) {
        ssize_t got = takeUpToLineEnd(fd, kind, block);
        // A pipe that cannot be looked into (no descriptor left) is read as
        // any other input.
        if (got < 0 && kind == InputKind::Pipe) got = readSome(fd, block, 1);
        if (got <= 0) return any ? std::optional(line) : std::nullopt;
        any = true;
        std::string_view taken(block, static_cast<std::size_t>(got));
        const bool ended = taken.ends_with('\n');
        if (ended) taken.remove_suffix(1);
        const std::size_t room = longest - std::min(longest, line.text.size());
        if (taken.size() > room) line.tooLong = true;
        line.text.append(taken.substr(0, room));
        if (ended) return line;
    }
}

}  // namespace vorsk::cmd
