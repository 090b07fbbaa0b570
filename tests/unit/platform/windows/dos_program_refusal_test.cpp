#include "platform/windows/dos_program_refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

TEST(DosProgramRefusal, TheCommandWordIsWhatCmdLooksFor) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Igm Vorskl >nul", "Igm"},
        {"INDEXALL", "INDEXALL"},
        {"  @igm.exe>nul", "igm.exe"},
        {"dir/w", "dir"},
        {"\"C:\\Game Tools\\IGM.EXE\" Vorskl", "C:\\Game Tools\\IGM.EXE"},
        {"igm|more", "igm"},
        {"", ""},
    };
    for (const auto& [line, word] : cases) EXPECT_EQ(commandWord(line), word) << line;
}

TEST(DosProgramRefusal, CmdsOwnCommandsComeBeforeAnyFile) {
    for (const char* word : {"Del", "DEL", "erase", "Echo", "type", "vol"})
        EXPECT_TRUE(isCmdBuiltin(word)) << word;
    for (const char* word : {"Igm", "INDEXALL", "deltree", ""})
        EXPECT_FALSE(isCmdBuiltin(word)) << word;
}

TEST(DosProgramRefusal, OnlyAComOrExeWithoutAWindowsHeaderIsDos) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string start;
        std::string atNewHeader;
        bool dos;
    };
    const std::vector<Case> cases = {
        {"IGM.COM", "\xb8\x00\x4c\xcd\x21", "", true},
        {"igm.exe", "MZ\x90\x00", "", true},
        {"IGM.EXE", "MZ\x90\x00", "NE\x05\x01", true},
        {"IGM.COM", "MZ\x90\x00", "PE\0\0"s, false},
        {"IGM.EXE", "MZ\x90\x00", "PE\0\0"s, false},
        {"IGM.EXE", "#!/bin/sh", "", false},
        {"IGM.BAT", "MZ", "", false},
        {"Igm", "MZ", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDosImage(c.name, c.start, c.atNewHeader), c.dos) << c.name << " " << c.start;
}

TEST(DosProgramRefusal, AnotherInterpreterIsHandedEveryLine) {
    EXPECT_EQ(dosProgramRefusal("C:\\emulator\\dosshell.exe", "Igm Vorskl >nul"), std::nullopt);
    EXPECT_EQ(dosProgramRefusal("C:\\windows\\system32\\cmd.exe", "Del Vorskl.Igm >nul"),
              std::nullopt);
}

}  // namespace
}  // namespace vorsk
