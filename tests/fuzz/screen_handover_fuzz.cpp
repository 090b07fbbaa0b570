// Arbitrary bytes both ways: as a handed text, which when taken must put
// the cursor on the screen and be exactly what that screen encodes to (one
// text for each screen); and as a screen, which must come back as it went.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/screen_handover.h"

namespace {

void checkText(std::string_view text) {
    const std::optional<vorsk::TextScreen> screen = vorsk::decodeHandedScreen(text);
    if (!screen) return;
    if (screen->row < 0 || screen->row >= vorsk::kRows || screen->column < 0 ||
        screen->column >= vorsk::kColumns)
        std::abort();
    if (vorsk::encodeHandedScreen(*screen) != text) std::abort();
}

// The cursor from the first two bytes, then runs of cells from each three:
// a length, a character and an attribute; blanks after the last.
vorsk::TextScreen screenOf(const std::uint8_t* data, std::size_t size) {
    vorsk::TextScreen screen;
    if (size < 2) return screen;
    screen.row = data[0] % vorsk::kRows;
    screen.column = data[1] % vorsk::kColumns;
    std::size_t filled = 0;
    for (std::size_t i = 2; i + 3 <= size && filled < vorsk::kCells; i += 3) {
        const std::size_t length = std::min<std::size_t>(data[i] + 1, vorsk::kCells - filled);
        std::fill_n(screen.cells.data() + filled, length, vorsk::Cell{data[i + 1], data[i + 2]});
        filled += length;
    }
    return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkText(std::string_view(reinterpret_cast<const char*>(data), size));
    const vorsk::TextScreen screen = screenOf(data, size);
    if (vorsk::decodeHandedScreen(vorsk::encodeHandedScreen(screen)) != screen) std::abort();
    return 0;
}
