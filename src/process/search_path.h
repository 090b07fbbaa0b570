#pragma once
// A PATH value's entries, in order, as written; empty ones are left out.
#include <string>
#include <string_view>
#include <vector>

namespace vorsk {

std::vector<std::string> searchPathEntries(std::string_view searchPath);

}  // namespace vorsk
