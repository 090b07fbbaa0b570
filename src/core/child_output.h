#pragma once
// A command's terminal output applied to the screen model as it arrives:
// text at the print position, the usual control characters, and the escape
// sequences that have a meaning on a 25x80 PC text screen. Everything else
// is swallowed whole, so no escape sequence ever shows as stray characters.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen.h"

namespace vorsk {

class ChildOutput {
public:
    // Colours in force when the command starts (a PC attribute byte).
    explicit ChildOutput(std::uint8_t startAttribute);

    // Applies the bytes at the screen's print position. Sequences and
    // characters split across calls are completed by later calls. Returns
    // how many times the bell was rung.
    int apply(std::string_view bytes, Screen& screen);

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi, CsiIgnore, String };

    struct Colours {
        int foreground = 7;  // 0-15
        int background = 0;  // 0-7
        bool bold = false;
        bool blink = false;
        bool reverse = false;
    };

    static constexpr std::size_t kMaxParameters = 16;

    int applyByte(std::uint8_t byte, Screen& screen);
    int control(std::uint8_t byte, Screen& screen);
    void escape(std::uint8_t byte);
    void csi(std::uint8_t byte, Screen& screen);
    void startCsi();
    void endParameter();
    void dispatchCsi(std::uint8_t final, Screen& screen);
    void selectGraphicRendition();
    std::size_t extendedColour(std::size_t at, bool foreground);
    void decodeUtf8(std::uint8_t byte, Screen& screen);
    void cutShort(Screen& screen);
    void putGlyph(char32_t codePoint, Screen& screen);
    void lineFeed(Screen& screen);
    std::uint8_t attributeByte() const;
    int parameter(std::size_t index, int fallback) const;

    State state_ = State::Text;
    Colours colours_;

    std::array<int, kMaxParameters> parameters_{};
    std::size_t parameterCount_ = 0;
    int current_ = 0;
    bool currentSeen_ = false;
    bool privateSequence_ = false;

    std::string pending_;  // the start of a character, waiting for the rest
};

}  // namespace vorsk
