#include "interpreter/dos/dos_destinations.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "base/cp437.h"

namespace vorsk::cmd {
namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr std::array<const char*, 3> kLocaleVariables = {"LC_ALL", "LC_CTYPE", "LANG"};

bool isTerminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

bool isNullDevice(int fd) {
    struct stat ours {};
    struct stat null {};
    return ::fstat(fd, &ours) == 0 && ::stat(kNullDevice, &null) == 0 && S_ISCHR(ours.st_mode) &&
           ours.st_rdev == null.st_rdev;
}

}  // namespace

Destinations destinationsFor(const Streams& streams) {
    Destinations chosen;
    if (isTerminal(streams.out))
        chosen.display = streams.out;
    else if (isTerminal(streams.err))
        chosen.display = streams.err;
    if (isTerminal(streams.out)) return chosen;
    if (isNullDevice(streams.out)) {
        chosen.output = DosOutput::Discarded;
    } else if (streams.out != STDOUT_FILENO || chosen.display >= 0) {
        // Sent to a file on the line, or a terminal shows the screen.
        chosen.output = DosOutput::File;
    }
    chosen.linesAtEnd = chosen.output == DosOutput::Screen;
    return chosen;
}

bool localeIsUtf8() {
    for (const char* name : kLocaleVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view text(value);
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) return false;
        const std::size_t at = text.find('@', dot);
        return isUtf8Codeset(
            text.substr(dot + 1, at == std::string_view::npos ? at : at - dot - 1));
    }
    return false;
}

}  // namespace vorsk::cmd
