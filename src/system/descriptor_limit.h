#pragma once
// Enough descriptors for the work: a command's terminal, its pipes, the
// folders held while a name is checked. Under a low limit (ulimit -n) the
// opens would fail one by one, each read as a missing file or folder.
#include <string>

namespace vorsk {

// Raises our own limit to what the work needs where the hard limit allows
// it; empty then, otherwise the line that says the limit is too low.
std::string ensureDescriptors(const char* program);

}  // namespace vorsk
