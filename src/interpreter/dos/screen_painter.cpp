#include "interpreter/dos/screen_painter.h"

#include <algorithm>
#include <string_view>

#include "base/cp437.h"
#include "base/pc_colours.h"

namespace vorsk::cmd {
namespace {

constexpr int kForeground = 30;
constexpr int kBackground = 40;
constexpr int kBright = 0x08;
constexpr int kBlink = 0x80;
constexpr int kBrightBackground = 100;
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// A PC's cursor blinks in either shape.
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kOwnCursor = "\x1b[0 q";

void appendGlyph(std::string& out, std::uint8_t code, bool utf8) {
    if (utf8)
        out += cp437ToUtf8(code);
    else
        out += cp437ToAscii(code);
}

}  // namespace

ScreenPainter::ScreenPainter(const TextScreen& shown, bool utf8, bool shapes)
    : shown_(viewOf(shown)), utf8_(utf8), shapes_(shapes) {}

void ScreenPainter::moveTo(std::string& out, int row, int column) {
    const int at = row * kColumns + column;
    if (cursor_ == at) return;
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    cursor_ = at;
}

void ScreenPainter::colours(std::string& out, std::uint8_t attribute) {
    if (attribute_ == attribute) return;
    const bool brightBackground = brightBackground_ && (attribute & kBlink) != 0;
    const int background =
        (brightBackground ? kBrightBackground : kBackground) + ansiColourOfPc(attribute >> 4);
    out += "\x1b[0;" + std::to_string(kForeground + ansiColourOfPc(attribute)) + ";" +
           std::to_string(background);
    if (attribute & kBright) out += ";1";
    if ((attribute & kBlink) && !brightBackground_) out += ";5";
    out += "m";
    attribute_ = attribute;
}

void ScreenPainter::character(std::string& out, std::uint8_t code) {
    appendGlyph(out, code, utf8_);
    // After the last column the terminal's cursor is somewhere of its own.
    const int next = *cursor_ + 1;
    cursor_ = next % kColumns == 0 ? std::nullopt : std::optional<int>(next);
}

void ScreenPainter::cursorLook(std::string& out, CursorLook look) {
    const bool shown = look != CursorLook::Hidden;
    if (shown != cursorShown_) out += shown ? kShowCursor : kHideCursor;
    cursorShown_ = shown;
    if (!shown || !shapes_ || shape_.value_or(CursorLook::Underline) == look) return;
    out += look == CursorLook::Block ? kBlockCursor : kUnderlineCursor;
    shape_ = look;
}

std::string ScreenPainter::paint(const ScreenView& view) {
    std::string out;
    // Rows the view no longer has are blank in it: they are drawn blank.
    const auto cells = static_cast<std::size_t>(std::max(view.rows, shown_.rows)) * kColumns;
    if (view.brightBackground != brightBackground_) {
        // Every cell with bit 7 changes its look: all are drawn again.
        brightBackground_ = view.brightBackground;
        for (std::size_t i = 0; i < cells; ++i)
            if (view.cells[i].attribute & kBlink) shown_.cells[i].attribute ^= kBlink;
        attribute_.reset();
    }
    for (std::size_t i = 0; i < cells; ++i) {
        const Cell& cell = view.cells[i];
        if (cell == shown_.cells[i]) continue;
        const int index = static_cast<int>(i);
        moveTo(out, index / kColumns, index % kColumns);
        colours(out, cell.attribute);
        character(out, cell.code);
        shown_.cells[i] = cell;
    }
    shown_.rows = view.rows;
    if (!out.empty() || view.row != shown_.row || view.column != shown_.column) {
        cursor_.reset();  // the tool's cursor is placed even where ours already is
        moveTo(out, view.row, view.column);
        shown_.row = view.row;
        shown_.column = view.column;
    }
    cursorLook(out, view.cursor);
    return out;
}

std::string ScreenPainter::finish() const {
    std::string out(kReset);
    if (!cursorShown_) out += kShowCursor;
    if (shape_) out += kOwnCursor;
    return out;
}

std::vector<std::string> screenLines(const TextScreen& screen, bool utf8) {
    std::vector<std::string> lines;
    std::size_t used = 0;
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        std::size_t kept = 0;
        for (int column = 0; column < kColumns; ++column) {
            const std::uint8_t code = screen.cells[row * kColumns + column].code;
            appendGlyph(line, code, utf8);
            if (code != ' ' && code != 0) kept = line.size();
        }
        line.resize(kept);
        lines.push_back(line);
        if (!line.empty()) used = lines.size();
    }
    lines.resize(used);
    return lines;
}

}  // namespace vorsk::cmd
