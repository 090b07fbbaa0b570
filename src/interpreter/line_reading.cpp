/*
 * Reads one line from a descriptor a byte at a time, so that nothing past the newline is consumed.
 */
#include "interpreter/line_reading.h"

#include <cerrno>

#include <unistd.h>

namespace vorsk::cmd {

std::optional<std::string> readLine(int fd, std::size_t longest) {
    std::string line;
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        // End of input or a read error still returns an unfinished last line.
        if (got <= 0) return any ? std::optional(line) : std::nullopt;
        any = true;
        if (c == '\n') return line;
        // Bytes past the limit are read but dropped, so the next call starts on a new line.
        if (line.size() < longest) line.push_back(c);
    }
}

}  // namespace vorsk::cmd
