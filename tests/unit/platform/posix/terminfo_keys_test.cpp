#include "platform/posix/terminfo_keys.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/cp437.h"

namespace vorsk {
namespace {

using Capabilities = std::map<std::string, std::string>;

CapabilityLookup lookupIn(const Capabilities& caps) {
    return [&caps](const char* name) -> const char* {
        auto found = caps.find(name);
        return found == caps.end() ? nullptr : found->second.c_str();
    };
}

std::optional<Key> keyFor(const KeyDecoderConfig& config, const std::string& bytes) {
    for (const auto& [sequence, key] : config.sequences)
        if (sequence == bytes) return key;
    return std::nullopt;
}

// Each capability gets bytes of its own, so a capability read as the wrong
// key shows.
TEST(TerminfoKeys, EachCapabilityGivesItsKey) {
    struct Case {
        std::string capability;
        std::uint8_t scan;
    };
    std::vector<Case> cases = {
        {"khome", scan::Home}, {"kend", scan::End},   {"kpp", scan::PgUp},   {"knp", scan::PgDn},
        {"kich1", scan::Ins},  {"kdch1", scan::Del},  {"kcuu1", scan::Up},   {"kcud1", scan::Down},
        {"kcub1", scan::Left}, {"kcuf1", scan::Right}, {"kcbt", scan::ShiftTab},
        {"kf1", 59},  {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
        {"kf13", 84}, {"kf22", 93},  {"kf23", 135}, {"kf24", 136},
        {"kf25", 94}, {"kf34", 103}, {"kf35", 137}, {"kf36", 138},
    };
    Capabilities caps;
    for (const Case& c : cases) caps[c.capability] = "\x1b{" + c.capability;
    KeyDecoderConfig config = keyConfigFromCapabilities(lookupIn(caps), std::nullopt, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(keyFor(config, "\x1b{" + c.capability), std::optional<Key>(Key::extendedKey(c.scan)));
    }
}

TEST(TerminfoKeys, AbsentAndForeignCapabilitiesAddNothing) {
    // Ctrl+Shift F-keys (kf37 on) are no keys of the key model.
    Capabilities caps = {{"kf37", "\x1b[1;6P"}, {"kf48", "\x1b[24;6~"}, {"khome", ""}};
    KeyDecoderConfig config = keyConfigFromCapabilities(lookupIn(caps), std::nullopt, false);
    EXPECT_TRUE(config.sequences.empty());
    EXPECT_FALSE(config.utf8);
}

TEST(TerminfoKeys, EraseByteFromTtyThenKbs) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> ttyErase;
        std::optional<std::string> kbs;
        std::uint8_t erase;
    };
    const Case cases[] = {
        {"the tty's erase character wins", 8, "\x7f", 8},
        {"kbs when the tty has none", std::nullopt, "\x08", 8},
        {"DEL when neither says", std::nullopt, std::nullopt, 127},
        {"a kbs of several bytes is no erase byte", std::nullopt, "\x1b[3~", 127},
        {"a printable kbs is no erase byte", std::nullopt, "#", 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capabilities caps;
        if (c.kbs) caps["kbs"] = *c.kbs;
        EXPECT_EQ(keyConfigFromCapabilities(lookupIn(caps), c.ttyErase, true).eraseByte, c.erase);
    }
}

TEST(TerminfoKeys, Utf8CodesetNames) {
    struct Case {
        const char* codeset;
        bool utf8;
    };
    const Case cases[] = {
        {"UTF-8", true},  {"utf8", true}, {"UTF8", true},          {"utf_8", true},
        {"ANSI_X3.4-1968", false}, {"ISO-8859-1", false}, {"UTF-16", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        EXPECT_EQ(isUtf8Codeset(c.codeset), c.utf8);
    }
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
        EXPECT_EQ(keyConfigFromTerminfo(slave_).eraseByte, erase);
    }
}

TEST_F(TerminfoKeysOnPty, Utf8FollowsTheEnvironmentAndLeavesTheLocaleAlone) {
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(keyConfigFromTerminfo(slave_).utf8);
    setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(keyConfigFromTerminfo(slave_).utf8);
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace vorsk
