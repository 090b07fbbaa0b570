#pragma once
// What of a DOS tool's screen a terminal of 80x25 shows: its page cell for
// cell, a 40-column page on the left, the 25 rows of a taller page that
// hold the cursor, or for a graphics mode one line that says so; the
// cursor only where the tool shows it. Pure.
#include "base/text_screen.h"
#include "interpreter/dos/dos_screen.h"

namespace vorsk::cmd {

enum class CursorLook { Hidden, Underline, Block };

struct ScreenView {
    TextScreen screen;
    CursorLook cursor = CursorLook::Underline;
    bool brightBackground = false;
    friend bool operator==(const ScreenView&, const ScreenView&) = default;
};

ScreenView viewOf(const DosScreen& screen);

// A screen handed over by the program, as the tool's 80x25 page.
DosScreen dosScreenFrom(const TextScreen& screen);

}  // namespace vorsk::cmd
