#pragma once
// Opening a line's redirection targets before its command runs.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "interpreter/command_line.h"
#include "interpreter/dos_names.h"
#include "interpreter/session.h"

namespace vorsk::cmd {

// The descriptors a command runs with; those opened here are closed when
// this goes out of scope.
struct RedirectedStreams {
    Streams streams;
    std::vector<UniqueDescriptor> opened;
};

// Opens the targets in line order; a later one of the same direction wins.
// Device names are never made into files: NUL opens the null device, CON
// the terminal, and the ports (AUX, PRN, COMn, LPTn) are refused. Only
// regular files, the null device and terminals are used: a pipe or another
// device could block the command for ever. Stops at the first target that
// cannot be used; its problem is the message to show.
Result<> applyRedirections(const std::vector<Redirection>& redirections, const Session& session,
                           RedirectedStreams& result);

// Opens a device name (see dos_names.h) for reading or writing: the null
// device, or the session's terminal for CON. Invalid for the ports, or when
// the terminal cannot be opened.
UniqueDescriptor openDevice(Device device, bool forReading, const Session& session);

}  // namespace vorsk::cmd
