// Random terminal input through the key decoder and on to the codes a DOS
// program reads from the BIOS: every key with a code keeps its character or
// its scan code, a character a PC keyboard types has the scan code of its
// key, and a key without a code gives none; the route's key-by-key reading
// takes every byte and gives the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "interpreter/dos/dos_keys.h"
#include "terminal/key_decoder.h"

namespace {

using vorsk::Key;
using vorsk::KeyKind;
using vorsk::cmd::DosKey;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkMapping(const Key& key) {
    const std::optional<DosKey> bios = vorsk::cmd::biosKeyFor(key);
    switch (key.kind) {
        case KeyKind::Character:
            check(bios && bios->ascii == key.code);
            // ASCII comes from a key of its own; the rest is typed with Alt
            // and keypad digits, which leave no scan code.
            check(key.code < 0x80 ? bios->scan != 0 : bios->scan == 0);
            break;
        case KeyKind::Extended: check(bios && bios->ascii == 0 && bios->scan == key.scan); break;
        case KeyKind::Nothing:
        case KeyKind::Beyond:
        case KeyKind::Unreported: check(!bios); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    vorsk::KeyDecoderConfig config;
    config.utf8 = (data[0] & 1) != 0;
    config.eraseByte = (data[0] & 2) != 0 ? 8 : 127;
    vorsk::KeyDecoder decoder(config);
    std::vector<Key> keys;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), keys);
    decoder.flushPending(keys);
    std::vector<DosKey> whole;
    for (const Key& key : keys) {
        checkMapping(key);
        if (key.esc != vorsk::EscPart::Follows)
            if (const std::optional<DosKey> bios = vorsk::cmd::biosKeyFor(key))
                whole.push_back(*bios);
    }
    // Taken key by key, as the DOS route takes them once the ESC delay has
    // passed, the same bytes give the same keys and every byte is taken.
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<DosKey> taken;
    while (!rest.empty()) {
        const vorsk::cmd::TypedKeys typed = vorsk::cmd::firstKeys(rest, true, config);
        check(typed.used > 0 && typed.used <= rest.size());
        taken.insert(taken.end(), typed.keys.begin(), typed.keys.end());
        rest.remove_prefix(typed.used);
    }
    check(taken == whole);
    return 0;
}
