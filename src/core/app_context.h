#pragma once
// What every screen and operation works with.
#include "core/command_executor.h"
#include "core/random_source.h"

namespace vorsk {

class Console;

struct AppContext {
    Console& console;
    RandomSource random{};
    // Runs the maintenance operations' command lines.
    CommandExecutor& executor = noCommandExecutor();
};

}  // namespace vorsk
