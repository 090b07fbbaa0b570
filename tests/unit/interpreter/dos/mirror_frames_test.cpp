#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/dos/mirror_frames.h"

namespace vorsk::cmd {
namespace {

struct Record {
    int position;
    std::string pairs;  // character, attribute, ...
};

// A frame as the DOS helper builds it.
std::string frame(std::uint8_t flags, std::uint8_t keys, int column, int row,
                  const std::vector<Record>& records) {
    std::string body;
    body += static_cast<char>(flags);
    body += static_cast<char>(keys);
    body += static_cast<char>(column);
    body += static_cast<char>(row);
    for (const Record& record : records) {
        body += static_cast<char>(record.position & 0xFF);
        body += static_cast<char>(record.position >> 8);
        body += static_cast<char>(record.pairs.size() / 2);
        body += record.pairs;
    }
    body += "\xFF\xFF";
    std::uint8_t sum = 0;
    for (const char c : body) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return "\xA5\x5A" + body + static_cast<char>(sum);
}

const std::string kHello = frame(0, 0, 5, 1, {{80, "H\x07i\x1E"}, {1999, "Z\x4F"}});

TEST(MirrorFrames, AppliesCellsCursorAndRequests) {
    FrameDecoder decoder;
    TextScreen screen;
    const FrameNews news = decoder.feed(kHello + frame(1, 3, 0, 2, {}), screen);
    EXPECT_EQ(news.frames, 2);
    EXPECT_EQ(news.damaged, 0);
    EXPECT_TRUE(news.keyWanted);
    EXPECT_EQ(news.keysReceived, 3);
    EXPECT_EQ(screen.cells[80], (Cell{'H', 0x07}));
    EXPECT_EQ(screen.cells[81], (Cell{'i', 0x1E}));
    EXPECT_EQ(screen.cells[1999], (Cell{'Z', 0x4F}));
    EXPECT_EQ(screen.cells[82], Cell{});
    EXPECT_EQ(screen.row, 2);
    EXPECT_EQ(screen.column, 0);
}

TEST(MirrorFrames, FrameCutAnywhereIsAppliedOnceWhole) {
    for (std::size_t cut = 0; cut <= kHello.size(); ++cut) {
        FrameDecoder decoder;
        TextScreen screen;
        const FrameNews first = decoder.feed(kHello.substr(0, cut), screen);
        EXPECT_EQ(first.frames, cut == kHello.size() ? 1 : 0) << cut;
        if (cut < kHello.size()) {
            EXPECT_EQ(screen, TextScreen{}) << cut;
        }
        const FrameNews second = decoder.feed(kHello.substr(cut), screen);
        EXPECT_EQ(first.frames + second.frames, 1) << cut;
        EXPECT_EQ(screen.cells[81], (Cell{'i', 0x1E})) << cut;
    }
}

TEST(MirrorFrames, DamagedFramesChangeNothingAndTheNextOneCounts) {
    std::string badSum = kHello;
    badSum.back() = static_cast<char>(badSum.back() + 1);
    const std::string offScreen = frame(0, 0, 0, 0,
                                        {{1999,
                                          "a\x07"
                                          "b\x07"}});
    const std::string badCursor = frame(0, 0, 80, 0, {{0, "c\x07"}});
    const std::string good = frame(0, 0, 1, 1, {{0, "d\x07"}});
    FrameDecoder decoder;
    TextScreen screen;
    const FrameNews news =
        decoder.feed("noise\xA5" + badSum + offScreen + badCursor + good, screen);
    EXPECT_EQ(news.damaged, 3);
    EXPECT_EQ(news.frames, 1);
    EXPECT_EQ(screen.cells[0], (Cell{'d', 0x07}));
    EXPECT_EQ(screen.cells[80], Cell{});
    EXPECT_EQ(screen.cells[1999], Cell{});
}

TEST(MirrorFrames, StartMarkSplitBetweenFeedsIsFound) {
    FrameDecoder decoder;
    TextScreen screen;
    EXPECT_EQ(decoder.feed("xx\xA5", screen).frames, 0);
    EXPECT_EQ(decoder.feed(kHello.substr(1), screen).frames, 1);
}

TEST(MirrorFrames, MarkCutRightAfterADamagedFrameIsFound) {
    const std::string badCursor = frame(0, 0, 0, 30, {});
    const std::string both = badCursor + kHello;
    FrameDecoder decoder;
    TextScreen screen;
    EXPECT_EQ(decoder.feed(both.substr(0, badCursor.size() + 1), screen).damaged, 1);
    EXPECT_EQ(decoder.feed(both.substr(badCursor.size() + 1), screen).frames, 1);
}

TEST(MirrorFrames, EndlessRecordsAreDroppedWithoutGrowing) {
    // Records that never reach an end mark: the decoder gives up on them
    // once they are longer than any frame and finds the frame after.
    std::string endless = "\xA5\x5A" + std::string(4, '\0');
    for (int i = 0; i < 3000; ++i) endless += std::string("\x00\x00\x01 \x07", 5);
    FrameDecoder decoder;
    TextScreen screen;
    const FrameNews news = decoder.feed(endless + kHello, screen);
    EXPECT_EQ(news.damaged, 1);
    EXPECT_EQ(news.frames, 1);
    EXPECT_EQ(screen.cells[80], (Cell{'H', 0x07}));
}

}  // namespace
}  // namespace vorsk::cmd
