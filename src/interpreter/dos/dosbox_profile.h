#pragma once
// dosbox as the emulator of DOS programs: headless, silent, its own HOME.
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dos/emulator_profile.h"

namespace vorsk::cmd {

// The environment variable that names the emulator; without it, dosbox is
// looked for along the search path.
inline constexpr std::string_view kEmulatorVariable = "VORSK_DOSBOX";

const EmulatorProfile& dosboxProfile();

// The parts of the profile, for their tests.

// No window, sound or joystick, COM1 on the mirror's line and no other
// port, and an autoexec that mounts the game
// folder as C: (made current) and the work folder as D:, runs RUN.BAT and
// ends the emulator.
std::string dosboxConfiguration(const EmulatorFolders& folders);

// Whether the splash-skipping library can apply to the emulator file
// `program`: dosbox 0.74, linked dynamically (a static one loads no
// library) against SDL 1.2, whose splash surface is the one it refuses.
bool fitsSplashSkip(std::string_view program);

// Whether the key feed's library can type in the emulator file `program`:
// linked dynamically against SDL 1.2, from whose event queue it takes keys.
bool fitsKeyFeed(std::string_view program);

// The key map: the keys typed in, none of the emulator's hot keys.
std::string dosboxKeyboard();

// The inherited environment with a private HOME and SDL's dummy drivers in
// place of their inherited values, our libraries preloaded first when there
// are any, and the key feed's descriptor when there is one.
std::vector<std::string> dosboxEnvironment(const std::vector<std::string>& inherited,
                                           const EmulatorFolders& folders);

}  // namespace vorsk::cmd
