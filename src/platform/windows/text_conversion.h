#pragma once
// Between the program's byte strings and the system's UTF-16.
#include <string>
#include <string_view>

namespace vorsk {

// UTF-8 as UTF-16; bytes that are not UTF-8 are read in the console's
// code page for the OEM character set instead.
std::wstring wideFromUtf8(std::string_view text);

std::string utf8FromWide(std::wstring_view text);

}  // namespace vorsk
