#pragma once
// The game directory that the operator names at the directory prompt.
#include <optional>
#include <string>

#include "core/line_input.h"

namespace vorsk {

// The path an answer names: a leading "~", alone or before "/", stands for
// `home`; without a home such an answer names nothing. Answers typed on a
// UTF-8 terminal arrive as code page characters and go back to UTF-8
// (`typedAsUtf8`). An answer from which a typed character was refused names
// nothing: its shortened text may well name another directory.
std::optional<std::string> gameDirectoryPath(const LineAnswer& answer, const char* home,
                                             bool typedAsUtf8);

// Makes the answer's directory current; false when it cannot be (empty,
// lossy, missing, not a directory, no permission, a link), and then
// `refusal` says so when another account could change it.
bool makeGameDirectoryCurrent(const LineAnswer& answer, bool typedOnTerminal, std::string& refusal);

}  // namespace vorsk
