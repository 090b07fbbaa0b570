#pragma once
// The game directory that the operator names at the directory prompt.
#include <optional>
#include <string>
#include <string_view>

#include "base/typed_text.h"

namespace vorsk {

// The path an answer names: a leading "~", alone or before "/", stands for
// `home`; without a home such an answer names nothing. Answers typed on a
// UTF-8 terminal arrive as code page characters and go back to UTF-8
// (`typedAsUtf8`); characters the code page lacks are kept as typed. An
// answer holding text that made no character (broken UTF-8, NUL) names
// nothing. The answer is exactly what was typed.
std::optional<std::string> gameDirectoryPath(TypedTextView answer, const char* home,
                                             bool typedAsUtf8);

// Makes the answer's directory current; false when it cannot be (empty,
// missing, not a directory, no permission, a link), and then `refusal`
// says so when another account could change it.
bool makeGameDirectoryCurrent(TypedTextView answer, bool typedOnTerminal, std::string& refusal);

}  // namespace vorsk
