#pragma once
// The unattended form's commands: exactly the file that passes the trust
// rule, started on our own standard streams (its errors on our standard
// output), with nothing else of ours (descriptors, signal actions, mask)
// reaching it; waited for, and what it leaves behind ended.
#include <string>
#include <vector>

#include "core/unattended_command.h"

namespace vorsk {

UnattendedOutcome runOnOwnStreams(const std::string& path, const std::vector<std::string>& args);

}  // namespace vorsk
