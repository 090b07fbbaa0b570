#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "base/cp437.h"

namespace vorsk {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;
// No key sequence is this long; longer ones are skipped to their end.
constexpr std::size_t kMaxSequence = 32;

// What the pending bytes amount to so far.
struct Examined {
    bool complete = false;    // false: more bytes are needed
    std::optional<Key> key;   // the key, when the sequence means one
    std::size_t used = 0;     // bytes taken; the rest are read again
};

Examined needMore() { return {}; }
Examined done(std::optional<Key> key, std::size_t used) { return {true, key, used}; }

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

// The bytes of a control sequence: parameters and intermediates, then a final.
bool isMiddleByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isControlByte(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

// Alt with a letter, digit, minus or equals.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr std::uint8_t kLetterRowScans[] = {16, 30, 44};
constexpr std::string_view kAltDigitRow = "1234567890-=";

std::optional<Key> altKey(std::uint8_t b) {
    char c = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
        std::size_t at = kLetterRows[row].find(c);
        if (at != std::string_view::npos)
            return Key::extendedKey(static_cast<std::uint8_t>(kLetterRowScans[row] + at));
    }
    std::size_t at = kAltDigitRow.find(c);
    if (at != std::string_view::npos)
        return Key::extendedKey(static_cast<std::uint8_t>(scan::AltOne + at));
    return std::nullopt;  // Alt with punctuation, Enter, Backspace ... is dropped
}

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
enum class Modifier { None, Shift, Alt, Ctrl, Other };

Modifier modifierFrom(int value) {
    switch (value) {
        case 0:
        case 1: return Modifier::None;
        case 2: return Modifier::Shift;
        case 3: return Modifier::Alt;
        case 5: return Modifier::Ctrl;
        default: return Modifier::Other;
    }
}

// Cursor-block keys; ctrl 0 means the Ctrl combination is dropped. Shift
// leaves them as they are; Alt drops them.
struct NavigationKey {
    std::uint8_t plain;
    std::uint8_t ctrl;
};

struct LetterNavigation {
    char final;
    NavigationKey key;
};
constexpr LetterNavigation kLetterNavigation[] = {
    {'A', {scan::Up, 0}},   {'B', {scan::Down, 0}},
    {'C', {scan::Right, scan::CtrlRight}}, {'D', {scan::Left, scan::CtrlLeft}},
    {'H', {scan::Home, scan::CtrlHome}},   {'F', {scan::End, scan::CtrlEnd}},
};

struct TildeNavigation {
    int number;
    NavigationKey key;
};
constexpr TildeNavigation kTildeNavigation[] = {
    {1, {scan::Home, scan::CtrlHome}}, {2, {scan::Ins, 0}},
    {3, {scan::Del, 0}},               {4, {scan::End, scan::CtrlEnd}},
    {5, {scan::PgUp, scan::CtrlPgUp}}, {6, {scan::PgDn, scan::CtrlPgDn}},
    {7, {scan::Home, scan::CtrlHome}}, {8, {scan::End, scan::CtrlEnd}},
};

// What some terminals (st among them) send for editing keys outside keypad
// mode: ESC [ and these bytes, none of them a key of any other terminal.
struct PlainModeKey {
    std::string_view sequence;
    std::uint8_t scan;
};
constexpr PlainModeKey kPlainModeKeys[] = {
    {"P", scan::Del},       // Delete
    {"2K", scan::Del},      // Shift+Delete
    {"4h", scan::Ins},      // Insert
    {"4l", scan::Ins},      // Shift+Insert
    {"K", scan::End},       // Shift+End
    {"J", scan::CtrlEnd},   // Ctrl+End
    {"2J", scan::Home},     // Shift+Home
};

// The numbers of ESC [ n ~ for F1 to F12.
constexpr int kTildeFunctionKeys[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
// The finals of F1 to F4 in ESC O P and ESC [ 1 ; m P.
constexpr std::string_view kLetterFunctionKeys = "PQRS";
// The Linux console's ESC [ [ A to E for F1 to F5.
constexpr std::string_view kLinuxFunctionKeys = "ABCDE";

// The application keypad: ESC O and these finals give these characters.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=\r";

std::optional<Key> navigationKey(NavigationKey key, Modifier modifier) {
    if (modifier == Modifier::None || modifier == Modifier::Shift) return Key::extendedKey(key.plain);
    if (modifier == Modifier::Ctrl && key.ctrl != 0) return Key::extendedKey(key.ctrl);
    return std::nullopt;
}

// F1 to F12 by index 0-11.
std::optional<Key> functionKey(std::size_t index, Modifier modifier) {
    auto pick = [index](std::uint8_t first, std::uint8_t eleventh) {
        return Key::extendedKey(static_cast<std::uint8_t>(index < 10 ? first + index : eleventh + index - 10));
    };
    switch (modifier) {
        case Modifier::None: return pick(scan::F1, scan::F11);
        case Modifier::Shift: return pick(scan::ShiftF1, scan::ShiftF11);
        case Modifier::Ctrl: return pick(scan::CtrlF1, scan::CtrlF11);
        case Modifier::Alt: return pick(scan::AltF1, scan::AltF11);
        case Modifier::Other: break;
    }
    return std::nullopt;
}

// The numbers of a parameter string such as "1;5"; an empty one counts as 0.
std::optional<std::vector<int>> parseParameters(std::string_view text) {
    std::vector<int> numbers;
    if (text.empty()) return numbers;
    numbers.push_back(0);
    for (char c : text) {
        if (c == ';')
            numbers.push_back(0);
        else if (c >= '0' && c <= '9')
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
        else
            return std::nullopt;  // private markers, sub-parameters, intermediates
    }
    return numbers;
}

// The modifier of a sequence with a letter final: none, or 1 ; m.
Modifier letterModifier(const std::vector<int>& params) {
    if (params.empty()) return Modifier::None;
    if (params.size() == 2 && params[0] <= 1) return modifierFrom(params[1]);
    return Modifier::Other;
}

std::optional<Key> letterKey(char final, Modifier modifier) {
    for (const LetterNavigation& entry : kLetterNavigation)
        if (entry.final == final) return navigationKey(entry.key, modifier);
    std::size_t f = kLetterFunctionKeys.find(final);
    if (f != std::string_view::npos) return functionKey(f, modifier);
    return std::nullopt;
}

std::optional<Key> tildeKey(const std::vector<int>& params) {
    if (params.empty() || params.size() > 2) return std::nullopt;
    Modifier modifier = params.size() == 2 ? modifierFrom(params[1]) : Modifier::None;
    for (const TildeNavigation& entry : kTildeNavigation)
        if (entry.number == params[0]) return navigationKey(entry.key, modifier);
    const int* f = std::find(std::begin(kTildeFunctionKeys), std::end(kTildeFunctionKeys), params[0]);
    if (f != std::end(kTildeFunctionKeys))
        return functionKey(static_cast<std::size_t>(f - std::begin(kTildeFunctionKeys)), modifier);
    return std::nullopt;  // bracketed-paste markers and unknown keys
}

std::optional<Key> plainModeKey(std::string_view middle, char final) {
    for (const PlainModeKey& entry : kPlainModeKeys)
        if (entry.sequence.substr(0, entry.sequence.size() - 1) == middle && entry.sequence.back() == final)
            return Key::extendedKey(entry.scan);
    return std::nullopt;
}

std::optional<Key> csiKey(std::string_view middle, char final) {
    if (std::optional<Key> key = plainModeKey(middle, final)) return key;
    std::optional<std::vector<int>> params = parseParameters(middle);
    if (!params) return std::nullopt;
    if (final == '~') return tildeKey(*params);
    Modifier modifier = letterModifier(*params);
    if (final == 'Z')
        return modifier == Modifier::None || modifier == Modifier::Shift
                   ? std::optional<Key>(Key::extendedKey(scan::ShiftTab))
                   : std::nullopt;
    return letterKey(final, modifier);
}

std::optional<Key> ss3Key(std::string_view middle, char final) {
    std::optional<std::vector<int>> params = parseParameters(middle);
    if (!params || params->size() > 1) return std::nullopt;
    Modifier modifier = params->empty() ? Modifier::None : modifierFrom(params->front());
    std::size_t pad = kKeypadFinals.find(final);
    if (pad != std::string_view::npos)
        return modifier == Modifier::None
                   ? std::optional<Key>(Key::character(static_cast<std::uint8_t>(kKeypadCharacters[pad])))
                   : std::nullopt;
    return letterKey(final, modifier);
}

// ESC O or ESC [ followed by middle bytes up to a final. A control byte
// ends the sequence early: what came before is dropped (ESC O alone being
// Alt+O), and the control byte is read again.
Examined examineControlSequence(std::string_view pending) {
    const bool ss3 = pending[1] == 'O';
    for (std::size_t i = 2; i < pending.size(); ++i) {
        std::uint8_t b = byteAt(pending, i);
        if (isMiddleByte(b)) continue;
        if (isFinalByte(b)) {
            std::string_view middle = pending.substr(2, i - 2);
            char final = static_cast<char>(b);
            return done(ss3 ? ss3Key(middle, final) : csiKey(middle, final), i + 1);
        }
        if (ss3 && i == 2) return done(altKey('O'), 2);
        return done(std::nullopt, i);
    }
    return needMore();
}

// The Linux console's ESC [ [ x.
Examined examineLinuxFunctionKey(std::string_view pending) {
    if (pending.size() < 4) return needMore();
    std::uint8_t b = byteAt(pending, 3);
    if (isControlByte(b) || b >= 0x80) return done(std::nullopt, 3);
    std::size_t f = kLinuxFunctionKeys.find(static_cast<char>(b));
    if (f == std::string_view::npos) return done(std::nullopt, 4);
    return done(functionKey(f, Modifier::None), 4);
}

Examined examineEscape(std::string_view pending) {
    if (pending.size() < 2) return needMore();
    std::uint8_t second = byteAt(pending, 1);
    if (second == kEsc) return done(Key::character(kEsc), 1);
    if (second == '[' && pending.size() >= 3 && pending[2] == '[') return examineLinuxFunctionKey(pending);
    if (second == '[' || second == 'O') return examineControlSequence(pending);
    return done(altKey(second), 2);
}

// UTF-8: the length of a sequence by its lead byte; 0 for a byte that
// cannot lead one.
std::size_t utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Continuation bytes, with the narrower second byte that rules out
// overlong forms, surrogates and code points past U+10FFFF.
bool isContinuation(std::uint8_t lead, std::size_t index, std::uint8_t b) {
    if (index == 1) {
        if (lead == 0xE0) return b >= 0xA0 && b <= 0xBF;
        if (lead == 0xED) return b >= 0x80 && b <= 0x9F;
        if (lead == 0xF0) return b >= 0x90 && b <= 0xBF;
        if (lead == 0xF4) return b >= 0x80 && b <= 0x8F;
    }
    return b >= 0x80 && b <= 0xBF;
}

Examined examineUtf8(std::string_view pending) {
    std::uint8_t lead = byteAt(pending, 0);
    std::size_t length = utf8Length(lead);
    for (std::size_t i = 1; i < pending.size(); ++i)
        if (!isContinuation(lead, i, byteAt(pending, i))) return done(std::nullopt, i);
    if (pending.size() < length) return needMore();
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (byteAt(pending, i) & 0x3F);
    std::optional<std::uint8_t> code = unicodeToCp437(codePoint);
    // A typed or pasted picture of a control code (a note for 13, say) must
    // not act as Enter or Backspace: only printable codes come from text.
    const bool printable = code && *code >= 32 && *code != 127;
    return done(printable ? std::optional<Key>(Key::character(*code)) : std::nullopt, length);
}

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderConfig config) : config_(std::move(config)) {
    std::erase_if(config_.sequences, [](const auto& entry) {
        const std::string& bytes = entry.first;
        return bytes.size() < 2 || bytes.size() > kMaxSequence || byteAt(bytes, 0) != kEsc;
    });
}

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& keys) {
    for (char c : bytes) take(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::flushPending(std::vector<Key>& keys) {
    if (pending_ == "\x1b")
        keys.push_back(Key::character(kEsc));
    else if (pending_ == "\x1bO")
        keys.push_back(*altKey('O'));
    pending_.clear();
    skipping_ = false;
}

bool KeyDecoder::startsSequence(std::uint8_t byte) const {
    return byte == kEsc || (config_.utf8 && utf8Length(byte) > 0);
}

void KeyDecoder::take(std::uint8_t byte, std::vector<Key>& keys) {
    if (skipping_) {
        if (isMiddleByte(byte)) return;
        skipping_ = false;
        if (isFinalByte(byte)) return;
    }
    if (pending_.empty() && !startsSequence(byte)) {
        takeSingle(byte, keys);
        return;
    }
    pending_.push_back(static_cast<char>(byte));
    resolvePending(keys);
}

void KeyDecoder::takeSingle(std::uint8_t byte, std::vector<Key>& keys) const {
    const std::uint8_t erase = config_.eraseByte;
    if (byte == 0)
        keys.push_back(Key::extendedKey(scan::CtrlTwo));
    else if (byte == erase && isControlByte(erase))  // a printable erase byte stays a character
        keys.push_back(Key::character(kBackspace));
    else if (byte < 0x80 || !config_.utf8)
        keys.push_back(Key::character(byte));
    // else: a stray UTF-8 continuation or an invalid byte, dropped
}

void KeyDecoder::resolvePending(std::vector<Key>& keys) {
    std::optional<Examined> result;
    if (byteAt(pending_, 0) == kEsc) {
        bool prefix = false;
        for (const auto& [bytes, key] : config_.sequences) {
            if (bytes == pending_) {
                result = done(key, pending_.size());
                break;
            }
            prefix = prefix || bytes.starts_with(pending_);
        }
        if (!result && prefix) return;  // a configured sequence may still come
        if (!result) result = examineEscape(pending_);
    } else {
        result = examineUtf8(pending_);
    }
    if (!result->complete) {
        if (pending_.size() >= kMaxSequence) {
            pending_.clear();
            skipping_ = true;
        }
        return;
    }
    if (result->key) keys.push_back(*result->key);
    std::string rest = pending_.substr(result->used);
    pending_.clear();
    for (char c : rest) take(static_cast<std::uint8_t>(c), keys);
}

}  // namespace vorsk
