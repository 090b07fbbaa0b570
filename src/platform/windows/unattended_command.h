#pragma once
// The unattended form's commands on Windows: started on our own standard
// handles (its errors on our standard output) and waited for.
#include <string>
#include <vector>

#include "core/unattended_command.h"

namespace vorsk {

UnattendedOutcome runOnOwnStreams(const std::string& path, const std::vector<std::string>& args);

}  // namespace vorsk
