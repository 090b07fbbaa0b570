#pragma once
// The small interface between the console and whatever shows the screen and
// delivers keys: a POSIX terminal, a fake in tests, or nothing (headless).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "core/clock.h"
#include "core/screen.h"

namespace vorsk {

// Bytes as they came in from the terminal, and when.
struct TypedBytes {
    std::string bytes;
    MonoTime at{};
    friend bool operator==(const TypedBytes&, const TypedBytes&) = default;
};

struct InputResult {
    bool endOfInput = false;  // redirected standard input has run out
    // Keys were typed but thrown away (the screen could not be seen).
    bool keysThrownAway = false;
    // The operator asked to leave where the screen cannot be seen.
    bool leave = false;
    // The screen was hidden by the too-small notice, or shown again.
    bool sightChanged = false;
};

// A screen and its cursor as presented to a port.
struct PresentedFrame {
    Screen screen;
    CursorShape cursor = CursorShape::Hidden;
};

class TerminalPort {
public:
    virtual ~TerminalPort() = default;

    // Brings the terminal up to date with the screen model and the cursor
    // (shown at the print position in the given shape, or hidden). The same
    // frame again draws nothing.
    void present(const Screen& screen, CursorShape cursor) {
        if (lastPresented_ && lastPresented_->cursor == cursor && lastPresented_->screen == screen)
            return;
        lastPresented_ = PresentedFrame{screen, cursor};
        draw(screen, cursor);
    }

    // The last frame presented (none before the first): the one record of
    // what the program shows, which a port draws again once it can.
    const std::optional<PresentedFrame>& lastPresented() const { return lastPresented_; }

    // Waits until input arrives or the monotonic deadline passes (no deadline:
    // wait for input; a deadline in the past: just look). Appends every key
    // that is complete now to `keys`, in order.
    virtual InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) = 0;

    // Drops input that has arrived but not yet been read.
    virtual void discardInput() = 0;

    // The bytes, as typed and with their times, of the last `count` keys
    // handed out and of input not yet made keys, for a command to read
    // instead; the port forgets them. Nothing where the port cannot tell
    // (the keys then stay where they are).
    virtual std::optional<std::vector<TypedBytes>> handOverKeys(std::size_t count) {
        (void)count;
        return std::nullopt;
    }

    virtual void bell() = 0;

    // Whether the too-small notice hides the screen now: what is drawn
    // meanwhile is not seen. waitInput returns when this changes.
    virtual bool screenHidden() const { return false; }

    // Whether standard input and standard output are the terminal.
    virtual bool inputIsConsole() const = 0;
    virtual bool outputIsConsole() const = 0;

    // Writes bytes to standard output when it is not the terminal.
    virtual void writeRedirectedOutput(std::string_view bytes) = 0;

    // Gives the terminal back as it was found, the cursor shown at the given
    // print position. Called once, at the end.
    virtual void restore(const Screen& screen) = 0;

protected:
    // Draws the frame just presented, where it can be seen.
    virtual void draw(const Screen& screen, CursorShape cursor) = 0;

private:
    std::optional<PresentedFrame> lastPresented_;
};

}  // namespace vorsk
