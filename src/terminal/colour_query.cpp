/*
 * Builds the questions that ask a terminal for its colours and weighs each answer against the
 * count in use. The caller sends the questions and passes each parsed reply to coloursAfter with
 * the current count; no state is kept here.
 */
#include "terminal/colour_query.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "terminal/terminal_writer.h"

namespace vorsk {

namespace {
constexpr std::string_view kColoursName = "colors";
constexpr std::string_view kTrueColourName = "RGB";
constexpr std::string_view kAskCapability = "\x1bP+q";
constexpr std::string_view kStringEnd = "\x1b\\";
// Asked with BEL, which the terminals that answer end their answer with too.
constexpr std::string_view kAskLastPaletteEntry = "\x1b]4;255;?\a";
constexpr std::string_view kLastPaletteEntry = "255";
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string capabilityQuestion(std::string_view name) {
    std::string out(kAskCapability);
    // Names travel as hex, two digits a byte: "RGB" becomes 524742. Unsigned, so that a byte above
    // 127 cannot give a negative index.
    for (unsigned char c : name) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    out += kStringEnd;
    return out;
}

// What the writer can draw with a palette of `count` colours.
int usableColours(int count) {
    if (count >= kTrueColour) return kTrueColour;
    if (count >= kXtermColours) return kXtermColours;
    return 0;
}
}  // namespace

std::string paletteQuestion() { return std::string(kAskLastPaletteEntry); }

std::string capabilityQuestions() {
    return capabilityQuestion(kColoursName) + capabilityQuestion(kTrueColourName);
}

int coloursAfter(const TerminalReply& reply, int current) {
    if (reply.kind == TerminalReply::Kind::PaletteColour && reply.name == kLastPaletteEntry)
        return std::max(current, kXtermColours);
    if (reply.kind != TerminalReply::Kind::Capability || !reply.known) return current;
    // Being known is enough here; the value is not read.
    if (reply.name == kTrueColourName) return kTrueColour;
    if (reply.name != kColoursName) return current;
    int count = 0;
    const char* end = reply.value.data() + reply.value.size();
    const auto [stop, error] = std::from_chars(reply.value.data(), end, count);
    // The whole value must be a number that fits an int: "256x" or an empty value changes nothing.
    // A count below kXtermColours becomes 0, so the maximum keeps `current`.
    if (error != std::errc() || stop != end) return current;
    return std::max(current, usableColours(count));
}

}  // namespace vorsk
