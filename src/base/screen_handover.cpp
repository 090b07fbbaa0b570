#include "base/screen_handover.h"

#include <charconv>

namespace vorsk {
namespace {

constexpr std::string_view kDigits = "0123456789abcdef";
constexpr int kNibble = 4;

// The screen goes with every command's start, so both ways are a plain
// pass over the cells.
char* writeHex(char* out, std::uint8_t byte) {
    out[0] = kDigits[byte >> kNibble];
    out[1] = kDigits[byte & 0x0F];
    return out + 2;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

std::optional<std::uint8_t> hexByte(char high, char low) {
    const int h = hexValue(high);
    const int l = hexValue(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<std::uint8_t>((h << kNibble) | l);
}

// A decimal number below `limit` at the front of `text`, which is moved past it.
std::optional<int> number(std::string_view& text, int limit) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value < 0 || value >= limit)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool takeSeparator(std::string_view& text, char separator) {
    if (text.empty() || text.front() != separator) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string encodeHandedScreen(const TextScreen& screen) {
    std::string text = std::to_string(screen.row) + "," + std::to_string(screen.column) + ":";
    const std::size_t start = text.size();
    text.resize(start + kTextCells * 4);
    char* out = text.data() + start;
    for (const TextCell& cell : screen.cells)
        out = writeHex(writeHex(out, cell.code), cell.attribute);
    return text;
}

std::optional<TextScreen> decodeHandedScreen(std::string_view text) {
    TextScreen screen;
    const auto row = number(text, kTextRows);
    if (!row || !takeSeparator(text, ',')) return std::nullopt;
    const auto column = number(text, kTextColumns);
    if (!column || !takeSeparator(text, ':') || text.size() != kTextCells * 4) return std::nullopt;
    screen.row = *row;
    screen.column = *column;
    for (std::size_t i = 0; i < kTextCells; ++i) {
        const auto code = hexByte(text[i * 4], text[i * 4 + 1]);
        const auto attribute = hexByte(text[i * 4 + 2], text[i * 4 + 3]);
        if (!code || !attribute) return std::nullopt;
        screen.cells[i] = {*code, *attribute};
    }
    return screen;
}

}  // namespace vorsk
