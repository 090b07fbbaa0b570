#include "base/screen_handover.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace vorsk {
namespace {

// The letters of a byte's halves: one range for attributes, another for
// characters, and neither a decimal digit.
constexpr char kAttributeLetters = 'A';
constexpr char kCharacterLetters = 'a';
constexpr int kHalfBits = 4;
constexpr int kHalfValues = 16;
constexpr std::uint8_t kFirstAttribute = Cell{}.attribute;
// Room for the cursor however far off the screen it was set, and then at
// most four letters a cell: a count takes less room than the cells it spares.
constexpr std::size_t kLongestNumber = std::numeric_limits<int>::digits10 + 2;
constexpr std::size_t kLongestText = 2 * kLongestNumber + 2 + 4 * kCells;
constexpr std::size_t kLongestCount = 4;
constexpr std::size_t kShortestCount = 2;

// The screen goes with every command's start, so both ways are one plain
// pass over the cells into and out of one buffer.
char* writeByte(char* out, std::uint8_t byte, char letters) {
    out[0] = static_cast<char>(letters + (byte >> kHalfBits));
    out[1] = static_cast<char>(letters + (byte & (kHalfValues - 1)));
    return out + 2;
}

char* writeCursor(char* out, const TextScreen& screen) {
    out = std::to_chars(out, out + kLongestNumber, screen.row).ptr;
    *out++ = ',';
    out = std::to_chars(out, out + kLongestNumber, screen.column).ptr;
    *out++ = ':';
    return out;
}

std::size_t runLength(const TextScreen& screen, std::size_t first) {
    std::size_t end = first + 1;
    while (end < kCells && screen.cells[end] == screen.cells[first]) ++end;
    return end - first;
}

char* writeRun(char* out, const Cell& cell, std::size_t length, std::uint8_t& attribute) {
    if (length > 1) out = std::to_chars(out, out + kLongestCount, length).ptr;
    if (cell.attribute != attribute) out = writeByte(out, cell.attribute, kAttributeLetters);
    attribute = cell.attribute;
    return writeByte(out, cell.code, kCharacterLetters);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number of at most `most` at the front of `text`, which is moved
// past it: no sign, and no leading zero, so that each number has one form.
std::optional<std::size_t> takeNumber(std::string_view& text, std::size_t most) {
    if (text.empty() || !isDigit(text.front())) return std::nullopt;
    if (text.front() == '0' && text.size() > 1 && isDigit(text[1])) return std::nullopt;
    std::size_t value = 0;
    while (!text.empty() && isDigit(text.front())) {
        value = value * 10 + static_cast<std::size_t>(text.front() - '0');
        if (value > most) return std::nullopt;
        text.remove_prefix(1);
    }
    return value;
}

bool takeSeparator(std::string_view& text, char separator) {
    if (text.empty() || text.front() != separator) return false;
    text.remove_prefix(1);
    return true;
}

bool takeCursor(std::string_view& text, TextScreen& screen) {
    const auto row = takeNumber(text, kRows - 1);
    if (!row || !takeSeparator(text, ',')) return false;
    const auto column = takeNumber(text, kColumns - 1);
    if (!column || !takeSeparator(text, ':')) return false;
    screen.row = static_cast<int>(*row);
    screen.column = static_cast<int>(*column);
    return true;
}

int halfValue(char letter, char letters) {
    const int value = letter - letters;
    return value >= 0 && value < kHalfValues ? value : -1;
}

bool startsWithLetter(std::string_view text, char letters) {
    return !text.empty() && halfValue(text.front(), letters) >= 0;
}

std::optional<std::uint8_t> takeByte(std::string_view& text, char letters) {
    if (text.size() < 2) return std::nullopt;
    const int high = halfValue(text[0], letters);
    const int low = halfValue(text[1], letters);
    if (high < 0 || low < 0) return std::nullopt;
    text.remove_prefix(2);
    return static_cast<std::uint8_t>((high << kHalfBits) | low);
}

struct Run {
    Cell cell;
    std::size_t length = 1;
};

// One run of at most `room` cells at the front of `text`, after cells in
// `attribute`.
std::optional<Run> takeRun(std::string_view& text, std::size_t room, std::uint8_t attribute) {
    Run run;
    run.cell.attribute = attribute;
    if (!text.empty() && isDigit(text.front())) {
        const auto count = takeNumber(text, room);
        if (!count || *count < kShortestCount) return std::nullopt;
        run.length = *count;
    }
    if (startsWithLetter(text, kAttributeLetters)) {
        const auto changed = takeByte(text, kAttributeLetters);
        if (!changed || *changed == attribute) return std::nullopt;
        run.cell.attribute = *changed;
    }
    const auto code = takeByte(text, kCharacterLetters);
    if (!code) return std::nullopt;
    run.cell.code = *code;
    return run;
}

}  // namespace

std::string encodeHandedScreen(const TextScreen& screen) {
    // Written on the stack, so that the text takes only the room it needs.
    std::array<char, kLongestText> buffer;
    char* out = writeCursor(buffer.data(), screen);
    std::uint8_t attribute = kFirstAttribute;
    for (std::size_t first = 0; first < kCells;) {
        const std::size_t length = runLength(screen, first);
        out = writeRun(out, screen.cells[first], length, attribute);
        first += length;
    }
    return std::string(buffer.data(), out);
}

std::optional<TextScreen> decodeHandedScreen(std::string_view text) {
    TextScreen screen;
    if (!takeCursor(text, screen)) return std::nullopt;
    std::uint8_t attribute = kFirstAttribute;
    for (std::size_t filled = 0; filled < kCells;) {
        const auto run = takeRun(text, kCells - filled, attribute);
        // A run that goes on the one before would have been part of it.
        if (!run || (filled > 0 && run->cell == screen.cells[filled - 1])) return std::nullopt;
        std::fill_n(screen.cells.data() + filled, run->length, run->cell);
        filled += run->length;
        attribute = run->cell.attribute;
    }
    if (!text.empty()) return std::nullopt;
    return screen;
}

}  // namespace vorsk
