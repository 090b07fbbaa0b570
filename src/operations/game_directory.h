#pragma once
// The game directory that the operator names at the directory prompt.
#include <optional>
#include <string>
#include <string_view>

namespace vorsk {

// The path an answer names: a leading "~", alone or before "/", stands for
// `home`; without a home such an answer names nothing. Answers typed on a
// UTF-8 terminal arrive as code page characters and go back to UTF-8
// (`typedAsUtf8`). The answer is the text the prompt showed, nothing else.
std::optional<std::string> gameDirectoryPath(std::string_view answer, const char* home,
                                             bool typedAsUtf8);

// Makes the answer's directory current; false when it cannot be (empty,
// missing, not a directory, no permission, a link), and then `refusal`
// says so when another account could change it.
bool makeGameDirectoryCurrent(std::string_view answer, bool typedOnTerminal, std::string& refusal);

}  // namespace vorsk
