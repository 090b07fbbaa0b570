#pragma once
// Opening a line's redirection targets before its command runs.
#include <string_view>
#include <vector>

#include "interpreter/command_line.h"
#include "interpreter/session.h"

namespace vorsk::cmd {

// The descriptors a command runs with; those opened here are closed when
// this goes out of scope.
struct RedirectedStreams {
    Streams streams;
    std::vector<int> opened;
    std::string_view failure;  // the message to show; empty when all opened

    RedirectedStreams() = default;
    RedirectedStreams(const RedirectedStreams&) = delete;
    RedirectedStreams& operator=(const RedirectedStreams&) = delete;
    ~RedirectedStreams();
};

// Opens the targets in line order; a later one of the same direction wins.
// NUL opens the null device, so no file of that name is ever made. Stops at
// the first target that cannot be opened and sets `failure`.
void applyRedirections(const std::vector<Redirection>& redirections, const Session& session,
                       RedirectedStreams& result);

}  // namespace vorsk::cmd
