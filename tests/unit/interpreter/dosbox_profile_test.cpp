/*
 * Checks the configuration text and the environment meant for the emulator, without starting one.
 * dosboxConfiguration places folder and terminal names in the text, fitsDosboxConfiguration
 * rejects names that the text cannot hold, and dosboxEnvironment rewrites an inherited variable
 * list.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interpreter/dosbox_profile.h"

namespace vorsk::cmd {
namespace {

TEST(EmulatorConfiguration, MountsTheGameFolderAsCurrentDriveAndEnds) {
    const std::string text = dosboxConfiguration(
        {"/tmp/vorskdos.Ab12/home", "/proc/self/fd/7", "/tmp/vorskdos.Ab12/work", "pts/7"});
    const std::size_t autoexec = text.find("[autoexec]\n");
    ASSERT_NE(autoexec, std::string::npos);
    // Compares up to the end of the text, so nothing may follow EXIT, and both drives are mounted
    // before the batch on D: is called.
    EXPECT_EQ(text.substr(autoexec),
              "[autoexec]\nMOUNT C \"/proc/self/fd/7\"\nMOUNT D "
              "\"/tmp/vorskdos.Ab12/work\"\nC:\nCD \\\nCALL "
              "D:\\RUN.BAT\nEXIT\n");
    for (const char* setting : {"output=surface", "cycles=fixed 100000", "nosound=true",
                                "serial1=directserial realport:pts/7", "serial2=disabled"}) {
        // The newline makes the value match to its end, not just as a prefix.
        EXPECT_NE(text.find(std::string(setting) + "\n"), std::string::npos) << setting;
    }
}

TEST(EmulatorConfiguration, TakesOnlyFolderNamesItCanQuote) {
    EXPECT_TRUE(fitsDosboxConfiguration("/tmp/vorskdos.Ab1_-9/work"));
    for (const char* name : {"", "/tmp/a b", "/tmp/a\"b", "/tmp/100%", "/tmp/a\nb"}) {
        EXPECT_FALSE(fitsDosboxConfiguration(name)) << ::testing::PrintToString(std::string(name));
    }
}

TEST(EmulatorEnvironment, ReplacesHomeAndSdlDriversAndKeepsTheRest) {
    const std::vector<std::string> environment = dosboxEnvironment(
        {"HOME=/root", "PATH=/bin", "SDL_VIDEODRIVER=x11", "HOMEPAGE=x", "TERM=xterm"},
        {"/p/home", ".", "/p/work", "pts/1"});
    // Collects a list for each name, so an old value left beside the new one would show as two
    // entries.
    std::map<std::string, std::vector<std::string>> values;
    for (const std::string& entry : environment) {
        values[entry.substr(0, entry.find('='))].push_back(entry.substr(entry.find('=') + 1));
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(values["HOME"], V{"/p/home"});
    EXPECT_EQ(values["SDL_VIDEODRIVER"], V{"dummy"});
    EXPECT_EQ(values["SDL_AUDIODRIVER"], V{"dummy"});
    EXPECT_EQ(values["PATH"], V{"/bin"});
    // Shares its first letters with HOME and must stay as it was.
    EXPECT_EQ(values["HOMEPAGE"], V{"x"});
    EXPECT_EQ(values["TERM"], V{"xterm"});
}

}  // namespace
}  // namespace vorsk::cmd
