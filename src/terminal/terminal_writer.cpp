#include "terminal/terminal_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/pc_colours.h"
#include "core/too_small_notice.h"

namespace vorsk {

namespace {
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kClearAll = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseBelow = "\x1b[J";

struct Rgb {
    int red, green, blue;
};
// The VGA text palette; brown is not dark yellow.
constexpr Rgb kVgaPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

constexpr std::uint8_t kBlinkBit = 0x80;

// The xterm 256-colour palette beyond the first 16: a 6x6x6 cube, then a
// ramp of 24 greys. Terminals agree on these, not on the first 16.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreys = 24;

constexpr Rgb xtermColour(int index) {
    if (index >= kGreyStart) {
        const int level = 8 + 10 * (index - kGreyStart);
        return {level, level, level};
    }
    const int cube = index - kCubeStart;
    return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
}

constexpr int distance(const Rgb& a, const Rgb& b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

// The VGA colours as their nearest cube or grey entries.
constexpr std::array<int, 16> kXtermOfVga = [] {
    std::array<int, 16> nearest{};
    for (int pc = 0; pc < 16; ++pc) {
        nearest[pc] = kCubeStart;
        for (int index = kCubeStart; index < kGreyStart + kGreys; ++index)
            if (distance(xtermColour(index), kVgaPalette[pc]) <
                distance(xtermColour(nearest[pc]), kVgaPalette[pc]))
                nearest[pc] = index;
    }
    return nearest;
}();
static_assert(kXtermOfVga[4] == 124 && kXtermOfVga[12] == 203);

// The cursor in the PC's magenta while the program runs, then the terminal's
// own again. It differs from the black cells and from the light grey text:
// some terminals draw the character under a block cursor in the cell's
// background, others in its text colour, and either stays readable on it.
constexpr std::string_view kCursorColour = "\x1b]12;rgb:aa/00/aa\x07";
// The empty parameter keeps terminals that want one (mlterm) from taking
// what follows as part of the sequence.
constexpr std::string_view kDefaultCursorColour = "\x1b]112;\x07";

// DECSCUSR steady shapes; the Linux console's own cursor sizes.
constexpr std::string_view kDecUnderline = "\x1b[4 q";
// Where an underline would not show: a blinking block, told apart from the
// insert cursor's steady one.
constexpr std::string_view kDecBlinkingBlock = "\x1b[1 q";
constexpr std::string_view kDecBlock = "\x1b[2 q";
constexpr std::string_view kLinuxUnderline = "\x1b[?2c";
constexpr std::string_view kLinuxHalfBlock = "\x1b[?4c";
constexpr std::string_view kLinuxDefault = "\x1b[?0c";

std::string moveTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// One colour in a sequence of its own: 38 selects the foreground, 48 the
// background.
std::string extendedColour(int selector, int pc, const TerminalCapabilities& caps) {
    std::string sequence = "\x1b[" + std::to_string(selector);
    if (caps.colours >= kTrueColour) {
        const Rgb& rgb = kVgaPalette[pc];
        sequence += ";2;" + std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" +
                    std::to_string(rgb.blue);
    } else {
        sequence += ";5;" + std::to_string(kXtermOfVga[pc]);
    }
    return sequence + "m";
}

// Hidden stands for the terminal's own style, given back at the end. Where
// that cannot be given back, no shape is ever set.
std::string_view shapeSequence(CursorShape shape, const TerminalCapabilities& caps) {
    if (!caps.linuxConsole && caps.cursorStyleReset.empty()) return {};
    switch (shape) {
        case CursorShape::Underline:
            if (caps.linuxConsole) return kLinuxUnderline;
            return caps.underlineInThemeColour ? kDecBlinkingBlock : kDecUnderline;
        case CursorShape::HalfBlock: return caps.linuxConsole ? kLinuxHalfBlock : kDecBlock;
        case CursorShape::Hidden: break;
    }
    return caps.linuxConsole ? kLinuxDefault : std::string_view(caps.cursorStyleReset);
}

int cellIndex(int row, int column) { return (row - 1) * kColumns + (column - 1); }

constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr int kCellCount = static_cast<int>(kCells);

bool blankGlyph(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

// The cell in reverse video: its text colour behind, its background in front.
Cell reversed(const Cell& cell) {
    const auto background = static_cast<std::uint8_t>((cell.attribute & kBackgroundBits) >> 4);
    const auto foreground = static_cast<std::uint8_t>((cell.attribute & 0x07) << 4);
    return Cell{cell.code, static_cast<std::uint8_t>(foreground | background), cell.beyond};
}

// The first cell from which every cell to the end of the screen is blank on
// black: what the terminal's own background may take over.
int blankTail(const Screen& screen) {
    int index = kCellCount;
    while (index > 0) {
        const Cell& cell = screen.at((index - 1) / kColumns + 1, (index - 1) % kColumns + 1);
        if (!blankGlyph(cell.code) || (cell.attribute & kBackgroundBits) != 0) break;
        --index;
    }
    return index;
}
}  // namespace

std::string attributeSequence(std::uint8_t attribute, const TerminalCapabilities& caps) {
    const int foreground = attribute & 0x0f;
    const int background = (attribute >> 4) & 0x07;
    const bool blink = (attribute & kBlinkBit) != 0;
    if (caps.colours >= kXtermColours) {
        // Some terminals drop a reset combined with extended colours.
        return std::string(blink ? "\x1b[0;5m" : "\x1b[0m") + extendedColour(38, foreground, caps) +
               extendedColour(48, background, caps);
    }
    std::string sequence = "\x1b[0";
    const int ansi = ansiColourOfPc(foreground);
    const bool bright = foreground >= 8;
    if (bright && caps.colours >= 16)
        sequence += ";" + std::to_string(90 + ansi);
    else
        sequence += (bright ? ";1;" : ";") + std::to_string(30 + ansi);
    sequence += ";" + std::to_string(40 + ansiColourOfPc(background));
    if (blink) sequence += ";5";
    sequence += "m";
    return sequence;
}

namespace {
// Blank glyphs on the same background look alike whatever their foreground,
// so a screen cleared in another foreground colour needs no redraw.
bool looksTheSame(const Cell& shown, const Cell& wanted) {
    if (shown == wanted) return true;
    return blankGlyph(shown.code) && blankGlyph(wanted.code) &&
           (shown.attribute & kBackgroundBits) == (wanted.attribute & kBackgroundBits);
}
}  // namespace

std::string TerminalWriter::frame(const Screen& screen, CursorShape cursor) {
    std::string out;
    const bool full = !known_;
    if (full) {
        hideCursor(out);
        takeTerminal(out);
        out += kAutowrapOff;
        out += kResetColours;
        out += kClearAll;
        at_ = Position{1, 1};
        colours_.reset();
    }
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell cell = shownCell(screen, cursor, row, column);
            if (!full && looksTheSame(sent_[cellIndex(row, column)], cell)) continue;
            hideCursor(out);
            drawCell(out, row, column, cell);
        }
    }
    known_ = true;
    placeCursor(out, screen, cursor);
    return out;
}

// The screen's cell, or the insert cursor drawn over it.
Cell TerminalWriter::shownCell(const Screen& screen, CursorShape cursor, int row,
                               int column) const {
    const Cell& cell = screen.at(row, column);
    const bool underCursor = row == screen.row() && column == std::min(screen.column(), kColumns);
    if (cursor != CursorShape::HalfBlock || !caps_.drawInsertCursor || !underCursor) return cell;
    return reversed(cell);
}

void TerminalWriter::drawCell(std::string& out, int row, int column, const Cell& cell) {
    if (at_ != Position{row, column}) out += moveTo(row, column);
    if (colours_ != cell.attribute) {
        out += attributeSequence(cell.attribute, caps_);
        colours_ = cell.attribute;
    }
    out += glyph(cell);
    // With autowrap off the cursor sticks at the last column.
    at_ = column < kColumns ? Position{row, column + 1} : Position{};
    sent_[cellIndex(row, column)] = cell;
}

void TerminalWriter::placeCursor(std::string& out, const Screen& screen, CursorShape cursor) {
    if (cursor == CursorShape::Hidden) {
        hideCursor(out);
        return;
    }
    const Position target{screen.row(), std::min(screen.column(), kColumns)};
    if (at_ != target) {
        out += moveTo(target.row, target.column);
        at_ = target;
    }
    if (shape_ != cursor) {
        const std::string_view shape = shapeSequence(cursor, caps_);
        out += shape;
        shape_ = cursor;
        shapeSet_ = shapeSet_ || !shape.empty();
    }
    // Drawn by the cell: the real cursor stays there, hidden.
    if (cursor == CursorShape::HalfBlock && caps_.drawInsertCursor) {
        hideCursor(out);
    } else if (!cursorVisible_) {
        out += kShowCursor;
        cursorVisible_ = true;
    }
}

// Keypad mode and the cursor colour; sent again with every full redraw, as
// a stop gives them back.
void TerminalWriter::takeTerminal(std::string& out) const {
    out += caps_.keypadOn;
    if (caps_.cursorColour) out += kCursorColour;
}

void TerminalWriter::restoreModes(std::string& out) const {
    out += caps_.keypadOff;
    if (caps_.cursorColour) out += kDefaultCursorColour;
}

void TerminalWriter::hideCursor(std::string& out) {
    if (!cursorVisible_) return;
    out += kHideCursor;
    cursorVisible_ = false;
}

std::string TerminalWriter::glyph(const Cell& cell) const {
    if (cell.beyond != 0) {
        const char32_t typed = beyondCodePoint(cell.beyond);
        if (!caps_.utf8) return std::string(1, kStandInAscii);
        return utf8Of(cell.beyond != kUnkept && drawsInOneCell(typed) ? typed : kStandIn);
    }
    if (caps_.utf8) return std::string(cp437ToUtf8(cell.code));
    return std::string(1, cp437ToAscii(cell.code));
}

std::string TerminalWriter::finish(const Screen& screen) {
    std::string out(kResetColours);
    out += kAutowrapOn;
    colours_.reset();
    const Position target{screen.row(), std::min(screen.column(), kColumns)};
    const int cursorAt = cellIndex(target.row, target.column);
    const int blankFrom = std::max(blankTail(screen), cursorAt);
    if (blankFrom > cursorAt && blankFrom < kCellCount) {
        out += moveTo(blankFrom / kColumns + 1, blankFrom % kColumns + 1);
        out += kEraseBelow;
    }
    out += moveTo(target.row, target.column);
    if (blankFrom == cursorAt) out += kEraseBelow;
    at_ = target;
    if (shapeSet_) out += shapeSequence(CursorShape::Hidden, caps_);
    shape_.reset();
    restoreModes(out);
    out += kShowCursor;
    cursorVisible_ = true;
    return out;
}

std::string TerminalWriter::emergencyFinish() const {
    std::string out(kResetColours);
    out += kAutowrapOn;
    if (shapeSet_) out += shapeSequence(CursorShape::Hidden, caps_);
    restoreModes(out);
    out += kShowCursor;
    out += moveTo(kRows, 1);
    out += "\r\n";
    return out;
}

std::string TerminalWriter::tooSmallNotice(int rows, int columns) {
    invalidate();
    std::string out;
    hideCursor(out);
    takeTerminal(out);
    out += kAutowrapOff;
    out += kResetColours;
    out += kClearAll;
    // Centred from the middle row down as far as the window goes, each
    // line cut to the width so that even a tiny terminal does not wrap it.
    const int top = std::max(1, (rows + 1) / 2 - 1);
    const std::vector<std::string> lines = tooSmallNoticeLines(rows, columns);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        if (row > std::max(rows, 1)) break;
        const std::string_view line =
            std::string_view(lines[i]).substr(0, static_cast<std::size_t>(std::max(columns, 0)));
        out += moveTo(row, std::max(1, (columns - static_cast<int>(line.size())) / 2 + 1));
        out += line;
    }
    at_ = Position{};
    colours_.reset();
    return out;
}

std::string TerminalWriter::clearNotice() {
    invalidate();
    at_ = Position{1, 1};
    colours_.reset();
    std::string out(kResetColours);
    out += kClearAll;
    return out;
}

}  // namespace vorsk
