#include "terminal/terminal_inquiry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kFirstRound = "\x1b[>c\x1b[c";
constexpr std::string_view kPalette = "\x1b]4;255;?\a";
constexpr std::string_view kCursorStyleRound = "\x1bP$q q\x1b\\\x1b[c";

std::vector<TerminalReply> repliesTo(std::string_view answers) {
    ReplyRecogniser recogniser;
    std::string passedOn;
    std::vector<TerminalReply> replies;
    recogniser.feed(answers, passedOn, replies);
    EXPECT_EQ(passedOn, "");
    return replies;
}

void answer(TerminalInquiry& inquiry, std::string_view answers) {
    for (const TerminalReply& reply : repliesTo(answers)) inquiry.take(reply);
}

// The answers of the table of clients, to the first round and, where one is
// asked, to the second. No string query goes to a terminal before its
// identity says it takes one.
TEST(TerminalInquiry, RoundsAsEachTerminalAnswers) {
    struct Case {
        const char* terminal;
        std::string firstAnswers;
        bool secondRound;
        std::string secondAnswers;
        bool mayGrow;
        std::string cursorStyle;  // the sequence that sets the reported style again
    };
    const Case cases[] = {
        {"PuTTY", "\x1b[>0;136;0c\x1b[?6c", false, "", false, ""},
        {"VTE", "\x1b[>65;7006;1c\x1b[?65;1;9c", true, "\x1bP1$r0 q\x1b\\\x1b[?65;1;9c", true,
         "\x1b[0 q"},
        {"konsole", "\x1b[>1;115;0c\x1b[?62;1;4c", false, "", false, ""},
        {"kitty", "\x1b[>1;4000;26c\x1b[?62;c", true, "\x1bP1$r1 q\x1b\\\x1b[?62;c", false,
         "\x1b[1 q"},
        {"xterm", "\x1b[>41;379;0c\x1b[?64;1;2c", true, "\x1bP1$r2 q\x1b\\\x1b[?64;1;2c", true,
         "\x1b[2 q"},
        {"rxvt-unicode", "\x1b[>85;95;0c\x1b[?1;2c", false, "", true, ""},
        {"st: no identity", "\x1b[?6c", false, "", false, ""},
        {"xterm refusing the style", "\x1b[>41;379;0c\x1b[?64c", true, "\x1bP0$r\x1b\\\x1b[?64c",
         true, ""},
        {"xterm with a style that is no style", "\x1b[>41;379;0c\x1b[?64c", true,
         "\x1bP1$r7;\x1b[2J q\x1b\\\x1b[?64c", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        TerminalInquiry inquiry;
        EXPECT_EQ(inquiry.begin(false, 10ms), kFirstRound);
        EXPECT_TRUE(inquiry.awaiting());
        EXPECT_FALSE(inquiry.identified());
        EXPECT_EQ(inquiry.nextRound(20ms), "") << "not before the first is answered";
        answer(inquiry, c.firstAnswers);
        EXPECT_TRUE(inquiry.identified());
        EXPECT_EQ(inquiry.licence().mayGrow, c.mayGrow);
        const std::string second = inquiry.nextRound(30ms);
        EXPECT_EQ(second, c.secondRound ? kCursorStyleRound : "");
        EXPECT_EQ(inquiry.awaiting(), c.secondRound);
        EXPECT_EQ(inquiry.lastAskedAt(), c.secondRound ? 30ms : 10ms);
        answer(inquiry, c.secondAnswers);
        EXPECT_FALSE(inquiry.awaiting());
        EXPECT_EQ(inquiry.cursorStyle(), c.cursorStyle);
        EXPECT_EQ(inquiry.cursorStyleReported(), !c.cursorStyle.empty());
        EXPECT_EQ(inquiry.nextRound(40ms), "") << "asked once";
    }
}

TEST(TerminalInquiry, ColoursAreAskedInTheRoundEachTerminalTakes) {
    TerminalInquiry inquiry;
    const std::string first = inquiry.begin(true, 0ms);
    EXPECT_EQ(first, std::string(kPalette) + std::string(kFirstRound));
    EXPECT_EQ(inquiry.begin(true, 5ms), "") << "begun once";
    answer(inquiry, "\x1b]4;255;rgb:eeee/eeee/eeee\a\x1b[>41;379;0c\x1b[?64c");
    EXPECT_EQ(inquiry.nextRound(5ms),
              "\x1bP+q636F6C6F7273\x1b\\\x1bP+q524742\x1b\\" + std::string(kCursorStyleRound));
}

// Whatever else comes, only the device attributes end a round, and only one.
TEST(TerminalInquiry, OnlyTheDeviceAttributesEndARound) {
    TerminalInquiry inquiry;
    inquiry.begin(false, 0ms);
    answer(inquiry, "\x1b[>65;7006;1c\x1bP1$r0 q\x1b\\\x1b]4;255;rgb:0/0/0\a");
    EXPECT_TRUE(inquiry.awaiting());
    answer(inquiry, "\x1b[?6c\x1b[?6c");
    EXPECT_FALSE(inquiry.awaiting());
    EXPECT_NE(inquiry.nextRound(1ms), "");
    EXPECT_TRUE(inquiry.awaiting()) << "the extra answer counts for no later round";
}

}  // namespace
}  // namespace vorsk
