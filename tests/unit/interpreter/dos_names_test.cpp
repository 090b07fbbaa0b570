#include <gtest/gtest.h>

#include <string>

#include "interpreter/dos_names.h"

namespace vorsk::cmd {
namespace {

struct WildcardCase {
    std::string name;
    std::string pattern;
    bool matches;
};

void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.name << " ~ " << c.pattern; }

class MatchesWildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(MatchesWildcard, FollowsDosRules) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchesWildcard,
    ::testing::Values(
        // Plain names: whole name, either case.
        WildcardCase{"VORSKL.IGM", "Vorskl.Igm", true},
        WildcardCase{"vorskl.igm", "VORSKL.IGM", true},
        WildcardCase{"Vorskl.Igm.bak", "Vorskl.Igm", false},
        WildcardCase{"Vorskl.Ig", "Vorskl.Igm", false},
        WildcardCase{"XVorskl.Igm", "Vorskl.Igm", false},
        // Only a-z fold: bytes above 127 must match exactly.
        WildcardCase{"\xe9t\xe9", "\xc9T\xc9", false}, WildcardCase{"\xe9T\xe9", "\xe9t\xe9", true},
        // ? is exactly one character.
        WildcardCase{"Vorskl1.Idf", "VORSKL?.IDF", true},
        WildcardCase{"Vorskl.Idf", "VORSKL?.IDF", false},
        WildcardCase{"Vorskl12.Idf", "VORSKL?.IDF", false},
        // * is any run, including none.
        WildcardCase{"VorGood.Idf", "*.idf", true}, WildcardCase{"Vorskl.Igm.bak", "*.igm", false},
        WildcardCase{"Vorskl.Igm.bak", "Vorskl*", true}, WildcardCase{"Vorskl", "Vorskl*", true},
        WildcardCase{"abcabcabd", "*abd", true}, WildcardCase{"aXbXc", "a*b*c", true},
        WildcardCase{"aXbX", "a*b*c", false}, WildcardCase{"", "*", true},
        WildcardCase{"a", "", false},
        // A trailing .* also takes names without an extension; *.* takes all.
        WildcardCase{"README", "*.*", true}, WildcardCase{"Vorskl.Dat", "*.*", true},
        WildcardCase{"Vorskl", "Vorskl.*", true}, WildcardCase{"Vorskl2", "Vorskl.*", false},
        // A trailing single dot asks for no extension: *. takes the names without one.
        WildcardCase{"README", "*.", true}, WildcardCase{"Vorskl.Dat", "*.", false},
        WildcardCase{"Vorskl", "VORSKL.", true}, WildcardCase{"Vorskl.Igm", "VORSKL.", false},
        WildcardCase{"Vorskl.", "Vorskl.", true}, WildcardCase{".profile", "*.", false},
        WildcardCase{"Vorskl", "Vorskl..", false},
        // Names beginning with a dot, which DOS could not have: no wildcard
        // takes them, only their own name does.
        WildcardCase{".profile", "*", false}, WildcardCase{".profile", "*.*", false},
        WildcardCase{".profile", ".*", false}, WildcardCase{".profile", ".p*", false},
        WildcardCase{".profile", "?profile", false}, WildcardCase{".profile", ".PROFILE", true}));

// A pathological pattern must finish quickly (the matcher never recurses).
TEST(MatchesWildcardLimits, LongStarPatternAgainstLongName) {
    const std::string name(20000, 'a');
    const std::string pattern = std::string(2000, '*') + "b";
    EXPECT_FALSE(matchesWildcard(name, pattern));
    EXPECT_TRUE(matchesWildcard(name + "b", pattern));
}

struct DeviceCase {
    std::string name;
    Device device;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceOf : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceOf, RecognisesTheNameInAnyCaseWithOrWithoutExtension) {
    EXPECT_EQ(deviceOf(GetParam().name), GetParam().device);
    EXPECT_EQ(isNulDevice(GetParam().name), GetParam().device == Device::Null);
}

INSTANTIATE_TEST_SUITE_P(
    Null, DeviceOf,
    ::testing::Values(DeviceCase{"nul", Device::Null}, DeviceCase{"Nul", Device::Null},
                      DeviceCase{"NUL", Device::Null}, DeviceCase{"nUl", Device::Null},
                      DeviceCase{"NUL:", Device::Null}, DeviceCase{"nul:", Device::Null},
                      DeviceCase{"sub/nul", Device::Null}, DeviceCase{"/x/NUL:", Device::Null},
                      DeviceCase{"nul.txt", Device::Null}, DeviceCase{"NUL.TAR.GZ", Device::Null},
                      DeviceCase{"nul.", Device::Null}, DeviceCase{"Nul.Txt:", Device::Null}));

