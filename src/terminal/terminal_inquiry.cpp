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

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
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
            if (reply.known && endsWith(reply.value, kCursorStyleEnd)) cursorStyleReported_ = true;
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
