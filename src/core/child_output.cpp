#include "core/child_output.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"
#include "base/pc_colours.h"
#include "base/utf8.h"

namespace vorsk {

namespace {
constexpr std::uint8_t kBell = 0x07, kBackspace = 0x08, kTab = 0x09, kLineFeed = 0x0A,
                       kVerticalTab = 0x0B, kFormFeed = 0x0C, kCarriageReturn = 0x0D,
                       kCancel = 0x18, kSubstitute = 0x1A, kEscape = 0x1B, kDelete = 0x7F;
constexpr std::uint8_t kUnknownGlyph = '?';
constexpr int kTabWidth = 8;
constexpr int kParameterCeiling = 9999;  // larger values only clamp anyway

constexpr int kBright = 8;
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

// Graphic rendition numbers.
constexpr int kReset = 0, kBold = 1, kSlowBlink = 5, kFastBlink = 6, kReverse = 7,
              kNormalIntensity = 22, kBlinkOff = 25, kReverseOff = 27, kForeground = 30,
              kExtendedForeground = 38, kDefaultForegroundCode = 39, kBackground = 40,
              kExtendedBackground = 48, kDefaultBackgroundCode = 49, kBrightForeground = 90,
              kBrightBackground = 100;
constexpr int kIndexedColour = 5, kDirectColour = 2, kDirectColourParts = 3;

// The last byte of the sequences that mean something here.
constexpr std::uint8_t kCursorUp = 'A', kCursorDown = 'B', kCursorForward = 'C', kCursorBack = 'D',
                       kColumnAbsolute = 'G', kCursorPosition = 'H', kEraseDisplay = 'J',
                       kEraseLine = 'K', kRowAbsolute = 'd', kPosition = 'f',
                       kGraphicRendition = 'm';
constexpr int kEraseToEnd = 0, kEraseToCursor = 1, kEraseAll = 2;

bool isFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool opensString(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

// The column that cursor motions start from: a pending wrap stands in
// column 80.
int visibleColumn(const Screen& screen) { return std::min(screen.column(), kColumns); }

void eraseCells(Screen& screen, int row, int first, int last, std::uint8_t attribute) {
    for (int column = first; column <= last; ++column)
        screen.at(row, column) = Cell{' ', attribute};
}

void eraseDisplay(Screen& screen, int mode, std::uint8_t attribute) {
    const int row = screen.row();
    const int column = visibleColumn(screen);
    if (mode == kEraseToEnd) {
        eraseCells(screen, row, column, kColumns, attribute);
        for (int below = row + 1; below <= kRows; ++below) screen.fillRow(below, ' ', attribute);
    } else if (mode == kEraseToCursor) {
        for (int above = 1; above < row; ++above) screen.fillRow(above, ' ', attribute);
        eraseCells(screen, row, 1, column, attribute);
    } else if (mode == kEraseAll) {
        for (int each = 1; each <= kRows; ++each) screen.fillRow(each, ' ', attribute);
    }
}

void eraseLine(Screen& screen, int mode, std::uint8_t attribute) {
    const int row = screen.row();
    const int column = visibleColumn(screen);
    if (mode == kEraseToEnd) eraseCells(screen, row, column, kColumns, attribute);
    if (mode == kEraseToCursor) eraseCells(screen, row, 1, column, attribute);
    if (mode == kEraseAll) eraseCells(screen, row, 1, kColumns, attribute);
}
}  // namespace

ChildOutput::ChildOutput(std::uint8_t startAttribute) {
    colours_.foreground = startAttribute & 0x0F;
    colours_.background = (startAttribute >> 4) & 0x07;
    colours_.blink = (startAttribute & 0x80) != 0;
}

int ChildOutput::apply(std::string_view bytes, Screen& screen) {
    int bells = 0;
    for (char byte : bytes) bells += applyByte(static_cast<std::uint8_t>(byte), screen);
    return bells;
}

int ChildOutput::applyByte(std::uint8_t byte, Screen& screen) {
    if (byte == kCancel || byte == kSubstitute) {
        state_ = State::Text;
        return 0;
    }
    if (byte == kEscape) {
        cutShort(screen);
        state_ = State::Escape;
        return 0;
    }
    if (state_ == State::String) {
        if (byte == kBell) state_ = State::Text;  // the short way to end a string
        return 0;
    }
    if (byte < 0x20 || (byte == kDelete && state_ != State::Text)) return control(byte, screen);
    if (byte >= 0x80 && state_ != State::Text) state_ = State::Text;  // a broken sequence
    switch (state_) {
        case State::Text: decodeUtf8(byte, screen); break;
        case State::Escape: escape(byte); break;
        case State::EscapeIntermediate:
            if (!isIntermediate(byte)) state_ = State::Text;
            break;
        case State::Csi:
        case State::CsiIgnore: csi(byte, screen); break;
        case State::String: break;
    }
    return 0;
}

// Controls act even in the middle of an escape sequence, as on a terminal.
int ChildOutput::control(std::uint8_t byte, Screen& screen) {
    if (byte < 0x20) cutShort(screen);
    switch (byte) {
        case kBell: return 1;
        case kBackspace: screen.moveTo(screen.row(), std::max(1, visibleColumn(screen) - 1)); break;
        case kTab: {
            const int next = ((screen.column() - 1) / kTabWidth + 1) * kTabWidth + 1;
            screen.moveTo(screen.row(), std::max(screen.column(), std::min(next, kColumns)));
            break;
        }
        case kLineFeed:
        case kVerticalTab:
        case kFormFeed: lineFeed(screen); break;
        case kCarriageReturn: screen.moveTo(screen.row(), 1); break;
        default: break;  // other controls have no effect on a PC screen
    }
    return 0;
}

void ChildOutput::escape(std::uint8_t byte) {
    if (byte == '[') {
        startCsi();
    } else if (opensString(byte)) {
        state_ = State::String;
    } else if (isIntermediate(byte)) {
        state_ = State::EscapeIntermediate;
    } else {
        state_ = State::Text;  // a two-byte sequence: nothing to do here
    }
}

void ChildOutput::startCsi() {
    state_ = State::Csi;
    parameterCount_ = 0;
    current_ = 0;
    currentSeen_ = false;
    privateSequence_ = false;
}

void ChildOutput::csi(std::uint8_t byte, Screen& screen) {
    if (isFinal(byte)) {
        if (state_ == State::Csi && !privateSequence_) {
            endParameter();
            dispatchCsi(byte, screen);
        }
        state_ = State::Text;
        return;
    }
    if (state_ == State::CsiIgnore) return;
    if (isIntermediate(byte)) {
        state_ = State::CsiIgnore;  // no sequence used here has intermediates
    } else if (byte >= '0' && byte <= '9') {
        current_ = std::min(current_ * 10 + (byte - '0'), kParameterCeiling);
        currentSeen_ = true;
    } else if (byte == ';' || byte == ':') {
        endParameter();
    } else if (isParameter(byte)) {
        // '<', '=', '>' or '?' mark a private sequence (modes, queries).
        privateSequence_ = true;
    }
}

void ChildOutput::endParameter() {
    if (parameterCount_ < kMaxParameters)
        parameters_[parameterCount_++] = currentSeen_ ? current_ : -1;
    current_ = 0;
    currentSeen_ = false;
}

int ChildOutput::parameter(std::size_t index, int fallback) const {
    if (index >= parameterCount_ || parameters_[index] < 0) return fallback;
    return parameters_[index];
}

void ChildOutput::dispatchCsi(std::uint8_t final, Screen& screen) {
    const int row = screen.row();
    const int column = visibleColumn(screen);
    const int count = std::max(1, parameter(0, 1));
    switch (final) {
        case kCursorUp: screen.moveTo(std::max(1, row - count), column); break;
        case kCursorDown: screen.moveTo(std::min(kRows, row + count), column); break;
        case kCursorForward: screen.moveTo(row, std::min(kColumns, column + count)); break;
        case kCursorBack: screen.moveTo(row, std::max(1, column - count)); break;
        case kColumnAbsolute: screen.moveTo(row, std::min(kColumns, count)); break;
        case kRowAbsolute: screen.moveTo(std::min(kRows, count), column); break;
        case kCursorPosition:
        case kPosition:
            screen.moveTo(std::clamp(parameter(0, 1), 1, kRows),
                          std::clamp(parameter(1, 1), 1, kColumns));
            break;
        case kEraseDisplay: eraseDisplay(screen, parameter(0, kEraseToEnd), attributeByte()); break;
        case kEraseLine: eraseLine(screen, parameter(0, kEraseToEnd), attributeByte()); break;
        case kGraphicRendition: selectGraphicRendition(); break;
        default: break;
    }
}

void ChildOutput::selectGraphicRendition() {
    for (std::size_t i = 0; i < parameterCount_; ++i) {
        const int code = std::max(0, parameters_[i]);
        if (code == kReset) {
            colours_ = Colours{};
        } else if (code == kBold) {
            colours_.bold = true;
        } else if (code == kNormalIntensity) {
            colours_.bold = false;
        } else if (code == kSlowBlink || code == kFastBlink) {
            colours_.blink = true;
        } else if (code == kBlinkOff) {
            colours_.blink = false;
        } else if (code == kReverse) {
            colours_.reverse = true;
        } else if (code == kReverseOff) {
            colours_.reverse = false;
        } else if (code >= kForeground && code < kForeground + 8) {
            colours_.foreground = pcColourOfAnsi(code - kForeground);
        } else if (code >= kBrightForeground && code < kBrightForeground + 8) {
            colours_.foreground = pcColourOfAnsi(code - kBrightForeground) + kBright;
        } else if (code >= kBackground && code < kBackground + 8) {
            colours_.background = pcColourOfAnsi(code - kBackground);
        } else if (code >= kBrightBackground && code < kBrightBackground + 8) {
            // A PC background has no bright half.
            colours_.background = pcColourOfAnsi(code - kBrightBackground);
        } else if (code == kDefaultForegroundCode) {
            colours_.foreground = kDefaultForeground;
        } else if (code == kDefaultBackgroundCode) {
            colours_.background = kDefaultBackground;
        } else if (code == kExtendedForeground || code == kExtendedBackground) {
            i = extendedColour(i + 1, code == kExtendedForeground);
        }
    }
}

// "38;5;n" and "48;5;n" pick from a palette whose first sixteen entries are
// the ANSI colours; direct colours ("38;2;r;g;b") have no PC colour and are
// skipped. Returns the index of the last parameter used.
std::size_t ChildOutput::extendedColour(std::size_t at, bool foreground) {
    const int kind = parameter(at, -1);
    if (kind == kDirectColour) return at + kDirectColourParts;
    if (kind != kIndexedColour) return at;
    const int index = parameter(at + 1, -1);
    if (index >= 0 && index < 2 * kBright) {
        const int pc = pcColourOfAnsi(index % kBright);
        if (foreground)
            colours_.foreground = pc + (index >= kBright ? kBright : 0);
        else
            colours_.background = pc;
    }
    return at + 1;
}

// An invalid character shows as one stand-in for its lead and the
// continuations it announced, and so does one cut short; the byte that cut
// it short starts afresh.
void ChildOutput::decodeUtf8(std::uint8_t byte, Screen& screen) {
    if (!isUtf8Continuation(byte)) cutShort(screen);
    pending_.push_back(static_cast<char>(byte));
    if (pending_.size() < utf8SequenceLength(static_cast<std::uint8_t>(pending_[0]))) return;
    const Utf8Read read = readUtf8(pending_);
    pending_.clear();
    if (read.status != Utf8Status::Valid)
        putGlyph(kUnknownGlyph, screen);
    else if (read.codePoint != kDelete)
        putGlyph(read.codePoint, screen);
}

void ChildOutput::cutShort(Screen& screen) {
    if (pending_.empty()) return;
    pending_.clear();
    putGlyph(kUnknownGlyph, screen);
}

void ChildOutput::putGlyph(char32_t codePoint, Screen& screen) {
    screen.writeChar(unicodeToCp437(codePoint).value_or(kUnknownGlyph), attributeByte());
}

// Down one row in the same column; below the text window's last row the
// window scrolls, as the console's own line end does.
void ChildOutput::lineFeed(Screen& screen) {
    const int column = visibleColumn(screen);
    screen.newLine(attributeByte());
    screen.moveTo(screen.row(), column);
}

std::uint8_t ChildOutput::attributeByte() const {
    int foreground = colours_.foreground | (colours_.bold ? kBright : 0);
    int background = colours_.background;
    if (colours_.reverse) {
        const int shown = background;
        background = foreground & 0x07;
        foreground = shown;
    }
    return static_cast<std::uint8_t>(foreground | (background << 4) | (colours_.blink ? 0x80 : 0));
}

}  // namespace vorsk
