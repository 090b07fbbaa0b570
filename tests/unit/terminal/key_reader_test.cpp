// Reading keys from timed bytes, with no terminal: the times are made up.
#include "terminal/key_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

constexpr Duration kEscDelay = 25ms;
const Key kEsc = Key::character(27);
Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

// Bytes read at a time, or (with no bytes) a look at the clock then.
struct Step {
    std::string bytes;
    Duration at;
};

std::vector<Key> read(KeyReader& reader, const std::vector<Step>& steps,
                      std::vector<TerminalReply>* replies = nullptr) {
    std::vector<Key> keys;
    std::vector<TerminalReply> found;
    for (const Step& step : steps) {
        if (step.bytes.empty())
            reader.expire(step.at, keys);
        else
            reader.feed(step.bytes, step.at, keys, found);
    }
    if (replies) *replies = found;
    return keys;
}

TEST(KeyReader, EscTiming) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"a lone ESC waits the delay", {{"\x1b", 0ms}, {"", 24ms}}, {}},
        {"then is Esc", {{"\x1b", 0ms}, {"", 25ms}}, {kEsc}},
        {"a sequence split within the delay is one key",
         {{"\x1b", 0ms}, {"", 10ms}, {"[A", 20ms}, {"", 100ms}},
         {Key::extendedKey(scan::Up)}},
        {"Esc then a letter after the delay",
         {{"\x1b", 0ms}, {"", 30ms}, {"a", 30ms}},
         {kEsc, ch('a')}},
        {"the delay runs from the last byte",
         {{"\x1b", 0ms}, {"[", 20ms}, {"", 30ms}, {"", 45ms}},
         {Key::nothing(), ch('[')}},  // Alt+[, which has no code, and its byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyReader reader({}, kEscDelay);
        EXPECT_EQ(read(reader, c.steps), c.keys);
    }
}

TEST(KeyReader, ExpiryIsDueOnlyWhileSomethingIsHeld) {
    KeyReader reader({}, kEscDelay);
    std::vector<Key> keys;
    std::vector<TerminalReply> replies;
    reader.feed("ab", 5ms, keys, replies);
    EXPECT_EQ(reader.expiryDue(), std::nullopt);
    reader.feed("\x1b", 7ms, keys, replies);
    EXPECT_EQ(reader.expiryDue(), std::optional<MonoTime>(32ms));
    reader.expire(32ms, keys);
    EXPECT_EQ(reader.expiryDue(), std::nullopt);
    EXPECT_EQ(keys, (std::vector<Key>{ch('a'), ch('b'), kEsc}));
}

// ---- The terminal's answers among the keys ------------------------------

const std::string kPalette = "\x1b]4;255;rgb:eeee/eeee/eeee\a";
const std::string kAttributes = "\x1b[?64;1;22c";

TEST(KeyReader, AnswersArePickedOutUntilTheDeviceAttributes) {
    KeyReader reader({}, kEscDelay);
    reader.awaitReplies();
    std::vector<TerminalReply> replies;
    // Split across reads, with keys typed between the answers.
    const std::vector<Key> keys = read(reader,
                                       {{"k" + kPalette.substr(0, 6), 0ms},
                                        {kPalette.substr(6) + "\x1b[A", 5ms},
                                        {kAttributes, 10ms},
                                        {"\x1b[?64c", 12ms},
                                        {"", 50ms}},
                                       &replies);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].kind, TerminalReply::Kind::PaletteColour);
    EXPECT_EQ(replies[1].kind, TerminalReply::Kind::DeviceAttributes);
    EXPECT_FALSE(reader.awaitingReplies());
    // Past the last answer, the same bytes are no answer: ESC [ ? 6 4 c is
    // an unknown sequence and makes no key.
    EXPECT_EQ(keys, (std::vector<Key>{ch('k'), Key::extendedKey(scan::Up)}));
}

