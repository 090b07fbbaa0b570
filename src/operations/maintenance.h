#pragma once
// The maintenance operations B, C and D: on the option screen, and their
// command lines for the unattended form (unattended_maintenance.h).
#include <string>
#include <string_view>
#include <vector>

namespace vorsk {

struct AppContext;

void uninstall(AppContext& app);
void reindex(AppContext& app);
void resetQuest(AppContext& app);

enum class MaintenanceOperation { Uninstall, ResetQuest, Reindex };

// The command lines the operation hands to the interpreter, in order.
std::vector<std::string> maintenanceLines(MaintenanceOperation operation);

// What the operation shows once it is in the game directory; empty for
// Reindex, which shows nothing of its own.
std::string_view workingText(MaintenanceOperation operation);

// Whether the operation works in a game directory the operator names.
bool needsGameDirectory(MaintenanceOperation operation);

// Shown instead of the commands when the game directory cannot be entered.
inline constexpr std::string_view kPathNotFound = "Path not found";

// Shown after a line whose program this host cannot run at all (what is
// missing is already on the screen): the lines after it did not run.
inline constexpr std::string_view kStoppedBeforeRemoving = "Stopped: nothing was removed.";

}  // namespace vorsk
