#include "platform/posix/commands/host_report_pipe.h"

#include <unistd.h>

#include "core/interpreter_path.h"
#include "system/linux/linux_calls.h"

namespace vorsk {

HostReportPipe openHostReport(const std::string& path, const std::string& executableDirectory) {
    HostReportPipe pipe;
    if (handsHostReport(path, executableDirectory)) makePipe(pipe.ours, pipe.theirs, true);
    return pipe;
}

void addHostReport(std::vector<std::string>& environment, const HostReportPipe& pipe) {
    if (pipe.theirs.valid())
        environment.push_back(std::string(kHostReportVariable) + "=" +
                              std::to_string(pipe.theirs.get()));
}

HostReport readReport(const HostReportPipe& pipe) {
    if (!pipe.ours.valid()) return {};
    std::string bytes(kHostReportLimit, '\0');
    const ssize_t got = ::read(pipe.ours.get(), bytes.data(), bytes.size());
    if (got <= 0) return {};
    bytes.resize(static_cast<std::size_t>(got));
    return parseHostReport(bytes);
}

}  // namespace vorsk