// While answers are still awaited, what only looks like the start of one is
// typed keys, the same as when nothing was asked.
TEST(KeyReader, KeysThatLookLikeTheStartOfAnAnswerStayKeys) {
    const std::string typed[] = {"\x1b", "\x1b[A", "\x1bPx", "\x1b\x1b[D", "\x1bP1", "\x1b[?1;2R!"};
    for (const std::string& bytes : typed) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        KeyDecoder decoder;
        std::vector<Key> expected;
        decoder.feed(bytes, expected);
        decoder.flushPending(expected);
        ASSERT_FALSE(expected.empty());
        KeyReader reader({}, kEscDelay);
        reader.awaitReplies();
        EXPECT_EQ(read(reader, {{bytes, 0ms}, {"", 25ms}}), expected);
    }
}

// ---- Keys a command left unread -------------------------------------------

// They come before anything read since, decoded as typed keys are; a
// discard drops them too.
TEST(KeyReader, GivenBackKeysComeFirst) {
    KeyReader reader({}, kEscDelay);
    std::vector<Key> keys;
    std::vector<TerminalReply> replies;
    reader.returnTyped({{"a\x1b[Ab", 0ms}});
    reader.takeReturned(keys);
    reader.feed("c", 1ms, keys, replies);
    EXPECT_EQ(keys, (std::vector<Key>{ch('a'), Key::extendedKey(scan::Up), ch('b'), ch('c')}));

    reader.returnTyped({{"xyz\x1b", 2ms}});
    reader.discard();
    keys.clear();
    reader.takeReturned(keys);
    reader.expire(1s, keys);
    EXPECT_TRUE(keys.empty());
}

// A key given back is the key typed: an ESC that waited the delay before
// the next bytes is Esc, and one that came with them starts a sequence.
TEST(KeyReader, GivenBackKeysKeepTheirEscTiming) {
    struct Case {
        const char* what;
        std::vector<TypedBytes> typed;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"Esc, then ab a while later", {{"\x1b", 0ms}, {"ab", 600ms}}, {kEsc, ch('a'), ch('b')}},
        {"Alt+A and b",
         {{"\x1b"
           "ab",
           0ms}},
         {Key::extendedKey(30), ch('a'), ch('b')}},  // the a follows its Alt key
        {"a cursor key in two reads", {{"\x1b", 0ms}, {"[B", 3ms}}, {Key::extendedKey(scan::Down)}},
        {"an Esc typed last", {{"x", 0ms}, {"\x1b", 10ms}}, {ch('x'), kEsc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyReader reader({}, kEscDelay);
        std::vector<Key> keys;
        reader.returnTyped(c.typed);
        reader.takeReturned(keys);
        reader.expire(1s, keys);  // the next look at the clock, long after
        EXPECT_EQ(keys, c.keys);
    }
}

// ---- Keys handed to a command before it starts -----------------------------

// The last keys read, still unused, go back as the bytes that made them,
// with what is still held after them: a paste's tail, an Esc and all.
TEST(KeyReader, KeysNotYetUsedAreTakenBackAsTyped) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::size_t unused;
        std::vector<TypedBytes> taken;
    };
    const Case cases[] = {
        {"a paste's tail", {{"/g\rhello\rxyz", 0ms}}, 9, {{"hello\rxyz", 0ms}}},
        {"across reads", {{"/g\rhe", 0ms}, {"llo", 5ms}}, 5, {{"he", 0ms}, {"llo", 5ms}}},
        {"a cursor key whole", {{"a\x1b[Ab", 0ms}}, 2, {{"\x1b[Ab", 0ms}}},
        {"an Esc still held", {{"ab\x1b", 0ms}}, 1, {{"b\x1b", 0ms}}},
        {"an Esc that waited",
         {{"\x1b", 0ms}, {"", 30ms}, {"c", 40ms}},
         2,
         {{"\x1b", 0ms}, {"c", 40ms}}},
        {"nothing unused", {{"ab", 0ms}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyReader reader({}, kEscDelay);
        read(reader, c.steps);
        EXPECT_EQ(reader.handOver(c.unused), std::optional<std::vector<TypedBytes>>(c.taken));
        std::vector<Key> keys;
        reader.expire(1s, keys);
        EXPECT_TRUE(keys.empty()) << "nothing is left behind";
    }
    KeyReader reader({}, kEscDelay);
    read(reader, {{"ab", 0ms}});
    EXPECT_EQ(reader.handOver(3), std::nullopt) << "more keys than were read";
}

}  // namespace
}  // namespace vorsk