INSTANTIATE_TEST_SUITE_P(
    Others, DeviceOf,
    ::testing::Values(DeviceCase{"CON", Device::Console}, DeviceCase{"con:", Device::Console},
                      DeviceCase{"Con.Log", Device::Console}, DeviceCase{"aux", Device::Other},
                      DeviceCase{"PRN.TXT", Device::Other}, DeviceCase{"Com1", Device::Other},
                      DeviceCase{"COM9:", Device::Other}, DeviceCase{"lpt1.dat", Device::Other},
                      DeviceCase{"a/LPT9", Device::Other}));

INSTANTIATE_TEST_SUITE_P(
    Files, DeviceOf,
    ::testing::Values(DeviceCase{"null", Device::None}, DeviceCase{"nu", Device::None},
                      DeviceCase{"NUL::", Device::None}, DeviceCase{"nul/", Device::None},
                      DeviceCase{"", Device::None}, DeviceCase{"anul", Device::None},
                      DeviceCase{".nul", Device::None}, DeviceCase{"nul/x", Device::None},
                      DeviceCase{"CONSOLE", Device::None}, DeviceCase{"COM0", Device::None},
                      DeviceCase{"COM10", Device::None}, DeviceCase{"LPT", Device::None},
                      DeviceCase{"COMA", Device::None}, DeviceCase{"xcon.txt", Device::None}));

struct WholeCase {
    std::string leaf;
    bool whole;
};

class NamesWholeDirectory : public ::testing::TestWithParam<WholeCase> {};

TEST_P(NamesWholeDirectory, OnlyForPatternsThatTakeEveryFile) {
    EXPECT_EQ(namesWholeDirectory(GetParam().leaf), GetParam().whole) << GetParam().leaf;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NamesWholeDirectory,
    ::testing::Values(WholeCase{"*.*", true}, WholeCase{"*", true}, WholeCase{".", true},
                      WholeCase{"**", true}, WholeCase{"**.*", true}, WholeCase{"*?", true},
                      WholeCase{"?*", true}, WholeCase{"*.**", true},
                      WholeCase{"????????.???", true}, WholeCase{"?", true}, WholeCase{"*.?", true},
                      WholeCase{"*.", false}, WholeCase{"*.idf", false},
                      WholeCase{"Vorskl.*", false}, WholeCase{"?a", false}, WholeCase{"..", false},
                      WholeCase{"*.*.*", false}, WholeCase{".txt", false},
                      // an empty name or an empty last part take every file too
                      WholeCase{".*", true}, WholeCase{".???", true}, WholeCase{"", true}));

// What DEL and DIR match for a last part.
TEST(PatternOf, EmptyNamesStandForEveryName) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "*"},        {".", "*"},         {".*", "*.*"},          {".???", "*.???"},
        {".txt", ".txt"}, {"*.Idf", "*.Idf"}, {"Vorskl.", "Vorskl."},
    };
    for (const auto& [leaf, pattern] : cases) EXPECT_EQ(patternOf(leaf), pattern) << leaf;
}

struct SplitCase {
    std::string name;
    std::string directory;
    std::string leaf;
};

class SplitName : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitName, SeparatesTheLastPart) {
    const NameParts parts = splitName(GetParam().name);
    EXPECT_EQ(parts.directory, GetParam().directory);
    EXPECT_EQ(parts.leaf, GetParam().leaf);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitName,
                         ::testing::Values(SplitCase{"Vorskl.Igm", "", "Vorskl.Igm"},
                                           SplitCase{"game/Vorskl.Igm", "game", "Vorskl.Igm"},
                                           SplitCase{"/Vorskl.Igm", "/", "Vorskl.Igm"},
                                           SplitCase{"a/b/*.idf", "a/b", "*.idf"},
                                           SplitCase{"game/", "game", ""}, SplitCase{"", "", ""}));

TEST(DosDeviceName, IsAnyNameDosKeepsForADeviceWithAnyExtension) {
    for (const char* name : {"CON", "nul.com", "Aux.Exe", "PRN.BAT", "lpt1.com", "LPT3", "com1.exe",
                             "COM4.COM", "clock$.exe", "CLOCK$"})
        EXPECT_TRUE(isDosDeviceName(name)) << name;
    for (const char* name :
         {"CONFIG.COM", "NULL.EXE", "LPT4.COM", "COM5.EXE", "CLOCK.COM", "XCON", "IGM.COM", ""})
        EXPECT_FALSE(isDosDeviceName(name)) << name;
}

TEST(DosCaseFolding, OnlyAsciiLettersChange) {
    EXPECT_EQ(upperCase("Vorskl1.Idf \xe9z{"), "VORSKL1.IDF \xe9Z{");
    EXPECT_TRUE(equalsIgnoreCase("VorHot.Ref", "VORHOT.REF"));
    EXPECT_FALSE(equalsIgnoreCase("VorHot.Ref", "VorHot.Re"));
    EXPECT_FALSE(equalsIgnoreCase("@", "`"));  // neighbours of the letter ranges
}

}  // namespace
}  // namespace vorsk::cmd
