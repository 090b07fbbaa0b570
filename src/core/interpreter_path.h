#pragma once
// Which program runs command lines: the one COMSPEC names, or the bundled
// interpreter installed beside this program when COMSPEC is not set or
// empty. Whatever it names must pass the port's trust rule before it
// starts; a name without a slash is looked for along PATH there, never in
// the current directory.
#include <string>
#include <string_view>

namespace vorsk {

inline constexpr std::string_view kBundledInterpreter = "vorskcmd";

// `environment` is an environ-style array ended by a null pointer.
// `executableDirectory` is where the running program lives ("" if unknown).
std::string interpreterPath(const char* const* environment, std::string_view executableDirectory);

// Whether `path` is the bundled interpreter beside the running program.
bool isBundledInterpreter(std::string_view path, std::string_view executableDirectory);

// Whether the interpreter at `path` is handed the pipe it reports back on:
// the bundled one beside the running program, and, when where that is
// cannot be known (no /proc), whichever COMSPEC names, which can then be
// the bundled one and cannot be told from it: another ignores the pipe, and
// the bundled one's report must not be lost.
bool handsHostReport(std::string_view path, std::string_view executableDirectory);

}  // namespace vorsk
