#include "terminal/terminal_inquiry.h"

#include <string_view>

#include "terminal/colour_query.h"

namespace vorsk {

namespace {
constexpr std::string_view kAskIdentity = "\x1b[>c";
constexpr std::string_view kAskAttributes = "\x1b[c";
// DECRQSS for DECSCUSR: DCS $ q SP q ST.
constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
constexpr std::string_view kCursorStyleEnd = " q";

constexpr std::string_view kCursorStyleStart = "\x1b[";
constexpr std::size_t kLongestStyleNumber = 2;

// "N q", N a DECSCUSR style number: the sequence that sets it again.
std::string cursorStyleSequence(std::string_view setting) {
    if (setting.size() <= kCursorStyleEnd.size() || !setting.ends_with(kCursorStyleEnd)) return {};
    const std::string_view number = setting.substr(0, setting.size() - kCursorStyleEnd.size());
    if (number.size() > kLongestStyleNumber) return {};
    for (char c : number)
        if (c < '0' || c > '9') return {};
    return std::string(kCursorStyleStart) + std::string(setting);
}
}  // namespace

std::string TerminalInquiry::begin(bool askColours, MonoTime now) {
    if (asked()) return {};
    askColours_ = askColours;
    roundsAsked_ = 1;
    lastAskedAt_ = now;
    std::string round = askColours ? paletteQuestion() : std::string();
    return round + std::string(kAskIdentity) + std::string(kAskAttributes);
}

void TerminalInquiry::take(const TerminalReply& reply) {
    switch (reply.kind) {
        case TerminalReply::Kind::Identity:
            if (roundsAnswered_ == 0) licence_ = licenceFromIdentity(reply.value);
            break;
        case TerminalReply::Kind::Setting:
            if (reply.known) cursorStyle_ = cursorStyleSequence(reply.value);
            break;
        case TerminalReply::Kind::DeviceAttributes:
            if (awaiting()) ++roundsAnswered_;
            break;
        case TerminalReply::Kind::PaletteColour:
        case TerminalReply::Kind::Capability: break;
    }
}

std::string TerminalInquiry::nextRound(MonoTime now) {
    if (roundsAsked_ != 1 || roundsAnswered_ != 1 || !licence_.takesStringQueries) return {};
    roundsAsked_ = 2;
    lastAskedAt_ = now;
    std::string round = askColours_ ? capabilityQuestions() : std::string();
    return round + std::string(kAskCursorStyle) + std::string(kAskAttributes);
}

}  // namespace vorsk
