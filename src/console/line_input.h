#pragma once
#include <string>
#include <string_view>

namespace vorsk {

class Console;

// Shows the prompt at the cursor, lets the operator type and edit one line,
// and returns it read as one answer.
std::string LineInput(Console& console, std::string_view prompt);

}  // namespace vorsk
