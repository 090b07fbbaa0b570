#pragma once
// Draws a mirrored DOS screen on a terminal: only the cells that changed
// since the last paint, as cursor moves, colours and characters, then the
// cursor where the tool has it, in its shape or hidden. Pure: screens in,
// bytes out.
#include <optional>
#include <string>
#include <vector>

#include "base/text_screen.h"
#include "interpreter/dos/dos_screen_view.h"

namespace vorsk::cmd {

class ScreenPainter {
public:
    // `shown`: what the terminal shows already. `shapes`: the tool's cursor
    // shape is mirrored, where whoever owns the terminal gives its own back
    // at the end; else the terminal's own shape is never touched.
    ScreenPainter(const TextScreen& shown, bool utf8, bool shapes);

    // The bytes that bring the terminal from what was shown to `view`;
    // empty when nothing changed.
    std::string paint(const ScreenView& view);

    // Colours and cursor back to the terminal's own, for whatever is
    // written next.
    std::string finish() const;

private:
    void moveTo(std::string& out, int row, int column);
    void colours(std::string& out, std::uint8_t attribute);
    void character(std::string& out, std::uint8_t code);
    void cursorLook(std::string& out, CursorLook look);

    ScreenView shown_;
    bool brightBackground_ = false;
    bool cursorShown_ = true;
    // The shape set on the terminal's cursor; none: the terminal's own,
    // taken for the PC's underline, and left alone until a tool wants a
    // block.
    std::optional<CursorLook> shape_;
    bool utf8_;
    bool shapes_;
    // Where the terminal's cursor and colours are, once this painter has set them.
    std::optional<int> cursor_;
    std::optional<std::uint8_t> attribute_;
};

// The screen's rows as text lines, trailing blanks cut, empty rows at the
// bottom left out: for a run without a terminal.
std::vector<std::string> screenLines(const TextScreen& screen, bool utf8);

}  // namespace vorsk::cmd
