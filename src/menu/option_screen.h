#pragma once
#include <string_view>

#include "core/clock.h"

namespace vorsk {

struct AppContext;
class Console;

// The hub: draws the option screen, counts the idle seconds down and hands
// control to the operation that a key chooses. Leaves only through an
// ending of the program.
[[noreturn]] void runOptionScreen(AppContext& app);

enum class MenuChoice { About, Uninstall, Reindex, ResetQuest, Contact, Quit, ScreenSaver };

// One entry of the option screen: draws it and waits for a choice.
void drawOptionScreen(Console& console);
MenuChoice waitForChoice(Console& console);

// Whole idle seconds between two clock readings; a wait that runs across
// midnight counts on.
float idleElapsed(float reading, float waitStart);

}  // namespace vorsk
