#include "terminal/terminfo_keys.h"

#include <string>

namespace vorsk {
namespace {

constexpr std::uint8_t kDefaultErase = 127;
constexpr const char* kEraseCapability = "kbs";
constexpr int kFunctionKeysPerBank = 12;

struct NamedKey {
    const char* capability;
    std::uint8_t scan;
};
constexpr NamedKey kNamedKeys[] = {
    {"khome", scan::Home}, {"kend", scan::End},    {"kpp", scan::PgUp},      {"knp", scan::PgDn},
    {"kich1", scan::Ins},  {"kdch1", scan::Del},   {"kcuu1", scan::Up},      {"kcud1", scan::Down},
    {"kcub1", scan::Left}, {"kcuf1", scan::Right}, {"kcbt", scan::ShiftTab},
};

// The cursor-block keys with a modifier, as terminfo's extended names list
// them: Shift (no suffix) leaves the key as it is, Alt (3) has no code, Ctrl
// (5) has its own code or none. Only where a terminal's forms differ from
// the built-in ones (rxvt-unicode's ESC O d, ESC [ 7 ^ ...) do these matter.
struct ModifiedKey {
    const char* capability;
    Key key;
};
constexpr ModifiedKey kModifiedKeys[] = {
    {"kLFT", Key::extendedKey(scan::Left)},
    {"kRIT", Key::extendedKey(scan::Right)},
    {"kHOM", Key::extendedKey(scan::Home)},
    {"kEND", Key::extendedKey(scan::End)},
    {"kLFT3", Key::nothing()},
    {"kRIT3", Key::nothing()},
    {"kHOM3", Key::nothing()},
    {"kEND3", Key::nothing()},
    {"kLFT5", Key::extendedKey(scan::CtrlLeft)},
    {"kRIT5", Key::extendedKey(scan::CtrlRight)},
    {"kHOM5", Key::extendedKey(scan::CtrlHome)},
    {"kEND5", Key::extendedKey(scan::CtrlEnd)},
    {"kPRV5", Key::extendedKey(scan::CtrlPgUp)},
    {"kNXT5", Key::extendedKey(scan::CtrlPgDn)},
    {"kUP5", Key::nothing()},
    {"kDN5", Key::nothing()},
};

// A terminal in keypad-transmit mode whose arrows are ESC O A to D sends
// the ESC [ forms only for Ctrl with the arrow (PuTTY's way).
struct ArrowInKeypadMode {
    const char* capability;
    Key withCtrl;
};
constexpr ArrowInKeypadMode kArrowsInKeypadMode[] = {
    {"kcub1", Key::extendedKey(scan::CtrlLeft)},
    {"kcuf1", Key::extendedKey(scan::CtrlRight)},
    {"kcuu1", Key::nothing()},
    {"kcud1", Key::nothing()},
};
constexpr std::string_view kKeypadArrowPrefix = "\x1bO";
constexpr std::string_view kNormalArrowPrefix = "\x1b[";

// Function keys are numbered as xterm does: kf1-kf12 plain, kf13-kf24 with
// Shift, kf25-kf36 with Ctrl. Higher numbers are combinations the key model
// lacks or the built-in sequences already cover.
struct FunctionKeyBank {
    int firstNumber;
    std::uint8_t first;     // the scan code of the bank's F1
    std::uint8_t eleventh;  // the scan code of the bank's F11
};
constexpr FunctionKeyBank kFunctionKeyBanks[] = {
    {1, scan::F1, scan::F11},
    {13, scan::ShiftF1, scan::ShiftF11},
    {25, scan::CtrlF1, scan::CtrlF11},
};

void addSequence(KeyDecoderConfig& config, const char* bytes, std::uint8_t scanCode) {
    if (bytes != nullptr && *bytes != '\0')
        config.sequences.emplace_back(bytes, Key::extendedKey(scanCode));
}

void addSequence(KeyDecoderConfig& config, const char* bytes, Key key) {
    if (bytes != nullptr && *bytes != '\0') config.sequences.emplace_back(bytes, key);
}

// ESC [ x for each arrow whose terminfo form is ESC O x.
void addCtrlArrowsOfKeypadMode(KeyDecoderConfig& config, const CapabilityLookup& capability) {
    for (const ArrowInKeypadMode& arrow : kArrowsInKeypadMode) {
        const char* bytes = capability(arrow.capability);
        if (bytes == nullptr) continue;
        const std::string_view form(bytes);
        if (form.size() != kKeypadArrowPrefix.size() + 1 || !form.starts_with(kKeypadArrowPrefix))
            continue;
        config.sequences.emplace_back(std::string(kNormalArrowPrefix) + form.back(),
                                      arrow.withCtrl);
    }
}

bool isControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

std::uint8_t eraseByte(const CapabilityLookup& capability, std::optional<std::uint8_t> ttyErase) {
    if (ttyErase) return *ttyErase;
    const char* kbs = capability(kEraseCapability);
    if (kbs != nullptr && kbs[0] != '\0' && kbs[1] == '\0' &&
        isControlByte(static_cast<unsigned char>(kbs[0])))
        return static_cast<std::uint8_t>(kbs[0]);
    return kDefaultErase;
}

std::string functionKeyName(const FunctionKeyBank& bank, int i) {
    return "kf" + std::to_string(bank.firstNumber + i);
}

}  // namespace

std::vector<std::string> keyCapabilityNames() {
    std::vector<std::string> names{kEraseCapability};
    for (const NamedKey& key : kNamedKeys) names.emplace_back(key.capability);
    for (const ModifiedKey& key : kModifiedKeys) names.emplace_back(key.capability);
    for (const FunctionKeyBank& bank : kFunctionKeyBanks)
        for (int i = 0; i < kFunctionKeysPerBank; ++i) names.push_back(functionKeyName(bank, i));
    return names;
}

KeyDecoderConfig keyConfigFromCapabilities(const CapabilityLookup& capability,
                                           std::optional<std::uint8_t> ttyErase, bool utf8,
                                           bool keypadTransmit) {
    KeyDecoderConfig config;
    config.utf8 = utf8;
    config.eraseByte = eraseByte(capability, ttyErase);
    for (const NamedKey& key : kNamedKeys)
        addSequence(config, capability(key.capability), key.scan);
    for (const ModifiedKey& key : kModifiedKeys)
        addSequence(config, capability(key.capability), key.key);
    if (keypadTransmit) addCtrlArrowsOfKeypadMode(config, capability);
    for (const FunctionKeyBank& bank : kFunctionKeyBanks) {
        for (int i = 0; i < kFunctionKeysPerBank; ++i) {
            auto scanCode =
                static_cast<std::uint8_t>(i < 10 ? bank.first + i : bank.eleventh + i - 10);
            addSequence(config, capability(functionKeyName(bank, i).c_str()), scanCode);
        }
    }
    return config;
}

}  // namespace vorsk
