// Arbitrary bytes from the emulated serial port: the cursor must stay on the
// screen, and how the bytes are split into reads must not change the
// screen or what the frames asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interpreter/dos/mirror_frames.h"

// First byte: where the bytes are split.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    vorsk::TextScreen whole;
    vorsk::cmd::FrameDecoder one;
    const vorsk::cmd::FrameNews together = one.feed(bytes, whole);

    vorsk::TextScreen pieces;
    vorsk::cmd::FrameDecoder two;
    const vorsk::cmd::FrameNews first = two.feed(bytes.substr(0, split), pieces);
    const vorsk::cmd::FrameNews second = two.feed(bytes.substr(split), pieces);

    if (whole.row < 0 || whole.row >= vorsk::kRows || whole.column < 0 ||
        whole.column >= vorsk::kColumns)
        std::abort();
    if (!(whole == pieces) || together.frames != first.frames + second.frames) std::abort();
    const vorsk::cmd::FrameNews& last = second.frames > 0 ? second : first;
    if (together.frames > 0 &&
        (together.keyWanted != last.keyWanted || together.keysReceived != last.keysReceived))
        std::abort();
    return 0;
}
