#pragma once
// Reads an accepted prompt line as one text answer.
#include <optional>

#include "base/typed_text.h"

namespace vorsk {

// The answer within the line, or nothing when the line is unacceptable (an
// unquoted comma, or text after a closing quote) and must be asked again.
std::optional<TypedTextView> readAnswer(TypedTextView line);

}  // namespace vorsk
