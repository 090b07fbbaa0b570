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

// Whether `path` is the bundled interpreter beside the running program, the
// one program that is handed the pipe it reports back on.
bool isBundledInterpreter(std::string_view path, std::string_view executableDirectory);

}  // namespace vorsk
