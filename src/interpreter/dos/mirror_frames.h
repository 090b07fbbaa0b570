#pragma once
// The frames the DOS-side screen helper sends through the emulated serial
// port, decoded onto a copy of the tool's screen. Pure: bytes in, screen
// and news out.
//
// A frame: A5 5A, flags, keys waiting, cursor column, cursor row, video
// mode, columns, rows, the cursor's first and last scan line, then records
// (position low, position high, count, count pairs of character and
// attribute) up to FF FF, then the sum of the bytes from the flags through
// FF FF. Flags: bit 0 the last frame, the tool having ended; bit 1 bright
// backgrounds instead of blinking; bit 2 a graphics mode, which has no
// cells.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/dos/dos_screen.h"

namespace vorsk::cmd {

struct FrameNews {
    int frames = 0;                // frames applied by this feed
    int damaged = 0;               // frames thrown away: a bad sum, or what no video mode makes
    std::uint8_t keysWaiting = 0;  // unread in the keyboard buffer, as the last frame applied says
    bool last = false;             // a frame sent once the tool had ended was applied
};

class FrameDecoder {
public:
    // Applies every frame that the bytes complete; a frame cut across calls
    // is finished by a later one. Bytes outside frames are skipped.
    FrameNews feed(std::string_view bytes, DosScreen& screen);

private:
    enum class Parse { Incomplete, Complete, Broken };
    Parse parse(std::size_t& length) const;
    static bool apply(std::string_view frame, DosScreen& screen);
    void resynchronise();
    void dropToStart();

    std::string pending_;  // from a start mark on; never longer than a frame can be
};

}  // namespace vorsk::cmd
