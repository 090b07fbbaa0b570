#pragma once
// What the command line asks for that needs no screen: --help, /? and
// --version, a refused argument, or --uninstall, --reset-quest and
// --reindex, the operation run with its lines said on standard output.
#include <optional>
#include <span>
#include <string_view>

#include "core/unattended_command.h"

namespace vorsk {

// The exit status when the arguments are answered or run without the
// screen; nothing when the full screen is to start.
std::optional<int> runWithoutTheScreen(std::span<const std::string_view> arguments,
                                       const UnattendedCommand& run);

}  // namespace vorsk
