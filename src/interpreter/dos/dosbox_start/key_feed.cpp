// Preloaded into dosbox by vorskcmd: types the keys vorskcmd sends on the
// emulator's own keyboard, as presses and releases of PC keys, so that the
// emulated keyboard controller, port 60h and INT 09h see them as a PC's
// keyboard gives them. dosbox takes its keys from SDL 1.2's event queue,
// which the headless video driver never fills: the key events are put in
// front of it. vorskcmd preloads this only into a dosbox linked
// dynamically against SDL 1.2 (dosbox_profile.cpp).
//
// From the descriptor that VORSK_KEY_FEED names, records of three bytes:
// 'D' (pressed) or 'U' (released), then the key's SDL 1.2 number, low byte
// first.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// SDL 1.2's layout of a key event, which its ABI keeps fixed.
struct KeySymbol {
    std::uint8_t scancode;
    int symbol;
    int modifiers;
    std::uint16_t unicode;
};
struct KeyEvent {
    std::uint8_t type;
    std::uint8_t which;
    std::uint8_t state;
    KeySymbol key;
};
constexpr std::uint8_t kKeyDown = 2;
constexpr std::uint8_t kKeyUp = 3;
constexpr std::size_t kRecord = 3;
constexpr long kHighestDescriptor = 1024;

using PollEvent = int (*)(void*);
using Record = std::array<unsigned char, kRecord>;

// The feed's descriptor, non-blocking; -1 when there is none.
int feedDescriptor() {
    const char* named = std::getenv("VORSK_KEY_FEED");  // NOLINT(concurrency-mt-unsafe): read once
    if (named == nullptr) return -1;
    char* end = nullptr;
    const long number = std::strtol(named, &end, 10);
    if (end == named || *end != '\0' || number < 0 || number > kHighestDescriptor) return -1;
    const int descriptor = static_cast<int>(number);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's interface
    if (::fcntl(descriptor, F_SETFL, O_NONBLOCK) != 0) return -1;
    return descriptor;
}

// The next whole record, kept across calls while it comes in pieces.
bool nextRecord(int descriptor, Record& record) {
    static Record partial{};
    static std::size_t held = 0;
    while (held < kRecord) {
        const ssize_t got = ::read(descriptor, partial.data() + held, kRecord - held);
        if (got <= 0) return false;
        held += static_cast<std::size_t>(got);
    }
    record = partial;
    held = 0;
    return true;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name the emulator calls
extern "C" __attribute__((visibility("default"))) int SDL_PollEvent(void* event) {
    static PollEvent real = nullptr;
    static int descriptor = -2;
    if (real == nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        real = reinterpret_cast<PollEvent>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    }
    if (descriptor == -2) descriptor = feedDescriptor();
    Record record{};
    if (event != nullptr && descriptor >= 0 && nextRecord(descriptor, record) &&
        (record[0] == 'D' || record[0] == 'U')) {
        KeyEvent key{};
        key.type = record[0] == 'D' ? kKeyDown : kKeyUp;
        key.state = record[0] == 'D' ? 1 : 0;
        key.key.symbol = record[1] | (record[2] << 8);
        std::memcpy(event, &key, sizeof key);
        return 1;
    }
    return real != nullptr ? real(event) : 0;
}
