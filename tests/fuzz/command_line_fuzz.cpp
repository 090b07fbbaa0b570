// Fuzz entry for the interpreter's pure parts: the line parser and the DOS
// name rules. Build by hand, e.g.
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address -Isrc \
//     tests/fuzz/command_line_fuzz.cpp src/interpreter/command_line.cpp \
//     src/interpreter/dos_names.cpp -o command_line_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interpreter/command_line.h"
#include "interpreter/dos_names.h"

namespace {

using namespace vorsk::cmd;

void check(bool holds) {
    if (!holds) std::abort();
}

bool hasLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void checkLine(std::string_view line) {
    const CommandLine parsed = parseCommandLine(line);
    check(parsed.hasCommand ||
          (parsed.command.empty() && parsed.arguments.empty() && parsed.tail.empty()));
    check(!hasLineEnd(parsed.command) && !hasLineEnd(parsed.tail));
    for (const std::string& word : parsed.arguments) check(!hasLineEnd(word));
    for (const Redirection& redirection : parsed.redirections)
        check(!hasLineEnd(redirection.target));
    // Without quotes, words can hold no blanks or operators.
    if (line.find('"') == std::string_view::npos) {
        for (const std::string& word : parsed.arguments)
            check(word.find_first_of(" \t<>|") == std::string::npos);
    }
}

void checkNames(std::string_view name, std::string_view pattern) {
    const bool plain = name.find_first_of("*?") == std::string_view::npos;
    if (plain) check(matchesWildcard(name, name));
    if (plain) check(matchesWildcard(upperCase(name), name));
    check(matchesWildcard(name, "*") == !name.starts_with('.'));
    [[maybe_unused]] const bool matched = matchesWildcard(name, pattern);
    [[maybe_unused]] const bool device = isNulDevice(name);
    const NameParts parts = splitName(name);
    if (name.find('/') == std::string_view::npos) {
        check(parts.directory.empty() && parts.leaf == name);
    } else {
        check(parts.leaf.find('/') == std::string::npos && name.ends_with(parts.leaf));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkLine(input);
    const std::size_t split = input.find('\x01');
    checkNames(input.substr(0, split),
               split == std::string_view::npos ? "" : input.substr(split + 1));
    return 0;
}
