#include "terminal/terminal_replies.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>

namespace vorsk {

namespace {
constexpr char kEscape = '\x1b';
constexpr std::string_view kAttributesStart = "\x1b[?";
constexpr std::string_view kIdentityStart = "\x1b[>";
constexpr std::string_view kPaletteStart = "\x1b]4;";
constexpr char kBell = '\a';
constexpr std::string_view kCapabilityStarts[] = {"\x1bP1+r", "\x1bP0+r"};
constexpr std::string_view kSettingStarts[] = {"\x1bP1$r", "\x1bP0$r"};
constexpr std::string_view kStringEnd = "\x1b\\";
constexpr char kAttributesEnd = 'c';
// A string answer longer than this is no answer to the short questions
// asked: it is dropped whole.
constexpr std::size_t kLongestReply = 512;

enum class Match { Partial, Complete, NoReply };

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// `held` is a prefix of `start`, or the other way round.
bool agrees(std::string_view held, std::string_view start) {
    const std::size_t n = std::min(held.size(), start.size());
    return held.substr(0, n) == start.substr(0, n);
}

// `start` then digits and ';' up to the final 'c'.
Match matchAttributes(std::string_view held, std::string_view start) {
    if (held.size() <= start.size()) return Match::Partial;
    for (char c : held.substr(start.size(), held.size() - start.size() - 1))
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ';') return Match::NoReply;
    const char last = held.back();
    if (last == kAttributesEnd) return Match::Complete;
    return std::isdigit(static_cast<unsigned char>(last)) || last == ';' ? Match::Partial
                                                                         : Match::NoReply;
}

// A string that `start` opens, ended by ST (or BEL, where `bellEnds`).
Match matchString(std::string_view held, std::string_view start, bool bellEnds) {
    if (held.size() <= start.size()) return Match::Partial;
    const bool ended = (bellEnds && held.back() == kBell) ||
                       (held.size() >= start.size() + kStringEnd.size() &&
                        held.substr(held.size() - kStringEnd.size()) == kStringEnd);
    return ended || held.size() >= kLongestReply ? Match::Complete : Match::Partial;
}

Match match(std::string_view held) {
    if (held.size() == 1) return Match::Partial;  // the ESC alone
    for (std::string_view start : {kAttributesStart, kIdentityStart})
        if (agrees(held, start))
            return held.size() < start.size() ? Match::Partial : matchAttributes(held, start);
    if (agrees(held, kPaletteStart)) return matchString(held, kPaletteStart, true);
    for (std::string_view start : kCapabilityStarts)
        if (agrees(held, start)) return matchString(held, start, false);
    for (std::string_view start : kSettingStarts)
        if (agrees(held, start)) return matchString(held, start, false);
    return Match::NoReply;
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const std::string_view pair = hex.substr(i, 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        text += static_cast<char>(std::stoi(std::string(pair), nullptr, 16));
    }
    return text;
}

// One answer may carry several capabilities, split by ';'.
void readCapabilities(std::string_view held, std::vector<TerminalReply>& replies) {
    if (held.size() >= kLongestReply) return;
    const bool known = startsWith(held, kCapabilityStarts[0]);
    std::string_view body = held.substr(kCapabilityStarts[0].size());
    body.remove_suffix(kStringEnd.size());
    while (!body.empty()) {
        const std::size_t end = body.find(';');
        const std::string_view entry = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        const std::size_t equals = entry.find('=');
        const auto name = fromHex(entry.substr(0, equals));
        const auto value = fromHex(equals == std::string_view::npos ? std::string_view()
                                                                    : entry.substr(equals + 1));
        if (!name || !value || name->empty()) continue;
        replies.push_back({TerminalReply::Kind::Capability, known, *name, *value});
    }
}

// index ; colour
void readPaletteColour(std::string_view held, std::vector<TerminalReply>& replies) {
    if (held.size() >= kLongestReply) return;
    std::string_view body = held.substr(kPaletteStart.size());
    body.remove_suffix(body.back() == kBell ? 1 : kStringEnd.size());
    const std::size_t split = body.find(';');
    if (split == 0 || split == std::string_view::npos || split + 1 == body.size()) return;
    replies.push_back({TerminalReply::Kind::PaletteColour, true, std::string(body.substr(0, split)),
                       std::string(body.substr(split + 1))});
}

// The setting between the start and ST; a refused request has none.
void readSetting(std::string_view held, std::vector<TerminalReply>& replies) {
    if (held.size() >= kLongestReply) return;
    const bool known = startsWith(held, kSettingStarts[0]);
    std::string_view body = held.substr(kSettingStarts[0].size());
    body.remove_suffix(kStringEnd.size());
    replies.push_back({TerminalReply::Kind::Setting, known, {}, std::string(body)});
}

void read(std::string_view held, std::vector<TerminalReply>& replies) {
    if (startsWith(held, kAttributesStart))
        replies.push_back({TerminalReply::Kind::DeviceAttributes, false, {}, {}});
    else if (startsWith(held, kIdentityStart))
        replies.push_back({TerminalReply::Kind::Identity,
                           true,
                           {},
                           std::string(held.substr(kIdentityStart.size(),
                                                   held.size() - kIdentityStart.size() - 1))});
    else if (startsWith(held, kSettingStarts[0]) || startsWith(held, kSettingStarts[1]))
        readSetting(held, replies);
    else if (startsWith(held, kPaletteStart))
        readPaletteColour(held, replies);
    else
        readCapabilities(held, replies);
}
}  // namespace

void ReplyRecogniser::feed(std::string_view bytes, std::string& passOn,
                           std::vector<TerminalReply>& replies) {
    for (char byte : bytes) take(byte, passOn, replies);
}

void ReplyRecogniser::take(char byte, std::string& passOn, std::vector<TerminalReply>& replies) {
    if (held_.empty() && byte != kEscape) {
        passOn += byte;
        return;
    }
    held_ += byte;
    switch (match(held_)) {
        case Match::Partial: return;
        case Match::Complete:
            read(held_, replies);
            held_.clear();
            return;
        case Match::NoReply: {
            // Only its first byte is surely no reply: a new one may start
            // in the rest (Esc typed twice).
            passOn += held_.front();
            const std::string rest = held_.substr(1);
            held_.clear();
            for (char c : rest) take(c, passOn, replies);
            return;
        }
    }
}

std::string ReplyRecogniser::release() {
    std::string bytes;
    bytes.swap(held_);
    return bytes;
}

}  // namespace vorsk
