#include "interpreter/output.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace vorsk::cmd {

bool writeText(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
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

void Printer::text(std::string_view text) {
    if (error == 0 && !writeText(fd, text)) error = errno;
}

void Printer::line(std::string_view text) {
    if (error == 0 && !writeLine(fd, text)) error = errno;
}

std::string writeErrorMessage(int error) {
    return "Write error: " + std::string(std::strerror(error));
}

}  // namespace vorsk::cmd
