#include "interpreter/host_report.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/host_report.h"
#include "interpreter/output.h"

namespace vorsk::cmd {

UniqueDescriptor takeHostReport() {
    const std::string variable(kHostReportVariable);
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr) return {};
    const std::string_view text(value);
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    ::unsetenv(variable.c_str());
    struct stat info {};
    if (error != std::errc() || end != text.data() + text.size() || fd <= STDERR_FILENO ||
        ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode) || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return {};
    return UniqueDescriptor(fd);
}

void reportCannotRunHere(const Session& session) {
    // Unread, it changes nothing: the operation goes on as after any failure.
    if (session.hostReport.valid()) writeText(session.hostReport.get(), kCannotRunHere);
}

}  // namespace vorsk::cmd
