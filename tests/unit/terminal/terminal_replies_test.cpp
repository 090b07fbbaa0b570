#include "terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

// Replies as text, so that a mismatch reads well: DA, +colors=256, -RGB,
// #255=rgb:eeee/eeee/eeee, >65;7006;1 (an identity), $2 q (a setting),
// !$ (a setting refused).
std::string describe(const std::vector<TerminalReply>& replies) {
    std::string text;
    for (const TerminalReply& reply : replies) {
        if (!text.empty()) text += ' ';
        if (reply.kind == TerminalReply::Kind::DeviceAttributes) {
            text += "DA";
            continue;
        }
        if (reply.kind == TerminalReply::Kind::Identity) {
            text += ">" + reply.value;
            continue;
        }
        if (reply.kind == TerminalReply::Kind::Setting) {
            text += (reply.known ? "$" : "!$") + reply.value;
            continue;
        }
        if (reply.kind == TerminalReply::Kind::PaletteColour) {
            text += '#' + reply.name + '=' + reply.value;
            continue;
        }
        text += reply.known ? '+' : '-';
        text += reply.name;
        if (!reply.value.empty()) text += '=' + reply.value;
    }
    return text;
}

struct Outcome {
    std::string passedOn;
    std::string replies;
    std::string held;
};

Outcome recognise(const std::vector<std::string>& pieces) {
    ReplyRecogniser recogniser;
    Outcome out;
    std::vector<TerminalReply> replies;
    for (const std::string& piece : pieces) recogniser.feed(piece, out.passedOn, replies);
    out.replies = describe(replies);
    out.held = recogniser.release();
    return out;
}

struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string passedOn;
    std::string replies;
    std::string held = {};
};

// colors = 636F6C6F7273, RGB = 524742, 256 = 323536, 8/8/8 = 382F382F38
const Case kCases[] = {
    {"plain typing", {"ab\r"}, "ab\r", ""},
    {"device attributes alone", {"\x1b[?64;1;2;6;22c"}, "", "DA"},
    {"device attributes without parameters", {"\x1b[?c"}, "", "DA"},
    {"capability with a value", {"\x1bP1+r636F6C6F7273=323536\x1b\\"}, "", "+colors=256"},
    {"lower-case hex", {"\x1bP1+r636f6c6f7273=323536\x1b\\"}, "", "+colors=256"},
    {"capability the terminal lacks", {"\x1bP0+r524742\x1b\\"}, "", "-RGB"},
    {"lacking with nothing named", {"\x1bP0+r\x1b\\"}, "", ""},
    {"a flag", {"\x1bP1+r524742\x1b\\"}, "", "+RGB"},
    {"two in one answer",
     {"\x1bP1+r636F6C6F7273=323536;524742=382F382F38\x1b\\"},
     "",
     "+colors=256 +RGB=8/8/8"},
    {"palette entry ended by BEL",
     {"\x1b]4;255;rgb:eeee/eeee/eeee\a"},
     "",
     "#255=rgb:eeee/eeee/eeee"},
    {"palette entry ended by ST", {"\x1b]4;255;rgb:ee/ee/ee\x1b\\"}, "", "#255=rgb:ee/ee/ee"},
    {"palette answer without a colour", {"\x1b]4;255\a"}, "", ""},
    {"Alt+] then a letter passes", {"\x1b]x"}, "\x1b]x", ""},
    {"bad hex is skipped, the rest read", {"\x1bP1+r6Z;524742\x1b\\"}, "", "+RGB"},
    {"the whole exchange, keys around it",
     {"x\x1b]4;255;rgb:eeee/eeee/eeee\a\x1bP1+r636F6C6F7273=323536\x1b\\\x1bP0+r524742\x1b\\"
      "\x1b[?1;2cy"},
     "xy",
     "#255=rgb:eeee/eeee/eeee +colors=256 -RGB DA"},
    {"split anywhere",
     {"\x1bP1+r636F", "6C6F7273=32", "3536\x1b", "\\\x1b[", "?6", "c"},
     "",
     "+colors=256 DA"},
    {"identity", {"\x1b[>65;7006;1c"}, "", ">65;7006;1"},
    {"identity, then the device attributes, split",
     {"\x1b[>0;1", "36;0c\x1b", "[?6c"},
     "",
     ">0;136;0 DA"},
    {"cursor style", {"\x1bP1$r2 q\x1b\\"}, "", "$2 q"},
    {"setting refused", {"\x1bP0$r\x1b\\"}, "", "!$"},
    {"a key with a greater-than passes", {"\x1b[>x"}, "\x1b[>x", ""},
    {"arrow keys pass", {"\x1b[A\x1bOB"}, "\x1b[A\x1bOB", ""},
    {"function key with modifiers passes", {"\x1b[1;5P"}, "\x1b[1;5P", ""},
    {"Alt+P then a letter passes", {"\x1bPx"}, "\x1bPx", ""},
    {"Esc typed twice, then an arrow", {"\x1b\x1b\x1b[D"}, "\x1b\x1b\x1b[D", ""},
    {"a report that is not ours passes", {"\x1b[?1;2R"}, "\x1b[?1;2R", ""},
    {"a lone Esc is held", {"\x1b"}, "", "", "\x1b"},
    {"an unfinished answer is held", {"\x1b[?6"}, "", "", "\x1b[?6"},
    {"an unfinished capability is held", {"\x1bP1+r63"}, "", "", "\x1bP1+r63"},
};

TEST(ReplyRecogniser, PicksRepliesOutAndPassesTheRestInOrder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Outcome whole = recognise(c.pieces);
        EXPECT_EQ(whole.passedOn, c.passedOn);
        EXPECT_EQ(whole.replies, c.replies);
        EXPECT_EQ(whole.held, c.held);
        // One byte at a time gives the same.
        std::vector<std::string> bytes;
        for (const std::string& piece : c.pieces)
            for (char b : piece) bytes.emplace_back(1, b);
        const Outcome bytewise = recognise(bytes);
        EXPECT_EQ(bytewise.passedOn, c.passedOn);
        EXPECT_EQ(bytewise.replies, c.replies);
        EXPECT_EQ(bytewise.held, c.held);
    }
}

// A capability answer that never ends is dropped once it is too long to be
// one, and what follows is read again.
TEST(ReplyRecogniser, OverlongAnswerIsDroppedAndReadingGoesOn) {
    ReplyRecogniser recogniser;
    std::string passedOn;
    std::vector<TerminalReply> replies;
    recogniser.feed("\x1bP1+r" + std::string(600, '3'), passedOn, replies);
    recogniser.feed("k\x1b[?6c", passedOn, replies);
    EXPECT_EQ(describe(replies), "DA");
    EXPECT_FALSE(recogniser.holding());
    EXPECT_EQ(passedOn.find_first_not_of('3'), passedOn.find('k'))
        << "only the overflow and k pass";
}

}  // namespace
}  // namespace vorsk
