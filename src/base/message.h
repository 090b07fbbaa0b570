#pragma once
// A message the operator sees is written whole, as one constant beside the
// code that shows it, with {} where a name or a reason goes: grepping the
// text that was seen finds it.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorsk {

// `text` with each {} in turn replaced by the next of `parts`; a {} left
// without a part stays as it is.
std::string message(std::string_view text, std::initializer_list<std::string_view> parts);

}  // namespace vorsk
