#include "platform/posix/commands/host_report_pipe.h"

#include <unistd.h>

#include "base/host_report.h"
#include "core/interpreter_path.h"
#include "core/platform.h"
#include "system/linux/linux_calls.h"

namespace vorsk {

HostReportPipe openHostReport(const std::string& path) {
    HostReportPipe pipe;
    if (isBundledInterpreter(path, runningExecutableDirectory()))
        makePipe(pipe.ours, pipe.theirs, true);
    return pipe;
}

void addHostReport(std::vector<std::string>& environment, const HostReportPipe& pipe) {
    if (pipe.theirs.valid())
        environment.push_back(std::string(kHostReportVariable) + "=" +
                              std::to_string(pipe.theirs.get()));
}

bool reportsCannotRunHere(const HostReportPipe& pipe) {
    if (!pipe.ours.valid()) return false;
    std::string bytes(kHostReportLimit, '\0');
    const ssize_t got = ::read(pipe.ours.get(), bytes.data(), bytes.size());
    return got > 0 && bytes.substr(0, static_cast<std::size_t>(got)) == kCannotRunHere;
}

}  // namespace vorsk
