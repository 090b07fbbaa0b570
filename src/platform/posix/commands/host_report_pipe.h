#pragma once
// The pipe on which the bundled interpreter tells us that a line's program
// cannot run on this host (base/host_report.h). Only that interpreter gets
// one: nothing of ours reaches any other program.
#include <string>
#include <vector>

#include "system/unique_descriptor.h"

namespace vorsk {

struct HostReportPipe {
    UniqueDescriptor ours;    // read once the command has ended
    UniqueDescriptor theirs;  // kept open in the interpreter, closed here once it runs
};

// Both ends invalid unless `path` is the bundled interpreter (or no pipe
// could be made, and then nothing is reported).
HostReportPipe openHostReport(const std::string& path);

// `environment` with the variable naming the interpreter's end, if any.
void addHostReport(std::vector<std::string>& environment, const HostReportPipe& pipe);

// Whether the interpreter said that its line cannot run here; never waits
// for programs it left behind that still hold the pipe.
bool reportsCannotRunHere(const HostReportPipe& pipe);

}  // namespace vorsk
