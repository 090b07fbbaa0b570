// The key configuration of the operator's terminal: its terminfo entry,
// the tty's erase character and the locale.
#include "platform/posix/terminal_keys.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace vorsk {
namespace {

std::optional<Key> configured(const KeyDecoderConfig& config, const std::string& bytes) {
    for (const auto& [sequence, key] : config.sequences)
        if (sequence == bytes) return key;
    return std::nullopt;
}

// A pseudo-terminal whose erase character and locale the test sets.
class TerminfoKeysOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        const char* lcAll = std::getenv("LC_ALL");
        if (lcAll != nullptr) savedLcAll_ = lcAll;
    }
    void TearDown() override {
        if (savedLcAll_)
            setenv("LC_ALL", savedLcAll_->c_str(), 1);
        else
            unsetenv("LC_ALL");
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    void setErase(cc_t erase) {
        termios modes{};
        ASSERT_EQ(tcgetattr(slave_, &modes), 0);
        modes.c_cc[VERASE] = erase;
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &modes), 0);
    }

    int master_ = -1;
    int slave_ = -1;
    std::optional<std::string> savedLcAll_;
};

TEST_F(TerminfoKeysOnPty, EraseCharacterComesFromTheTty) {
    for (cc_t erase : {cc_t{8}, cc_t{127}}) {
        SCOPED_TRACE(static_cast<int>(erase));
        setErase(erase);
        EXPECT_EQ(keyConfigFromTerminfo(TerminfoEntry{}, slave_, false).eraseByte, erase);
    }
}

TEST_F(TerminfoKeysOnPty, Utf8FollowsTheEnvironmentAndLeavesTheLocaleAlone) {
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(keyConfigFromTerminfo(TerminfoEntry{}, slave_, false).utf8);
    setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(keyConfigFromTerminfo(TerminfoEntry{}, slave_, false).utf8);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

// The key strings come with the one read of the entry that also describes
// the screen; no entry leaves only the built-in sequences.
TEST_F(TerminfoKeysOnPty, KeyStringsComeFromTheEntryRead) {
    struct Case {
        const char* term;
        std::optional<Key> up;       // what ESC O A is configured as
        std::optional<Key> shiftF1;  // and ESC [ 1 ; 2 P
    };
    const Case cases[] = {
        {"xterm-256color", Key::extendedKey(scan::Up), Key::extendedKey(scan::ShiftF1)},
        {"no-such-terminal", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    const char* term = std::getenv("TERM");
    const std::optional<std::string> savedTerm =
        term ? std::optional<std::string>(term) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        setenv("TERM", c.term, 1);
        const KeyDecoderConfig config = keyConfigFromTerminfo(readTerminfo(slave_), slave_, true);
        EXPECT_EQ(configured(config, "\x1bOA"), c.up);
        EXPECT_EQ(configured(config, "\x1b[1;2P"), c.shiftF1);
    }
    if (savedTerm)
        setenv("TERM", savedTerm->c_str(), 1);
    else
        unsetenv("TERM");
}

}  // namespace
}  // namespace vorsk
