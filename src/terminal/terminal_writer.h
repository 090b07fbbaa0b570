#pragma once
// Turns the 80x25 screen model into the bytes that bring a terminal up to
// date. It remembers what it sent last, so a frame carries only the cells,
// colours and cursor changes since then; an unchanged model gives no bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/screen.h"

namespace vorsk {

inline constexpr int kXtermColours = 256;
inline constexpr int kTrueColour = 16777216;

struct TerminalCapabilities {
    int colours = 8;            // 8, 16, 256 or kTrueColour
    bool utf8 = true;           // glyphs as UTF-8, else an ASCII stand-in
    bool linuxConsole = false;  // its own cursor-size sequence instead of DECSCUSR
    std::string keypadOn{};     // terminfo's smkx: keys send what terminfo lists
    std::string keypadOff{};    // terminfo's rmkx
    bool cursorColour = false;  // takes OSC 12 and OSC 112
    bool mayAsk = false;        // may be asked who it is (then perhaps to grow)
    bool askColours = false;    // may be asked which colours it takes
    // Draws an underline cursor in its theme's text colour whatever the cell
    // (mlterm): on the black cells of a dark-text theme it would not show.
    bool underlineInThemeColour = false;
    // Not known to take the cursor shapes: the insert cursor is drawn as
    // the cell under it in reverse video, the real cursor hidden there.
    bool drawInsertCursor = false;
    // What gives the terminal its own cursor style back (terminfo's Se, or
    // the style the terminal reported): a shape is set only where it can be
    // given back, so none is left that the terminal did not have.
    std::string cursorStyleReset{};
};

// The SGR sequences that select a PC attribute byte (foreground in the low
// nibble, background in bits 4-6, blink in bit 7). With 256 colours or more
// the colours go in sequences of their own, which every terminal parses.
std::string attributeSequence(std::uint8_t attribute, const TerminalCapabilities& caps);

class TerminalWriter {
public:
    explicit TerminalWriter(const TerminalCapabilities& caps) : caps_(caps) {}

    // The bytes of one frame: the screen's changes and the cursor, drawn at
    // the print position in the given shape (column 81 shows at column 80).
    std::string frame(const Screen& screen, CursorShape cursor);

    // The next frame clears the terminal and draws everything, as after the
    // start, a resize, or a stop and continue.
    // What the terminal shows is then unknown, so nothing is taken as sent.
    void invalidate() {
        known_ = false;
        shape_.reset();
        cursorVisible_ = true;
    }

    // Draws from the next frame on with more colours, as the terminal
    // itself told; that frame draws everything.
    int colours() const { return caps_.colours; }
    void setColours(int colours) {
        caps_.colours = colours;
        invalidate();
    }

    // Whether the terminal showed that it takes the cursor shapes; the next
    // frame draws the insert cursor accordingly.
    void setDrawInsertCursor(bool draw) { caps_.drawInsertCursor = draw; }
    // The cursor style the terminal had before any shape of ours, as the
    // sequence that sets it again: what the endings give back.
    void setOwnCursorStyle(std::string_view setIt) { caps_.cursorStyleReset = std::string(setIt); }
    // Whether a cursor shape of ours was ever sent.
    bool shapeSent() const { return shapeSet_; }
    bool drawsInsertCursor() const { return caps_.drawInsertCursor; }

    // The bytes that hand the terminal back after a last frame: colours reset,
    // autowrap on, keypad mode and cursor colour as they were, the cursor
    // shown at the print position in the terminal's default shape. The
    // blank cells from there on take the terminal's own background again.
    std::string finish(const Screen& screen);

    // The bytes that hand the terminal back from a signal handler, where the
    // model cannot be consulted: the cursor goes below the 25 rows.
    std::string emergencyFinish() const;

    // Clears the terminal and shows a notice that it is too small, and how
    // to leave; the next frame redraws everything.
    std::string tooSmallNotice(int rows, int columns);

    // Clears the notice away, in the terminal's own colours.
    std::string clearNotice();

private:
    struct Position {
        int row = 0, column = 0;  // 0: unknown
        friend bool operator==(const Position&, const Position&) = default;
    };

    void drawCell(std::string& out, int row, int column, const Cell& cell);
    Cell shownCell(const Screen& screen, CursorShape cursor, int row, int column) const;
    void placeCursor(std::string& out, const Screen& screen, CursorShape cursor);
    void hideCursor(std::string& out);
    void takeTerminal(std::string& out) const;
    void restoreModes(std::string& out) const;
    std::string glyph(const Cell& cell) const;

    TerminalCapabilities caps_;
    bool known_ = false;  // whether `sent_` is what the terminal shows
    std::array<Cell, kCells> sent_{};
    Position at_;                          // where the terminal's cursor stands
    std::optional<std::uint8_t> colours_;  // the attribute the terminal writes in
    std::optional<CursorShape> shape_;     // the shape last shown
    bool shapeSet_ = false;                // whether a shape was ever sent
    bool cursorVisible_ = true;
};

}  // namespace vorsk
