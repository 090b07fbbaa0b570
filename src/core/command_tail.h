#pragma once
// The command tail that the interpreter receives: a count byte, "/C ", the
// command text and a carriage return that the count leaves out.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorsk {

inline constexpr std::size_t kLongestCommand = 124;

// The tail's bytes, count byte first.
using CommandTail = std::string;

// Raises "Illegal function call" for a command longer than kLongestCommand,
// before anything is handed over.
CommandTail buildCommandTail(std::string_view command);

}  // namespace vorsk
