// Arbitrary bytes as a handed key table: what is taken holds only what the
// decoder uses (2 to its longest bytes, ESC first, an extended key or one
// without a code), and comes back as it went through another hand-over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/key_handover.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorsk::KeySequences taken =
        vorsk::decodeHandedKeys(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [bytes, key] : taken) {
        check(bytes.size() >= 2 && bytes.size() <= vorsk::kLongestKeySequence);
        check(bytes.front() == '\x1b');
        check(key.kind == vorsk::KeyKind::Extended || key.kind == vorsk::KeyKind::Nothing);
    }
    check(vorsk::decodeHandedKeys(vorsk::encodeHandedKeys(taken)) == taken);
    return 0;
}
