#pragma once
// Where a DOS program runs from. On the PC a tool in the game folder is
// C:\IGM.EXE and finds its files beside itself; so here too, when the game
// folder (drive C:, held open) holds the very file that was checked under a
// name DOS shows as it is. Otherwise (found along the search path, a name
// DOS would shorten, two names there that differ only in case) a copy of
// the checked bytes runs from drive D:, as a tool from elsewhere.
#include <optional>
#include <string>
#include <string_view>

namespace vorsk::cmd {

// The program's name on drive C: (in capitals, as DOS shows it), when
// `directory` holds `name` (as found, in any case) as the file `file` is
// open on and no other entry there could be taken for it; nothing
// otherwise.
std::optional<std::string> nameOnGameDrive(int directory, std::string_view name, int file);

}  // namespace vorsk::cmd
