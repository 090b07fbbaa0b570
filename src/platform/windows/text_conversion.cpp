/*
 * Converts text to and from UTF-16 in two calls: the first measures the result, the second fills a
 * string of exactly that size. Empty input and failed conversion both come back as an empty
 * string.
 */
#include "platform/windows/text_conversion.h"

#include <windows.h>

namespace vorsk {

namespace {
std::wstring wideFrom(UINT codePage, DWORD flags, std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}
}  // namespace

std::wstring wideFromUtf8(std::string_view text) {
    std::wstring wide = wideFrom(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    // Empty output from non-empty text means the strict pass refused it, as it does a lone byte
    // 0x81, so the bytes are converted again without the strict flag.
    if (wide.empty() && !text.empty()) wide = wideFrom(CP_OEMCP, 0, text);
    return wide;
}

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace vorsk
