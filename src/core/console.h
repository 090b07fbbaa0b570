#pragma once
// The console: the program's whole connection to the operator. It owns the
// screen model, the colours, the cursor, the key buffer and the clock, and
// hands frames to a terminal port. Screens never touch the port directly.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/text_attribute.h"
#include "core/clock.h"
#include "core/screen.h"
#include "core/terminal_port.h"

namespace vorsk {

enum class LineEnd { None, NewLine };

class Console {
public:
    Console(TerminalPort& port, const Clock& clock);

    // Screen.
    void clearScreen();
    void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
    void locate(int row, int column);
    void printText(std::string_view text, LineEnd end);
    void printNumber(float value, LineEnd end);
    void writeChar(std::uint8_t code);
    // One character of typed text, as writeChar writes a code.
    void writeTyped(char32_t typed);
    void newLine();
    void stepBack();
    void setCursorShape(CursorShape shape) { cursorShape_ = shape; }
    void selectTextMode() {}  // a terminal is always in the colour text mode
    bool functionKeyLine() const { return functionKeyLine_; }
    void toggleFunctionKeyLine() { functionKeyLine_ = !functionKeyLine_; }

    // Keys. pollKey returns "" when nothing waits or the key taken reads as
    // nothing, one character, or character 0 and a scan code; at the end of
    // redirected input it ends the program quietly.
    std::string pollKey();
    // Waits for a key; nothing at the end of redirected input.
    std::optional<Key> waitKey();
    // Whether a key is waiting, after taking in whatever has arrived; the
    // terminal is brought up to date first unless told not to.
    enum class Shown { First, Not };
    bool keyWaiting(Shown shown = Shown::First);
    // Waits until a key waits in the buffer or the deadline passes.
    bool waitForKeyUntil(MonoTime deadline);
    // Waits until a key arrives that was not waiting when the wait began, or
    // the deadline passes; reads no key out of the buffer.
    bool waitForNewKeyUntil(MonoTime deadline);
    // Sleeps until the deadline; keys that arrive meanwhile stay buffered.
    void sleepUntil(MonoTime deadline);
    // Whether the screen is hidden from the operator (the too-small notice).
    bool screenHidden() const { return port_.screenHidden(); }
    // Waits until the screen can be seen again, or a key or the end of
    // redirected input comes.
    void waitWhileHidden();
    void discardTypeahead();
    bool endOfInputSeen() const { return endOfInput_; }
    // How many times the port has thrown typed keys away so far.
    std::size_t keysThrownAway() const { return keysThrownAway_; }
    void bell();

    // Texts and the clock.
    static std::string upperCase(std::string_view text);
    static std::string charFromCode(int code);
    float clockSeconds() const;
    MonoTime now() const { return clock_.now(); }

    // Writes a character straight to standard output, as the failure report
    // does: on the terminal at the cursor in the colours already there,
    // otherwise into the redirected stream. "\r\n" is a line end.
    void writeDirect(std::string_view text);

    // Brings the terminal up to date.
    void present();
    // Gives the terminal back at the end of the program.
    void restoreTerminal();

    const Screen& screen() const { return screen_; }
    Screen& screenForUpdate() {
        dirty_ = true;
        return screen_;
    }
    TextAttribute attribute() const { return attribute_; }
    TerminalPort& port() { return port_; }

    // Keys typed ahead and not yet read, and input not yet made keys, as
    // the bytes typed with their times: a command about to run reads them
    // first, as on the PC, where the keyboard buffer is one queue. Empty
    // where the port cannot give them; they then stay for the next read.
    std::vector<TypedBytes> handOverTypedAhead();

private:
    InputResult takeInput(std::optional<MonoTime> deadline, Shown shown = Shown::First);
    void drawFunctionKeyLine();
    void teletypeNewLine();

    TerminalPort& port_;
    const Clock& clock_;
    Screen screen_;
    TextAttribute attribute_;
    CursorShape cursorShape_ = CursorShape::Hidden;
    bool functionKeyLine_ = false;
    bool dirty_ = true;
    std::deque<Key> keys_;

    bool endOfInput_ = false;
    std::size_t keysThrownAway_ = 0;
};

}  // namespace vorsk
