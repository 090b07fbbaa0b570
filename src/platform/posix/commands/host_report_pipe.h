#pragma once
// The pipe on which the bundled interpreter reports (base/host_report.h):
// that a line's program cannot run on this host, and the keys a DOS tool
// left unread. Only that interpreter gets one (interpreter_path.h): nothing
// of ours reaches any program known to be another.
#include <string>
#include <vector>

#include "base/host_report.h"
#include "system/unique_descriptor.h"

namespace vorsk {

struct HostReportPipe {
    UniqueDescriptor ours;    // read once the command has ended
    UniqueDescriptor theirs;  // kept open in the interpreter, closed here once it runs
};

// Both ends invalid unless `path` is handed one (handsHostReport, with the
// folder this program runs from), or when no pipe could be made, and then
// nothing is reported.
HostReportPipe openHostReport(const std::string& path, const std::string& executableDirectory);

// `environment` with the variable naming the interpreter's end, if any.
void addHostReport(std::vector<std::string>& environment, const HostReportPipe& pipe);

// What the interpreter reported, once it has ended; never waits for
// programs it left behind that still hold the pipe.
HostReport readReport(const HostReportPipe& pipe);

}  // namespace vorsk
