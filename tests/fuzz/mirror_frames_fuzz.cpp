// Arbitrary bytes from the emulated serial port: the screen must stay one
// that a text mode makes, and how the bytes are split into reads must not
// change the screen or what the frames told.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interpreter/dos/dos_screen_view.h"
#include "interpreter/dos/mirror_frames.h"

// First byte: where the bytes are split.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    vorsk::cmd::DosScreen whole;
    vorsk::cmd::FrameDecoder one;
    const vorsk::cmd::FrameNews together = one.feed(bytes, whole);

    vorsk::cmd::DosScreen pieces;
    vorsk::cmd::FrameDecoder two;
    const vorsk::cmd::FrameNews first = two.feed(bytes.substr(0, split), pieces);
    const vorsk::cmd::FrameNews second = two.feed(bytes.substr(split), pieces);

    if (whole.columns * whole.rows > static_cast<int>(vorsk::cmd::kDosMostCells)) std::abort();
    if (!(whole == pieces) || together.frames != first.frames + second.frames) std::abort();
    const vorsk::cmd::FrameNews& last = second.frames > 0 ? second : first;
    if (together.frames > 0 &&
        (together.keysWaiting != last.keysWaiting || together.last != (first.last || second.last)))
        std::abort();
    // Whatever came, its view on a short or a tall terminal is a screen
    // with its cursor on it.
    for (const int rows : {vorsk::kRows, vorsk::cmd::kDosMostRows}) {
        const vorsk::cmd::ScreenView view = vorsk::cmd::viewOf(whole, rows);
        if (view.rows < vorsk::kRows || view.rows > rows || view.row < 0 || view.row >= view.rows ||
            view.column < 0 || view.column >= vorsk::kColumns)
            std::abort();
    }
    return 0;
}
