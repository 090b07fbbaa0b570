#pragma once
// A command-line argument as a message shows it: in single quotes, with
// control bytes escaped so that a stray argument cannot act on the terminal.
#include <string>
#include <string_view>

namespace vorsk {

inline std::string quotedArgument(std::string_view argument) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string text = "'";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xf];
        } else {
            text += c;
        }
    }
    return text + "'";
}

}  // namespace vorsk
