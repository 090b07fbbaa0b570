#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/dos/mirror_frames.h"

namespace vorsk::cmd {
namespace {

struct Head {
    std::uint8_t flags = 0;
    std::uint8_t waiting = 0;
    int column = 0;
    int row = 0;
    int mode = 3;
    int columns = 80;
    int rows = 25;
    int top = 6;
    int bottom = 7;
};

struct Record {
    int position;
    std::string pairs;  // character, attribute, ...
};

// A frame as the DOS helper builds it.
std::string frame(const Head& head, const std::vector<Record>& records) {
    std::string body;
    for (const int byte : {int{head.flags}, int{head.waiting}, head.column, head.row, head.mode,
                           head.columns, head.rows, head.top, head.bottom})
        body += static_cast<char>(byte);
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

const std::string kHello = frame({.column = 5, .row = 1}, {{80, "H\x07i\x1E"}, {1999, "Z\x4F"}});

TEST(MirrorFrames, AppliesCellsCursorModeAndKeysWaiting) {
    FrameDecoder decoder;
    DosScreen screen;
    const FrameNews news = decoder.feed(
        kHello + frame({.flags = 0x02, .waiting = 3, .row = 2, .top = 0x20, .bottom = 0}, {}),
        screen);
    EXPECT_EQ(news.frames, 2);
    EXPECT_EQ(news.damaged, 0);
    EXPECT_EQ(news.keysWaiting, 3);
    EXPECT_FALSE(news.last);
    EXPECT_EQ(screen.cells[80], (Cell{'H', 0x07}));
    EXPECT_EQ(screen.cells[81], (Cell{'i', 0x1E}));
    EXPECT_EQ(screen.cells[1999], (Cell{'Z', 0x4F}));
    EXPECT_EQ(screen.cells[82], Cell{});
    EXPECT_EQ((std::pair{screen.row, screen.column}), (std::pair{2, 0}));
    EXPECT_TRUE(screen.brightBackground);
    EXPECT_EQ((std::pair{screen.cursorTop, screen.cursorBottom}), (std::pair{0x20, 0}));
}

TEST(MirrorFrames, TheLastFrameSaysSoAndHowManyKeysWereLeft) {
    FrameDecoder decoder;
    DosScreen screen;
    const FrameNews news = decoder.feed(frame({.flags = 0x01, .waiting = 4}, {}) + kHello, screen);
    EXPECT_TRUE(news.last);
    EXPECT_EQ(news.keysWaiting, 0) << "as the frame after it says";
}

// Every mode's page is taken, the cursor anywhere the BIOS can hold it
// (a tool hides it off the page); what no mode makes is refused and the
// screen stays as it was.
TEST(MirrorFrames, PagesOfEveryTextModeAndCursorsAnywhereAreTakenOthersRefused) {
    struct Case {
        const char* what;
        Head head;
        std::vector<Record> records;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"cursor parked on row 25", {.row = 25}, {{0, "a\x07"}}, true},
        {"cursor far off", {.column = 255, .row = 255}, {{0, "a\x07"}}, true},
        {"50 rows, last cell", {.rows = 50}, {{3999, "a\x07"}}, true},
        {"43 rows, last cell", {.rows = 43}, {{3439, "a\x07"}}, true},
        {"40 columns, last cell", {.mode = 1, .columns = 40}, {{999, "a\x07"}}, true},
        {"graphics, no cells", {.flags = 0x04, .mode = 0x13, .columns = 40}, {}, true},
        {"past 40 columns' page",
         {.mode = 1, .columns = 40},
         {{999,
           "a\x07"
           "b\x07"}},
         false},
        {"past 25 rows' page", {}, {{2000, "a\x07"}}, false},
        {"a row count no mode has", {.rows = 30}, {{0, "a\x07"}}, false},
        {"a width no mode has", {.columns = 132}, {{0, "a\x07"}}, false},
        {"cells in graphics", {.flags = 0x04, .mode = 0x13}, {{0, "a\x07"}}, false},
        {"a mode number past the BIOS's", {.mode = 0x80}, {}, false},
    };
    for (const Case& c : cases) {
        FrameDecoder decoder;
        DosScreen screen;
        const FrameNews news = decoder.feed(frame(c.head, c.records), screen);
        EXPECT_EQ(news.frames, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(news.damaged, c.taken ? 0 : 1) << c.what;
        if (!c.taken) {
            EXPECT_EQ(screen, DosScreen{}) << c.what;
            continue;
        }
        EXPECT_EQ((std::pair{screen.row, screen.column}), (std::pair{c.head.row, c.head.column}))
            << c.what;
        EXPECT_EQ(screen.graphics, (c.head.flags & 0x04) != 0) << c.what;
        EXPECT_EQ(screen.mode, c.head.mode) << c.what;
        if (!screen.graphics) {
            EXPECT_EQ((std::pair{screen.columns, screen.rows}),
                      (std::pair{c.head.columns, c.head.rows}))
                << c.what;
        }
        if (!c.records.empty()) {
            EXPECT_EQ(screen.cells[static_cast<std::size_t>(c.records[0].position)].code, 'a')
                << c.what;
        }
    }
}

TEST(MirrorFrames, FrameCutAnywhereIsAppliedOnceWhole) {
    for (std::size_t cut = 0; cut <= kHello.size(); ++cut) {
        FrameDecoder decoder;
        DosScreen screen;
        const FrameNews first = decoder.feed(kHello.substr(0, cut), screen);
        EXPECT_EQ(first.frames, cut == kHello.size() ? 1 : 0) << cut;
        if (cut < kHello.size()) {
            EXPECT_EQ(screen, DosScreen{}) << cut;
        }
        const FrameNews second = decoder.feed(kHello.substr(cut), screen);
        EXPECT_EQ(first.frames + second.frames, 1) << cut;
        EXPECT_EQ(screen.cells[81], (Cell{'i', 0x1E})) << cut;
    }
}

TEST(MirrorFrames, DamagedFramesChangeNothingAndTheNextOneCounts) {
    std::string badSum = kHello;
    badSum.back() = static_cast<char>(badSum.back() + 1);
    const std::string offThePage = frame({}, {{1999,
                                               "a\x07"
                                               "b\x07"}});
    const std::string good = frame({.column = 1, .row = 1}, {{0, "d\x07"}});
    FrameDecoder decoder;
    DosScreen screen;
    const FrameNews news = decoder.feed("noise\xA5" + badSum + offThePage + good, screen);
    EXPECT_EQ(news.damaged, 2);
    EXPECT_EQ(news.frames, 1);
    EXPECT_EQ(screen.cells[0], (Cell{'d', 0x07}));
    EXPECT_EQ(screen.cells[80], Cell{});
    EXPECT_EQ(screen.cells[1999], Cell{});
}

TEST(MirrorFrames, StartMarkSplitBetweenFeedsIsFound) {
    FrameDecoder decoder;
    DosScreen screen;
    EXPECT_EQ(decoder.feed("xx\xA5", screen).frames, 0);
    EXPECT_EQ(decoder.feed(kHello.substr(1), screen).frames, 1);
}

TEST(MirrorFrames, MarkCutRightAfterADamagedFrameIsFound) {
    const std::string badSize = frame({.rows = 30}, {});
    const std::string both = badSize + kHello;
    FrameDecoder decoder;
    DosScreen screen;
    EXPECT_EQ(decoder.feed(both.substr(0, badSize.size() + 1), screen).damaged, 1);
    EXPECT_EQ(decoder.feed(both.substr(badSize.size() + 1), screen).frames, 1);
}

TEST(MirrorFrames, EndlessRecordsAreDroppedWithoutGrowing) {
    // Records that never reach an end mark: the decoder gives up on them
    // once they are longer than any frame and finds the frame after.
    std::string endless = "\xA5\x5A" + std::string(9, '\0');
    for (int i = 0; i < 5000; ++i) endless += std::string("\x00\x00\x01 \x07", 5);
    FrameDecoder decoder;
    DosScreen screen;
    const FrameNews news = decoder.feed(endless + kHello, screen);
    EXPECT_EQ(news.damaged, 1);
    EXPECT_EQ(news.frames, 1);
    EXPECT_EQ(screen.cells[80], (Cell{'H', 0x07}));
}

}  // namespace
}  // namespace vorsk::cmd
