#include "terminal/key_handover.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace vorsk {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kSeparator = ' ';
constexpr char kEscapeMark = '%';
constexpr std::string_view kNoCode = "--";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr char kFirstPlain = '!';
constexpr char kLastPlain = '~';
constexpr int kHalfBits = 4;
// More entries than any terminal's key capabilities give; the longest text
// is that many of the longest entries, every byte escaped.
constexpr std::size_t kMostEntries = 128;
constexpr std::size_t kLongestEntry = 2 + 3 * (kLongestKeySequence - 1) + 1;
constexpr std::size_t kLongestText = kMostEntries * kLongestEntry;

bool plain(char c) { return c >= kFirstPlain && c <= kLastPlain && c != kEscapeMark; }

bool handed(const std::pair<std::string, Key>& entry) {
    const auto& [bytes, key] = entry;
    return bytes.size() >= 2 && bytes.size() <= kLongestKeySequence && bytes.front() == kEsc &&
           (key.kind == KeyKind::Extended || key.kind == KeyKind::Nothing);
}

void appendHex(std::string& out, std::uint8_t byte) {
    out += kHexDigits[byte >> kHalfBits];
    out += kHexDigits[byte & 0xF];
}

void appendEntry(std::string& out, const std::string& bytes, const Key& key) {
    if (!out.empty()) out += kSeparator;
    if (key.kind == KeyKind::Extended)
        appendHex(out, key.scan);
    else
        out += kNoCode;
    for (const char c : std::string_view(bytes).substr(1)) {
        if (plain(c)) {
            out += c;
        } else {
            out += kEscapeMark;
            appendHex(out, static_cast<std::uint8_t>(c));
        }
    }
}

std::optional<std::uint8_t> hexByte(std::string_view two) {
    const std::size_t high = kHexDigits.find(two[0]);
    const std::size_t low = kHexDigits.find(two[1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    return static_cast<std::uint8_t>((high << kHalfBits) | low);
}

std::optional<Key> entryKey(std::string_view two) {
    if (two == kNoCode) return Key::nothing();
    const std::optional<std::uint8_t> scanCode = hexByte(two);
    if (!scanCode) return std::nullopt;
    return Key::extendedKey(*scanCode);
}

std::optional<std::string> entryBytes(std::string_view text) {
    std::string bytes(1, kEsc);
    while (!text.empty()) {
        if (plain(text.front())) {
            bytes += text.front();
            text.remove_prefix(1);
            continue;
        }
        if (text.size() < 3 || text.front() != kEscapeMark) return std::nullopt;
        const std::optional<std::uint8_t> byte = hexByte(text.substr(1, 2));
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
        text.remove_prefix(3);
    }
    return bytes;
}

std::optional<std::pair<std::string, Key>> decodeEntry(std::string_view text) {
    if (text.size() < 3) return std::nullopt;
    const std::optional<Key> key = entryKey(text.substr(0, 2));
    std::optional<std::string> bytes = entryBytes(text.substr(2));
    if (!key || !bytes || bytes->size() > kLongestKeySequence) return std::nullopt;
    return std::pair{std::move(*bytes), *key};
}

}  // namespace

std::string encodeHandedKeys(const KeySequences& sequences) {
    std::string out;
    std::size_t entries = 0;
    for (const auto& entry : sequences) {
        if (!handed(entry) || entries == kMostEntries) continue;
        appendEntry(out, entry.first, entry.second);
        ++entries;
    }
    return out;
}

KeySequences decodeHandedKeys(std::string_view text) {
    KeySequences sequences;
    if (text.size() > kLongestText) return sequences;
    while (!text.empty() && sequences.size() < kMostEntries) {
        const std::size_t end = std::min(text.find(kSeparator), text.size());
        if (auto entry = decodeEntry(text.substr(0, end))) sequences.push_back(std::move(*entry));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return sequences;
}

}  // namespace vorsk
