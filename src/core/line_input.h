#pragma once
#include <string>
#include <string_view>

namespace vorsk {

class Console;

// Shows the prompt at the cursor, lets the operator type and edit one line,
// and returns it read as one answer.
std::string LineInput(Console& console, std::string_view prompt);

// Copies the answer out of the edit line. Running out of memory here is the
// one failure that is answered by asking again instead of ending.
using StoreAnswer = std::string (*)(std::string_view answer);
std::string LineInput(Console& console, std::string_view prompt, StoreAnswer store);

}  // namespace vorsk
