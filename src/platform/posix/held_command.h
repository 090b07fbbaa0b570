#pragma once
// The bundled interpreter for the line after the one running, started
// ahead on its own pseudo-terminal, so that its start costs nothing once
// its turn comes. It does nothing but wait at its gate until it is handed
// the screen as it is then; a held command not asked for is ended unrun.
#include <optional>
#include <string>
#include <vector>

#include "base/text_screen.h"
#include "platform/posix/command_on_pty.h"
#include "system/unique_descriptor.h"

namespace vorsk {

struct HeldCommand {
    std::string path;
    std::vector<std::string> args;
    CommandOnPty command;
    UniqueDescriptor gate;  // our end; the interpreter waits on the other
};

// Nothing when it could not be started; the line is then started as usual
// in its turn.
std::optional<HeldCommand> holdCommand(const std::string& path,
                                       const std::vector<std::string>& args, int keys);

// Lets the held interpreter run, handing it `screen`. Nothing when it can
// no longer be let go (it has ended meanwhile, its gate refused the
// screen); it is then ended unrun.
std::optional<CommandOnPty> release(HeldCommand held, const TextScreen& screen);

}  // namespace vorsk
