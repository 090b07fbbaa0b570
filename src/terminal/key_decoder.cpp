#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/cp437.h"
#include "base/utf8.h"

namespace vorsk {

// What the pending bytes amount to so far.
struct Examined {
    bool complete = false;   // false: more bytes are needed
    std::optional<Key> key;  // the key, when the sequence means one
    std::size_t used = 0;    // bytes taken; the rest are read again
    // ESC and bytes that made no key sequence: `key` is the Alt key they
    // stand for, and the bytes after the ESC are read on their own too.
    bool escThenBytes = false;
};

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBackspace = 8;
// No key sequence is this long; longer ones are skipped to their end.
constexpr std::size_t kMaxSequence = kLongestKeySequence;

Examined needMore() { return {}; }
Examined done(std::optional<Key> key, std::size_t used) { return {true, key, used}; }
Examined escThen(Key altKey, std::size_t used) { return {true, altKey, used, true}; }

std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// The bytes of a control sequence: parameters and intermediates, then a final.
bool isMiddleByte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isControlByte(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

// Alt with a letter, digit, minus or equals.
constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr std::uint8_t kLetterRowScans[] = {16, 30, 44};
constexpr std::string_view kAltDigitRow = "1234567890-=";

// Alt with any other key (punctuation, Enter, Backspace ...) is a key
// without a code.
Key altKeyFor(char c) {
    for (std::size_t row = 0; row < std::size(kLetterRows); ++row) {
        std::size_t at = kLetterRows[row].find(c);
        if (at != std::string_view::npos)
            return Key::extendedKey(static_cast<std::uint8_t>(kLetterRowScans[row] + at));
    }
    std::size_t at = kAltDigitRow.find(c);
    if (at != std::string_view::npos)
        return Key::extendedKey(static_cast<std::uint8_t>(scan::AltOne + at));
    return Key::nothing();
}

// ESC and the byte `b`: Alt with that key.
Key altKey(std::uint8_t b) {
    return altKeyFor(static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b));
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

// Cursor-block keys; ctrl 0 means the Ctrl combination has no code. Shift
// leaves them as they are; with Alt they have no code.
struct NavigationKey {
    std::uint8_t plain;
    std::uint8_t ctrl;
};

struct LetterNavigation {
    char final;
    NavigationKey key;
};
// A table laid out by hand, several entries a line.
// clang-format off
constexpr LetterNavigation kLetterNavigation[] = {
    {'A', {scan::Up, 0}},   {'B', {scan::Down, 0}},
    {'C', {scan::Right, scan::CtrlRight}}, {'D', {scan::Left, scan::CtrlLeft}},
    {'H', {scan::Home, scan::CtrlHome}},   {'F', {scan::End, scan::CtrlEnd}},
};
// clang-format on

struct TildeNavigation {
    int number;
    NavigationKey key;
};
// A table laid out by hand, several entries a line.
// clang-format off
constexpr TildeNavigation kTildeNavigation[] = {
    {1, {scan::Home, scan::CtrlHome}}, {2, {scan::Ins, 0}},
    {3, {scan::Del, 0}},               {4, {scan::End, scan::CtrlEnd}},
    {5, {scan::PgUp, scan::CtrlPgUp}}, {6, {scan::PgDn, scan::CtrlPgDn}},
    {7, {scan::Home, scan::CtrlHome}}, {8, {scan::End, scan::CtrlEnd}},
};
// clang-format on

// What some terminals (st among them) send for editing keys outside keypad
// mode: ESC [ and these bytes, none of them a key of any other terminal.
struct PlainModeKey {
    std::string_view sequence;
    std::uint8_t scan;
};
constexpr PlainModeKey kPlainModeKeys[] = {
    {"P", scan::Del},      // Delete
    {"2K", scan::Del},     // Shift+Delete
    {"4h", scan::Ins},     // Insert
    {"4l", scan::Ins},     // Shift+Insert
    {"K", scan::End},      // Shift+End
    {"J", scan::CtrlEnd},  // Ctrl+End
    {"2J", scan::Home},    // Shift+Home
};

// The numbers of ESC [ n ~ for F1 to F12.
constexpr int kTildeFunctionKeys[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
// The finals of F1 to F4 in ESC O P and ESC [ 1 ; m P.
constexpr std::string_view kLetterFunctionKeys = "PQRS";
// Keypad 5 without NumLock (the "begin" key): ESC [ E, ESC [ G, ESC O E.
constexpr std::string_view kKeypadFiveFinals = "EG";
// ESC [ n ~ for keys beyond F12 (F13-F20, Help, Do), which have no code.
constexpr int kTildeKeysWithoutCode[] = {25, 26, 28, 29, 31, 32, 33, 34};
// The Linux console's ESC [ [ A to E for F1 to F5.
constexpr std::string_view kLinuxFunctionKeys = "ABCDE";

// The application keypad: ESC O and these finals give these characters.
// (A PC keypad has no comma: ESC O l is no key.)
constexpr std::string_view kKeypadFinals = "jkmnopqrstuvwxyXM";
constexpr std::string_view kKeypadCharacters = "*+-./0123456789=\r";

Key navigationKey(NavigationKey key, Modifier modifier) {
    if (modifier == Modifier::None || modifier == Modifier::Shift)
        return Key::extendedKey(key.plain);
    if (modifier == Modifier::Ctrl && key.ctrl != 0) return Key::extendedKey(key.ctrl);
    return Key::nothing();
}

// F1 to F12 by index 0-11.
Key functionKey(std::size_t index, Modifier modifier) {
    auto pick = [index](std::uint8_t first, std::uint8_t eleventh) {
        return Key::extendedKey(
            static_cast<std::uint8_t>(index < 10 ? first + index : eleventh + index - 10));
    };
    switch (modifier) {
        case Modifier::None: return pick(scan::F1, scan::F11);
        case Modifier::Shift: return pick(scan::ShiftF1, scan::ShiftF11);
        case Modifier::Ctrl: return pick(scan::CtrlF1, scan::CtrlF11);
        case Modifier::Alt: return pick(scan::AltF1, scan::AltF11);
        case Modifier::Other: break;
    }
    return Key::nothing();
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

// The modifier of a sequence with a letter final: none, or 1 ; m. Other
// parameters make no key (a cursor position report, say).
std::optional<Modifier> letterModifier(const std::vector<int>& params) {
    if (params.empty()) return Modifier::None;
    if (params.size() == 2 && params[0] <= 1) return modifierFrom(params[1]);
    return std::nullopt;
}

std::optional<Key> letterKey(char final, Modifier modifier) {
    for (const LetterNavigation& entry : kLetterNavigation)
        if (entry.final == final) return navigationKey(entry.key, modifier);
    std::size_t f = kLetterFunctionKeys.find(final);
    if (f != std::string_view::npos) return functionKey(f, modifier);
    if (kKeypadFiveFinals.find(final) != std::string_view::npos) return Key::nothing();
    return std::nullopt;
}

std::optional<Key> tildeKey(const std::vector<int>& params) {
    if (params.empty() || params.size() > 2) return std::nullopt;
    Modifier modifier = params.size() == 2 ? modifierFrom(params[1]) : Modifier::None;
    for (const TildeNavigation& entry : kTildeNavigation)
        if (entry.number == params[0]) return navigationKey(entry.key, modifier);
    const int* f =
        std::find(std::begin(kTildeFunctionKeys), std::end(kTildeFunctionKeys), params[0]);
    if (f != std::end(kTildeFunctionKeys))
        return functionKey(static_cast<std::size_t>(f - std::begin(kTildeFunctionKeys)), modifier);
    if (std::ranges::find(kTildeKeysWithoutCode, params[0]) != std::end(kTildeKeysWithoutCode))
        return Key::nothing();
    return std::nullopt;  // bracketed-paste markers and unknown numbers
}

std::optional<Key> plainModeKey(std::string_view middle, char final) {
    for (const PlainModeKey& entry : kPlainModeKeys)
        if (entry.sequence.substr(0, entry.sequence.size() - 1) == middle &&
            entry.sequence.back() == final)
            return Key::extendedKey(entry.scan);
    return std::nullopt;
}

// rxvt-unicode's arrows with a modifier, whatever its terminfo entry says:
// ESC [ a to d with Shift, ESC O a to d with Ctrl. No other terminal sends
// these, and read as ESC and letters they would be other keys.
constexpr std::string_view kRxvtArrowFinals = "abcd";

std::optional<Key> rxvtArrow(std::string_view middle, char final, Modifier modifier) {
    const std::size_t at = kRxvtArrowFinals.find(final);
    if (!middle.empty() || at == std::string_view::npos) return std::nullopt;
    return letterKey(static_cast<char>('A' + at), modifier);
}

std::optional<Key> csiKey(std::string_view middle, char final) {
    if (std::optional<Key> key = rxvtArrow(middle, final, Modifier::Shift)) return key;
    if (std::optional<Key> key = plainModeKey(middle, final)) return key;
    std::optional<std::vector<int>> params = parseParameters(middle);
    if (!params) return std::nullopt;
    if (final == '~') return tildeKey(*params);
    const std::optional<Modifier> shape = letterModifier(*params);
    if (!shape) return std::nullopt;
    const Modifier modifier = *shape;
    if (final == 'Z')
        return modifier == Modifier::None || modifier == Modifier::Shift
                   ? Key::extendedKey(scan::ShiftTab)
                   : Key::nothing();
    return letterKey(final, modifier);
}

std::optional<Key> ss3Key(std::string_view middle, char final) {
    if (std::optional<Key> key = rxvtArrow(middle, final, Modifier::Ctrl)) return key;
    std::optional<std::vector<int>> params = parseParameters(middle);
    if (!params || params->size() > 1) return std::nullopt;
    Modifier modifier = params->empty() ? Modifier::None : modifierFrom(params->front());
    std::size_t pad = kKeypadFinals.find(final);
    if (pad != std::string_view::npos)
        return modifier == Modifier::None
                   ? Key::character(static_cast<std::uint8_t>(kKeypadCharacters[pad]))
                   : Key::nothing();
    return letterKey(final, modifier);
}

// ESC O or ESC [ followed by middle bytes up to a final. A sequence with
// parameters that is no key (another keyboard's key, a terminal's report),
// or that a control byte cuts short, is dropped whole. Without parameters,
// one that is no key, or a control byte right after the ESC O or ESC [, is
// ESC and then those bytes on their own. A control byte is read again.
Examined examineControlSequence(std::string_view pending) {
    const bool ss3 = pending[1] == 'O';
    const Key alt = altKey(byteAt(pending, 1));
    for (std::size_t i = 2; i < pending.size(); ++i) {
        std::uint8_t b = byteAt(pending, i);
        if (isMiddleByte(b)) continue;
        if (!isFinalByte(b)) return i == 2 ? escThen(alt, i) : done(std::nullopt, i);
        std::string_view middle = pending.substr(2, i - 2);
        char final = static_cast<char>(b);
        const std::optional<Key> key = ss3 ? ss3Key(middle, final) : csiKey(middle, final);
        if (key || !middle.empty()) return done(key, i + 1);
        return escThen(alt, i + 1);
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

// A byte that leads a UTF-8 character of more than one byte.
bool leadsUtf8(std::uint8_t byte) { return utf8SequenceLength(byte) > 1; }

// Bytes that make no character are refused as the longest start that could
// have been one: an overlong form or a surrogate by its lead, then each
// byte after it on its own.
Examined examineUtf8(std::string_view pending) {
    const Utf8Read read = readUtf8(pending);
    if (read.status == Utf8Status::Incomplete) return needMore();
    if (read.status == Utf8Status::Invalid) return done(Key::unkept(), read.length);
    const char32_t codePoint = read.codePoint;
    std::optional<std::uint8_t> code = unicodeToCp437(codePoint);
    // A typed or pasted picture of a control code (a note for 13, say) must
    // not act as Enter or Backspace: only printable codes come from text.
    // Anything else the code page lacks (a combining accent included) is
    // kept as the character typed.
    const bool printable = code && *code >= 32 && *code != 127;
    return done(printable ? Key::character(*code) : Key::beyond(typedBeyond(codePoint)),
                read.length);
}

// Alt with a character beyond ASCII has no code; the whole character goes
// with the ESC.
Examined examineAltCharacter(std::string_view pending) {
    const Examined character = examineUtf8(pending.substr(1));
    if (!character.complete) return needMore();
    return escThen(Key::nothing(), 1 + character.used);
}

Examined examineEscape(std::string_view pending, bool utf8) {
    if (pending.size() < 2) return needMore();
    std::uint8_t second = byteAt(pending, 1);
    if (second == kEsc) return done(Key::character(kEsc), 1);
    if (utf8 && leadsUtf8(second)) return examineAltCharacter(pending);
    if (second == '[' && pending.size() >= 3 && pending[2] == '[')
        return examineLinuxFunctionKey(pending);
    if (second == '[' || second == 'O') return examineControlSequence(pending);
    return escThen(altKey(second), 2);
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
    const std::string pending = std::exchange(pending_, {});
    skipping_ = false;
    if (pending.empty()) return;
    if (byteAt(pending, 0) != kEsc) {
        keys.push_back(Key::unkept());  // a character cut short
        return;
    }
    if (pending.size() == 1) {
        keys.push_back(Key::character(kEsc));
        return;
    }
    // What waited for a configured sequence that did not come keeps its
    // built-in meaning.
    const Examined builtIn = examineEscape(pending, config_.utf8);
    if (builtIn.complete) {
        use(builtIn, pending, keys);
        flushPending(keys);
        return;
    }
    // ESC O, ESC [, ESC and the start of a character: ESC and those bytes.
    // Any other unfinished sequence is dropped whole.
    const std::uint8_t second = byteAt(pending, 1);
    if (pending.size() == 2 || (config_.utf8 && leadsUtf8(second)))
        use(escThen(altKey(second), pending.size()), pending, keys);
}

// The key found, then the bytes after it read again. After an ESC that
// made no sequence, the bytes it came with are read on their own, as
// complete, and marked as its followers.
void KeyDecoder::use(const Examined& result, std::string_view bytes, std::vector<Key>& keys) {
    pending_.clear();
    if (result.key) {
        Key key = *result.key;
        if (result.escThenBytes) key.esc = EscPart::Leads;
        keys.push_back(key);
    }
    if (result.escThenBytes) {
        std::vector<Key> followers;
        feed(bytes.substr(1, result.used - 1), followers);
        flushPending(followers);
        for (Key& follower : followers) follower.esc = EscPart::Follows;
        keys.insert(keys.end(), followers.begin(), followers.end());
    }
    feed(bytes.substr(result.used), keys);
}

bool KeyDecoder::startsSequence(std::uint8_t byte) const {
    return byte == kEsc || (config_.utf8 && leadsUtf8(byte));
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
    else
        keys.push_back(Key::unkept());  // a stray UTF-8 continuation or an invalid byte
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
        if (!result) result = examineEscape(pending_, config_.utf8);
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
    const std::string bytes = pending_;
    use(*result, bytes, keys);
}

}  // namespace vorsk
