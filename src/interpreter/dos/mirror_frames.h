#pragma once
// The frames the DOS-side screen helper sends through the emulated serial
// port, decoded onto a copy of the tool's text screen. Pure: bytes in,
// screen and key requests out.
//
// A frame: A5 5A, flags, keys received, cursor column, cursor row, then
// records (position low, position high, count, count pairs of character
// and attribute) up to FF FF, then the sum of the bytes from the flags
// through FF FF. Flags bit 0: the tool waits for a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_screen.h"

namespace vorsk::cmd {

struct FrameNews {
    int frames = 0;                 // frames applied by this feed
    int damaged = 0;                // frames thrown away: bad sum or a cell off the screen
    bool keyWanted = false;         // as the last frame applied says
    std::uint8_t keysReceived = 0;  // as the last frame applied says
};

class FrameDecoder {
public:
    // Applies every frame that the bytes complete; a frame cut across calls
    // is finished by a later one. Bytes outside frames are skipped.
    FrameNews feed(std::string_view bytes, TextScreen& screen);

private:
    enum class Parse { Incomplete, Complete, Broken };
    Parse parse(std::size_t& length) const;
    bool apply(std::string_view frame, TextScreen& screen) const;
    void resynchronise();
    void dropToStart();

    std::string pending_;  // from a start mark on; never longer than a frame can be
};

}  // namespace vorsk::cmd
