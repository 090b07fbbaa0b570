// A command's arbitrary output: the print position must stay on the screen,
// and how the bytes are split into reads must not change the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/child_output.h"

namespace {

void checkOnScreen(const vorsk::Screen& screen) {
    if (screen.row() < 1 || screen.row() > vorsk::kRows || screen.column() < 1 ||
        screen.column() > vorsk::kColumns + 1)
        std::abort();
}

}  // namespace

// First byte: the colours in force; second: where the bytes are split.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t attribute = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = bytes.empty() ? 0 : data[1] % (bytes.size() + 1);

    vorsk::Screen whole;
    whole.moveTo(1 + data[1] % vorsk::kRows, 1 + data[0] % (vorsk::kColumns + 1));
    vorsk::Screen pieces = whole;

    vorsk::ChildOutput(attribute).apply(bytes, whole);
    checkOnScreen(whole);

    vorsk::ChildOutput output(attribute);
    output.apply(bytes.substr(0, split), pieces);
    checkOnScreen(pieces);
    output.apply(bytes.substr(split), pieces);
    checkOnScreen(pieces);

    if (!(pieces == whole)) std::abort();
    return 0;
}
