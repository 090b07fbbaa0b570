#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "interpreter/dos/key_delivery.h"

namespace vorsk::cmd {
namespace {

using std::chrono::milliseconds;

const KeyDelivery::Time kStart{};

std::string press(char kind, int key) {
    return {kind, static_cast<char>(key & 0xFF), static_cast<char>(key >> 8)};
}

TEST(KeyDelivery, KeysGoToTheKeyboardAndWhatNoKeyGivesToTheBuffer) {
    KeyDelivery keys(true);
    ASSERT_TRUE(keys.take("a\xC3\xA9", kStart));  // a, e acute
    const KeyBytes sent = keys.offer(kStart, 0);
    EXPECT_EQ(sent.keyboard, press('D', 'a') + press('U', 'a'));
    EXPECT_EQ(sent.helper, std::string("K\x82", 2) + std::string(1, '\0'));

    KeyDelivery bufferOnly(false);
    ASSERT_TRUE(bufferOnly.take("a", kStart));
    const KeyBytes buffered = bufferOnly.offer(kStart, 0);
    EXPECT_EQ(buffered.keyboard, "");
    EXPECT_EQ(buffered.helper, "Ka\x1E");
}

// The buffer holds 15 keys: 12 at most are on their way or waiting there;
// a key counts as on its way for 120 ms, after which the tool's frames say
// where it is.
TEST(KeyDelivery, NoMoreKeysGoThanTheBufferHasRoomFor) {
    KeyDelivery keys(false);
    ASSERT_TRUE(keys.take(std::string(20, 'q'), kStart));
    EXPECT_EQ(keys.offer(kStart, 0).helper.size(), 12u * 3);
    EXPECT_EQ(keys.offer(kStart + milliseconds(119), 0).helper, "");
    EXPECT_EQ(keys.retryAt(kStart + milliseconds(119)), kStart + milliseconds(120));
    EXPECT_EQ(keys.offer(kStart + milliseconds(120), 12).helper, "") << "the tool reads none";
    EXPECT_EQ(keys.offer(kStart + milliseconds(130), 9).helper.size(), 3u * 3);
    EXPECT_EQ(keys.offer(kStart + milliseconds(140), 0).helper.size(), 5u * 3);
    EXPECT_EQ(keys.retryAt(kStart + milliseconds(140)), std::nullopt) << "nothing is held back";
}

TEST(KeyDelivery, TheThirdCtrlCWithinTwoSecondsIsTheWayOut) {
    KeyDelivery keys(true);
    EXPECT_TRUE(keys.take("\x03", kStart));
    EXPECT_TRUE(keys.take("\x03", kStart + milliseconds(500)));
    EXPECT_FALSE(keys.take("x\x03y", kStart + milliseconds(1900)));
    KeyDelivery slow(true);
    EXPECT_TRUE(slow.take("\x03", kStart));
    EXPECT_TRUE(slow.take("\x03", kStart + milliseconds(1500)));
    EXPECT_TRUE(slow.take("\x03", kStart + milliseconds(2100))) << "the first is out of the window";
    const std::string control =
        press('D', 306) + press('D', 'c') + press('U', 'c') + press('U', 306);
    EXPECT_EQ(slow.offer(kStart + milliseconds(2100), 0).keyboard, control + control + control);
}

// A key cut short waits the ESC delay for the rest, as at the program's
// prompts; then it is read as it stands: a lone ESC is Esc.
TEST(KeyDelivery, KeysCutShortWaitForTheRest) {
    KeyDelivery keys(true);
    ASSERT_TRUE(keys.take("\x1B[", kStart));
    EXPECT_EQ(keys.offer(kStart, 0).keyboard, "");
    EXPECT_EQ(keys.retryAt(kStart), kStart + milliseconds(25));
    ASSERT_TRUE(keys.take("A", kStart + milliseconds(10)));
    EXPECT_EQ(keys.offer(kStart + milliseconds(10), 0).keyboard, press('D', 273) + press('U', 273));
    ASSERT_TRUE(keys.take("\x1B", kStart + milliseconds(1000)));
    EXPECT_EQ(keys.offer(kStart + milliseconds(1024), 0).keyboard, "");
    EXPECT_EQ(keys.offer(kStart + milliseconds(1025), 0).keyboard, press('D', 27) + press('U', 27));
    EXPECT_EQ(keys.retryAt(kStart + milliseconds(1025)), std::nullopt) << "nothing is held";
}

// Esc with a letter in one read is Alt with that letter, never Esc and
// then the letter; the codes are the PC keyboard's (dos_keys.h).
TEST(KeyDelivery, EscWithALetterIsAltWithIt) {
    KeyDelivery keys(false);
    ASSERT_TRUE(keys.take("\x1Bx\x1BOP", kStart));
    EXPECT_EQ(keys.offer(kStart, 0).helper, std::string("K\0\x2D"
                                                        "K\0\x3B",
                                                        6));
}

// Those the tool left are the last ones sent; after them, what never went.
TEST(KeyDelivery, UnreadAreTheLastSentAndThoseNeverSent) {
    KeyDelivery keys(true);
    ASSERT_TRUE(keys.take("xab\x1B[A", kStart));
    keys.offer(kStart, 0);
    ASSERT_TRUE(keys.take(std::string(14, 'z'), kStart));
    keys.offer(kStart, 0);  // 8 of them go, 6 wait for room
    EXPECT_EQ(keys.unread(0), std::string(6, 'z'));
    EXPECT_EQ(keys.unread(9), "\x1B[A" + std::string(14, 'z'));
    EXPECT_EQ(keys.unread(99), "xab\x1B[A" + std::string(14, 'z'));
}

}  // namespace
}  // namespace vorsk::cmd
