#include "core/console.h"

#include <vector>

#include "base/failure.h"
#include "core/number_format.h"

namespace vorsk {

namespace {
constexpr std::size_t kLongerThanAnyRoom = 256;
constexpr int kFunctionKeys = 10;
constexpr int kLabelWidth = 8;

bool inRange(std::optional<int> value, int low, int high) {
    return !value || (*value >= low && *value <= high);
}
}  // namespace

Console::Console(TerminalPort& port, const Clock& clock) : port_(port), clock_(clock) {}

void Console::clearScreen() {
    const std::uint8_t blank = attribute_.cellByte();
    for (int row = 1; row <= kWindowBottom; ++row) screen_.fillRow(row, ' ', blank);
    screen_.fillRow(kRows, ' ', blank);
    if (functionKeyLine_) drawFunctionKeyLine();
    screen_.moveTo(1, 1);
    cursorShape_ = CursorShape::Hidden;
    dirty_ = true;
}

// Ten labels of eight columns: the key number, its (empty) text padded,
// one space.
void Console::drawFunctionKeyLine() {
    const std::uint8_t cell = attribute_.cellByte();
    for (int key = 1; key <= kFunctionKeys; ++key) {
        const std::string number = std::to_string(key);
        const int first = (key - 1) * kLabelWidth + 1;
        for (std::size_t i = 0; i < number.size(); ++i)
            screen_.at(kRows, first + static_cast<int>(i)) =
                Cell{static_cast<std::uint8_t>(number[i]), cell};
    }
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border) {
    const bool anyValue = foreground || background || border;
    if (!anyValue || !inRange(foreground, 0, 31) || !inRange(background, 0, 15) ||
        !inRange(border, 0, 15))
        raiseFailure(FailureCode::IllegalFunctionCall, FailureSite::SetColor);
    if (foreground) attribute_.foreground = *foreground;
    if (background) attribute_.background = *background;
    // The border has no counterpart on a terminal.
}

void Console::locate(int row, int column) {
    const int lastRow = functionKeyLine_ ? kWindowBottom : kRows;
    if (row < 1 || row > lastRow || column < 1 || column > kColumns)
        raiseFailure(FailureCode::IllegalFunctionCall, FailureSite::Locate);
    screen_.moveTo(row, column);
    cursorShape_ = CursorShape::Hidden;
    dirty_ = true;
}

void Console::printText(std::string_view text, LineEnd end) {
    const std::size_t room = static_cast<std::size_t>(kColumns + 1 - screen_.column());
    const bool tooLong = text.size() > room || text.size() >= kLongerThanAnyRoom;
    if (tooLong && screen_.column() != 1) newLine();
    for (char c : text) writeChar(static_cast<std::uint8_t>(c));
    if (end == LineEnd::NewLine) newLine();
}

void Console::printNumber(float value, LineEnd end) { printText(formatNumber(value), end); }

void Console::writeChar(std::uint8_t code) {
    screen_.writeChar(code, attribute_.cellByte());
    cursorShape_ = CursorShape::Hidden;
    dirty_ = true;
}

void Console::writeTyped(char32_t typed) {
    screen_.writeTyped(typed, attribute_.cellByte());
    cursorShape_ = CursorShape::Hidden;
    dirty_ = true;
}

void Console::newLine() {
    screen_.newLine(attribute_.cellByte());
    dirty_ = true;
}

void Console::stepBack() {
    screen_.stepBack();
    dirty_ = true;
}

// Ctrl+Break is taken and dropped here; only the line editor's waitKey
// sees it. A key the reads report as nothing is dropped by both.
std::string Console::pollKey() {
    for (;;) {
        if (!keyWaiting()) {
            if (endOfInput_) endQuietly();
            return {};
        }
        const Key key = keys_.front();
        keys_.pop_front();
        if (key.esc == EscPart::Follows) continue;  // part of the Alt key before it
        if (key != Key::extendedKey(scan::CtrlBreak) && key != Key::unreported()) return key.text();
    }
}

std::optional<Key> Console::waitKey() {
    for (;;) {
        while (keys_.empty()) {
            if (endOfInput_) return std::nullopt;
            takeInput(std::nullopt);
        }
        const Key key = keys_.front();
        keys_.pop_front();
        if (key != Key::unreported()) return key;
    }
}

bool Console::keyWaiting(Shown shown) {
    if (keys_.empty() && !endOfInput_) takeInput(clock_.now(), shown);
    // A modifier alone has done its part (ending a pause) once it is in the
    // buffer; left at the front it would promise a key that never comes.
    while (!keys_.empty() && keys_.front() == Key::unreported()) keys_.pop_front();
    return !keys_.empty();
}

bool Console::waitForKeyUntil(MonoTime deadline) {
    while (keys_.empty() && !endOfInput_) {
        if (takeInput(deadline).sightChanged || clock_.now() >= deadline) break;
    }
    return !keys_.empty();
}

bool Console::waitForNewKeyUntil(MonoTime deadline) {
    const std::size_t waiting = keys_.size();
    while (keys_.size() == waiting && !endOfInput_) {
        takeInput(deadline);
        if (clock_.now() >= deadline) break;
    }
    return keys_.size() > waiting;
}

void Console::waitWhileHidden() {
    while (keys_.empty() && !endOfInput_ && port_.screenHidden()) takeInput(std::nullopt);
}

void Console::sleepUntil(MonoTime deadline) {
    while (clock_.now() < deadline) takeInput(deadline);
}

InputResult Console::takeInput(std::optional<MonoTime> deadline, Shown shown) {
    if (shown == Shown::First) present();
    std::vector<Key> arrived;
    const InputResult result = port_.waitInput(deadline, arrived);
    keys_.insert(keys_.end(), arrived.begin(), arrived.end());
    if (result.endOfInput) endOfInput_ = true;
    if (result.keysThrownAway) ++keysThrownAway_;
    if (result.leave) endQuietly();
    return result;
}

std::vector<TypedBytes> Console::handOverTypedAhead() {
    std::optional<std::vector<TypedBytes>> typed = port_.handOverKeys(keys_.size());
    if (!typed) return {};
    keys_.clear();
    return std::move(*typed);
}

void Console::discardTypeahead() {
    keys_.clear();
    port_.discardInput();
}

void Console::bell() { port_.bell(); }

std::string Console::upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string Console::charFromCode(int code) {
    if (code < 0 || code > 255)
        raiseFailure(FailureCode::IllegalFunctionCall, FailureSite::CharFromCode);
    return std::string(1, static_cast<char>(code));
}

float Console::clockSeconds() const { return vorsk::clockSeconds(clock_.timeOfDay()); }

void Console::writeDirect(std::string_view text) {
    if (!port_.outputIsConsole()) {
        std::string converted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            converted.push_back(text[i]);
        }
        port_.writeRedirectedOutput(converted);
        return;
    }
    // Teletype output: the cursor stands in column 80 during a pending wrap.
    if (screen_.column() > kColumns) screen_.moveTo(screen_.row(), kColumns);
    for (char c : text) {
        if (c == '\r') {
            screen_.moveTo(screen_.row(), 1);
        } else if (c == '\n') {
            teletypeNewLine();
        } else {
            Cell& cell = screen_.at(screen_.row(), screen_.column());
            cell.code = static_cast<std::uint8_t>(c);
            if (screen_.column() == kColumns) {
                screen_.moveTo(screen_.row(), 1);
                teletypeNewLine();
            } else {
                screen_.moveTo(screen_.row(), screen_.column() + 1);
            }
        }
    }
    dirty_ = true;
}

// A line feed of the teletype scrolls the whole screen at the last row.
void Console::teletypeNewLine() {
    if (screen_.row() < kRows) {
        screen_.moveTo(screen_.row() + 1, screen_.column());
        return;
    }
    Screen& s = screen_;
    for (int row = 1; row < kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            s.at(row, column) = s.at(row + 1, column);
    s.fillRow(kRows, ' ', kDefaultCellByte);
}

// Rewriting a screen with what it already shows (the countdown does so at
// every poll) sends nothing.
void Console::present() {
    const std::optional<PresentedFrame>& last = port_.lastPresented();
    if (!dirty_ && last && last->cursor == cursorShape_) return;
    dirty_ = false;
    port_.present(screen_, cursorShape_);
}

void Console::restoreTerminal() {
    present();
    port_.restore(screen_);
}

}  // namespace vorsk
