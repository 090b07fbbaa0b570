#pragma once
// Where the DOS route's helper files are found: installed under
// PREFIX/lib/vorskutil/ beside PREFIX/bin/vorskcmd, or beside vorskcmd in
// the build tree. Each is opened once and trusted like a program.
#include <string_view>

#include "process/program_trust.h"

namespace vorsk::cmd {

// The helper `name` from the first of those folders that holds it; when
// none does, the problem names the installed place.
TrustCheck openHelperFile(std::string_view name, const Operator& runner);

}  // namespace vorsk::cmd
