#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <elf.h>
#include <link.h>

#include "interpreter/dos/dosbox_profile.h"

namespace vorsk::cmd {
namespace {

TEST(EmulatorConfiguration, MountsTheGameFolderAsCurrentDriveAndEnds) {
    const std::string text = dosboxConfiguration({"/tmp/vorskdos.Ab12/home", "/proc/self/fd/7",
                                                  "/tmp/vorskdos.Ab12/work", "pts/7", "", "",
                                                  "/tmp/vorskdos.Ab12/keys.map"});
    const std::size_t autoexec = text.find("[autoexec]\n");
    ASSERT_NE(autoexec, std::string::npos);
    EXPECT_EQ(text.substr(autoexec),
              "[autoexec]\nMOUNT C \"/proc/self/fd/7\"\nMOUNT D "
              "\"/tmp/vorskdos.Ab12/work\"\nC:\nCD \\\nCALL "
              "D:\\RUN.BAT\nEXIT\n");
    for (const char* setting : {"output=surface", "cycles=fixed 100000", "nosound=true",
                                "serial1=directserial realport:pts/7", "serial2=disabled",
                                "usescancodes=false", "mapperfile=/tmp/vorskdos.Ab12/keys.map"}) {
        EXPECT_NE(text.find(std::string(setting) + "\n"), std::string::npos) << setting;
    }
}

TEST(EmulatorEnvironment, ReplacesHomeAndSdlDriversAndKeepsTheRest) {
    const std::vector<std::string> environment = dosboxEnvironment(
        {"HOME=/root", "PATH=/bin", "SDL_VIDEODRIVER=x11", "HOMEPAGE=x", "TERM=xterm"},
        {"/p/home", ".", "/p/work", "pts/1", "", "", ""});
    std::map<std::string, std::vector<std::string>> values;
    for (const std::string& entry : environment) {
        values[entry.substr(0, entry.find('='))].push_back(entry.substr(entry.find('=') + 1));
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(values["HOME"], V{"/p/home"});
    EXPECT_EQ(values["SDL_VIDEODRIVER"], V{"dummy"});
    EXPECT_EQ(values["SDL_AUDIODRIVER"], V{"dummy"});
    EXPECT_EQ(values["PATH"], V{"/bin"});
    EXPECT_EQ(values["HOMEPAGE"], V{"x"});
    EXPECT_EQ(values["TERM"], V{"xterm"});
}

// The key feed's descriptor goes with its library; an inherited one never.
TEST(EmulatorEnvironment, NamesTheKeyFeedOnlyWhenThereIsOne) {
    EmulatorFolders folders{"/p/home", ".", "/p/work", "pts/1", "/proc/self/fd/5", "6", ""};
    std::vector<std::string> environment =
        dosboxEnvironment({"VORSK_KEY_FEED=9", "PATH=/bin"}, folders);
    EXPECT_EQ(std::count(environment.begin(), environment.end(), "VORSK_KEY_FEED=6"), 1);
    EXPECT_EQ(std::count(environment.begin(), environment.end(), "VORSK_KEY_FEED=9"), 0);
    folders.keyFeed.clear();
    environment = dosboxEnvironment({"VORSK_KEY_FEED=9"}, folders);
    EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                            [](const std::string& e) { return e.starts_with("VORSK_KEY_FEED="); }),
              0);
}

// The key map binds every key that is ever pressed, so that each reaches
// the emulated keyboard, and none of the emulator's hot keys.
TEST(EmulatorKeyboard, MapsThePressableKeysAndNoHotKey) {
    const std::string map = dosboxKeyboard();
    for (const char* line :
         {"key_a \"key 97\"\n", "key_lctrl \"key 306\"\n", "key_f1 \"key 282\"\n",
          "key_f12 \"key 293\"\n", "key_enter \"key 13\"\n", "key_up \"key 273\"\n"}) {
        EXPECT_NE(map.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(map.find("hand_"), std::string::npos);
    EXPECT_EQ(map.find("mod_"), std::string::npos);
}

TEST(EmulatorEnvironment, PreloadsTheStartLibraryBeforeAnyInheritedOne) {
    EmulatorFolders folders{"/p/home", ".", "/p/work", "pts/1", "/proc/self/fd/9", "", ""};
    std::vector<std::string> environment =
        dosboxEnvironment({"LD_PRELOAD=/opt/own.so", "PATH=/bin"}, folders);
    EXPECT_EQ(std::count(environment.begin(), environment.end(),
                         "LD_PRELOAD=/proc/self/fd/9:/opt/own.so"),
              1);
    EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                            [](const std::string& e) { return e.starts_with("LD_PRELOAD="); }),
              1);
    folders.preload.clear();
    environment = dosboxEnvironment({"LD_PRELOAD=/opt/own.so"}, folders);
    EXPECT_EQ(std::count(environment.begin(), environment.end(), "LD_PRELOAD=/opt/own.so"), 1);
}

// A program image of this machine's class: its header, program headers of
// the given types, then `rest` (where the version and the libraries' names
// would be).
std::string elfImage(std::vector<std::uint32_t> segments, const std::string& rest) {
    ElfW(Ehdr) header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(ElfW(Phdr));
    header.e_phnum = static_cast<ElfW(Half)>(segments.size());
    std::string image(reinterpret_cast<const char*>(&header), sizeof header);
    for (std::uint32_t type : segments) {
        ElfW(Phdr) segment{};
        segment.p_type = type;
        image.append(reinterpret_cast<const char*>(&segment), sizeof segment);
    }
    return image + rest;
}

TEST(SplashSkip, AppliesOnlyToADynamicDosbox074OnSdl12) {
    using namespace std::string_literals;
    const std::string sdl = "\0libSDL-1.2.so.0\0"s;
    const std::string version =
        "\0"
        "0.74-3\0"s;
    struct Case {
        const char* what;
        std::string image;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"Debian's dosbox", elfImage({PT_LOAD, PT_INTERP}, sdl + version), true},
        {"0.74 itself",
         elfImage({PT_INTERP}, sdl + "\0"
                                     "0.74\0"s),
         true},
        {"static: no loader", elfImage({PT_LOAD}, sdl + version), false},
        {"another release",
         elfImage({PT_INTERP}, sdl + "\0"
                                     "0.74-4\0"s),
         false},
        {"a version inside other text", elfImage({PT_INTERP}, sdl + "x0.74-3\0"s), false},
        {"on SDL 2", elfImage({PT_INTERP}, "\0libSDL2-2.0.so.0\0"s + version), false},
        {"not ELF", "#!/bin/sh\nexec dosbox\n"s + sdl + version, false},
        {"cut short", elfImage({PT_INTERP}, sdl + version).substr(0, sizeof(ElfW(Ehdr)) + 4),
         false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fitsSplashSkip(c.image), c.fits) << c.what;
}

TEST(SplashSkip, ProgramHeadersBeyondTheFileAreNoLoader) {
    std::string image = elfImage({PT_INTERP}, "");
    ElfW(Ehdr) header{};
    std::memcpy(&header, image.data(), sizeof header);
    header.e_phoff = ~ElfW(Off){0} - 8;
    std::memcpy(image.data(), &header, sizeof header);
    EXPECT_FALSE(fitsSplashSkip(image + std::string("\0libSDL-1.2.so.0\0"
                                                    "0.74\0",
                                                    22)));
}

// Any dynamic dosbox on SDL 1.2 takes keys from the feed, whatever release.
TEST(KeyFeed, AppliesToADynamicDosboxOnSdl12) {
    using namespace std::string_literals;
    const std::string sdl = "\0libSDL-1.2.so.0\0"s;
    EXPECT_TRUE(fitsKeyFeed(elfImage({PT_INTERP}, sdl + "\0"
                                                        "0.74-4\0"s)));
    EXPECT_FALSE(fitsKeyFeed(elfImage({PT_LOAD}, sdl)));
    EXPECT_FALSE(fitsKeyFeed(elfImage({PT_INTERP}, "\0libSDL2-2.0.so.0\0"s)));
}

}  // namespace
}  // namespace vorsk::cmd
