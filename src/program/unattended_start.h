#pragma once
// The program started with --uninstall, --reset-quest or --reindex: the
// operation run without the screen, its lines said on standard output.
#include "core/unattended_command.h"
#include "operations/unattended_maintenance.h"

namespace vorsk {

// The exit status.
int startUnattended(const UnattendedRequest& request, const UnattendedCommand& run);

}  // namespace vorsk
