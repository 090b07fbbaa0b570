#pragma once
#include <string_view>

#include "base/typed_text.h"

namespace vorsk {

class Console;

// Shows the prompt at the cursor, lets the operator type and edit one line,
// and returns it read as one answer, exactly as typed.
TypedText LineInput(Console& console, std::string_view prompt);

// Copies the answer out of the edit line. Running out of memory here is the
// one failure that is answered by asking again instead of ending.
using StoreAnswer = TypedText (*)(TypedTextView answer);
TypedText LineInput(Console& console, std::string_view prompt, StoreAnswer store);

}  // namespace vorsk
