#pragma once
// B, C and D for scripts: the same command lines through the same
// interpreter, in a game directory checked by the same rule, with no
// screen. What the operation shows, the commands' output and any refusal
// go to standard output.
#include <functional>
#include <string>
#include <string_view>

#include "core/unattended_command.h"
#include "operations/maintenance.h"

namespace vorsk {

struct UnattendedRequest {
    MaintenanceOperation operation = MaintenanceOperation::Reindex;
    std::string directory;  // the game directory, as an answer at "->" would name it
};

inline constexpr int kUnattendedRan = 0;
inline constexpr int kUnattendedRefused = 1;

// Runs the request; kUnattendedRan when its lines were run, kUnattendedRefused
// when the game directory or the interpreter was refused or not found, or
// the line that runs Igm or INDEXALL did not succeed. `say` writes one line of
// output; `environment` and `executableDirectory` choose the interpreter as
// the option screen does.
int runUnattended(const UnattendedRequest& request, const UnattendedCommand& run,
                  const std::function<void(std::string_view)>& say, const char* const* environment,
                  const std::string& executableDirectory);

}  // namespace vorsk
