// Random terminal input, fed in random pieces: every key that comes out
// must be one of the key model, the pieces must not change the keys, and a
// delay must always leave nothing pending.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using vorsk::Key;

// The scan codes the key reads report, written out apart from the decoder
// so that both cannot be wrong the same way.
bool isReportedScan(std::uint8_t s) {
    auto in = [s](int low, int high) { return s >= low && s <= high; };
    return s == 3 || s == 15                          // Ctrl+2, Shift+Tab
           || in(16, 25) || in(30, 38) || in(44, 50)  // Alt with a letter
           || in(59, 68)                              // F1-F10
           || s == 71 || s == 72 || s == 73 || s == 75 || s == 77 || in(79, 83)  // cursor block
           || in(84, 113)                               // Shift, Ctrl, Alt with F1-F10
           || in(114, 119) || in(120, 131) || s == 132  // Ctrl with cursor keys, Alt with digits
           || in(133, 140);                             // F11, F12 and their combinations
}

// A key of the key model, as the decoder may give it.
bool isModelKey(const Key& key, bool utf8) {
    switch (key.kind) {
        case vorsk::KeyKind::Character: return key.scan == 0 && key.code != 0;
        case vorsk::KeyKind::Extended: return key.code == 0 && isReportedScan(key.scan);
        case vorsk::KeyKind::Nothing: return key.code == 0 && key.scan == 0;
        // Only UTF-8 text holds characters the code page lacks; any input can
        // hold bytes that make none.
        case vorsk::KeyKind::Beyond:
            return key.code == 0 && key.scan == 0 && (utf8 || key.typed == vorsk::kUnkept);
        case vorsk::KeyKind::Unreported: return false;  // no byte sequence is a modifier alone
    }
    return false;
}

void check(bool condition) {
    if (!condition) std::abort();
}

// A small deterministic generator for the piece sizes, seeded from the input.
struct Splitter {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    }
};

std::vector<Key> decodeInPieces(const vorsk::KeyDecoderConfig& config, std::string_view bytes,
                                Splitter splitter, bool delays) {
    vorsk::KeyDecoder decoder(config);
    std::vector<Key> keys;
    while (!bytes.empty()) {
        std::size_t size = std::min<std::size_t>(bytes.size(), 1 + splitter.next() % 8);
        decoder.feed(bytes.substr(0, size), keys);
        bytes.remove_prefix(size);
        if (delays && splitter.next() % 4 == 0) {
            decoder.flushPending(keys);
            check(!decoder.hasPending());
        }
    }
    decoder.flushPending(keys);
    check(!decoder.hasPending());
    return keys;
}

std::vector<Key> decodeWhole(const vorsk::KeyDecoderConfig& config, std::string_view bytes) {
    vorsk::KeyDecoder decoder(config);
    std::vector<Key> keys;
    decoder.feed(bytes, keys);
    decoder.flushPending(keys);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    vorsk::KeyDecoderConfig config;
    config.utf8 = (data[0] & 1) != 0;
    config.eraseByte = (data[0] & 2) != 0 ? 8 : 127;
    if ((data[0] & 4) != 0)
        config.sequences = {{"\x1b[11^", Key::extendedKey(94)}, {"\x1bOx1", Key::extendedKey(60)}};
    Splitter splitter{data[1]};
    std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<Key> whole = decodeWhole(config, bytes);
    for (const Key& key : whole) check(isModelKey(key, config.utf8));
    check(decodeInPieces(config, bytes, splitter, false) == whole);
    for (const Key& key : decodeInPieces(config, bytes, splitter, true))
        check(isModelKey(key, config.utf8));
    return 0;
}
