#include "platform/windows/console_cells.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/utf8.h"
#include "core/too_small_notice.h"

namespace vorsk {

namespace {
constexpr std::uint8_t kUnknownCharacter = '?';
constexpr std::uint8_t kSpace = ' ';
constexpr WORD kNoticeAttribute = 0x07;
constexpr DWORD kUnderlinePercent = 13;
constexpr DWORD kHalfBlockPercent = 50;

// The glyphs are all in the Basic Multilingual Plane: one UTF-16 unit each.
wchar_t glyphFor(std::uint8_t code) {
    return static_cast<wchar_t>(readUtf8(cp437ToUtf8(code)).codePoint);
}

// A character the code page lacks shows as itself where one UTF-16 unit
// holds it and it takes one cell.
wchar_t beyondGlyph(char32_t beyond) {
    const char32_t typed = beyondCodePoint(beyond);
    const bool shown = beyond != kUnkept && typed < 0x10000 && drawsInOneCell(typed);
    return static_cast<wchar_t>(shown ? typed : kStandIn);
}
}  // namespace

CHAR_INFO consoleCell(const Cell& cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = cell.beyond != 0 ? beyondGlyph(cell.beyond) : glyphFor(cell.code);
    info.Attributes = cell.attribute;
    return info;
}

Cell cellFromConsole(const CHAR_INFO& cell) {
    const wchar_t character = cell.Char.UnicodeChar;
    std::uint8_t code = kUnknownCharacter;
    if (character == 0)
        code = kSpace;
    else if (const std::optional<std::uint8_t> known =
                 unicodeToCp437(static_cast<char32_t>(character)))
        code = *known;
    return Cell{code, static_cast<std::uint8_t>(cell.Attributes & 0xFF)};
}

std::vector<RowChange> changedRows(const std::optional<Screen>& shown, const Screen& next) {
    std::vector<RowChange> changes;
    for (int row = 1; row <= kRows; ++row) {
        int first = 0;
        int last = 0;
        for (int column = 1; column <= kColumns; ++column) {
            if (shown && shown->at(row, column) == next.at(row, column)) continue;
            if (first == 0) first = column;
            last = column;
        }
        if (first != 0) changes.push_back(RowChange{row, first, last});
    }
    return changes;
}

CONSOLE_CURSOR_INFO cursorFor(CursorShape shape, DWORD foundSize) {
    CONSOLE_CURSOR_INFO info{};
    info.bVisible = shape != CursorShape::Hidden;
    info.dwSize = shape == CursorShape::HalfBlock ? kHalfBlockPercent : kUnderlinePercent;
    if (shape == CursorShape::Hidden && foundSize != 0) info.dwSize = foundSize;
    return info;
}

bool windowTooSmall(int rows, int columns) { return rows < kRows || columns < kColumns; }

std::vector<CHAR_INFO> tooSmallNotice(int rows, int columns) {
    if (rows <= 0 || columns <= 0) return {};
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = kNoticeAttribute;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
                                 blank);
    const auto centre = [&](std::string_view text, int row) {
        text = text.substr(0, static_cast<std::size_t>(columns));
        const int column = (columns - static_cast<int>(text.size())) / 2;
        for (std::size_t i = 0; i < text.size(); ++i)
            cells[static_cast<std::size_t>(row * columns + column) + i].Char.UnicodeChar =
                static_cast<wchar_t>(text[i]);
    };
    // From the row above the middle down, as far as the window goes.
    const int top = std::max(0, (rows + 1) / 2 - 2);
    const std::vector<std::string> lines = tooSmallNoticeLines(rows, columns);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < rows; ++i)
        centre(lines[i], top + static_cast<int>(i));
    return cells;
}

}  // namespace vorsk
