#include "operations/unattended_maintenance.h"

#include <vector>

#include "core/command_runner.h"
#include "core/interpreter_path.h"
#include "operations/game_directory.h"

namespace vorsk {

namespace {
constexpr std::string_view kNotRun = "vorskutil: not run: ";

// The game directory made current, or the line that says why it is not.
bool enterGameDirectory(const UnattendedRequest& request,
                        const std::function<void(std::string_view)>& say) {
    std::string refusal;
    if (makeGameDirectoryCurrent(typedFromCodes(request.directory), false, refusal)) {
        say(workingText(request.operation));
        return true;
    }
    if (refusal.empty()) {
        say(std::string(kPathNotFound) + ": " + request.directory);
    } else {
        say(workingText(request.operation));
        say(refusal);
    }
    return false;
}
}  // namespace

int runUnattended(const UnattendedRequest& request, const UnattendedCommand& run,
                  const std::function<void(std::string_view)>& say, const char* const* environment,
                  const std::string& executableDirectory) {
    if (needsGameDirectory(request.operation) && !enterGameDirectory(request, say))
        return kUnattendedRefused;
    // Empty when the bundled one cannot be found: `run` says why, as on the screen.
    const std::string interpreter = interpreterPath(environment, executableDirectory);
    // B's first line runs Igm and C's INDEXALL; a deletion may find nothing
    // to delete, which is no failure.
    const bool firstRunsAProgram = request.operation != MaintenanceOperation::ResetQuest;
    const std::vector<std::string> lines = maintenanceLines(request.operation);
    int result = kUnattendedRan;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const UnattendedOutcome outcome =
            run(interpreter, interpreterArguments(interpreter, lines[i]));
        if (!outcome.status) {
            say(std::string(kNotRun) + outcome.problem);
            return kUnattendedRefused;
        }
        if (outcome.cannotRunHere) {
            if (!outcome.problem.empty()) say(outcome.problem);
            say(kStoppedBeforeRemoving);
            return kUnattendedRefused;
        }
        if (i == 0 && firstRunsAProgram && *outcome.status != 0) result = kUnattendedRefused;
    }
    return result;
}

}  // namespace vorsk
