#include "interpreter/output.h"

#include <cerrno>
#include <string>

#include <unistd.h>

namespace vorsk::cmd {

bool writeText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeLine(int fd, std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    return writeText(fd, line);
}

}  // namespace vorsk::cmd
