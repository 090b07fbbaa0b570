/*
 * Checks how parseCommandLine takes a typed line apart, without running anything or touching a
 * file. Each table row gives a line and the complete expected result, and a single test compares
 * the two field by field. A faulty line is still split as far as it goes, so the rows for faults
 * spell out their words and redirections next to the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/command_line.h"

namespace vorsk::cmd {
namespace {

using Kind = RedirectionKind;

struct ParseCase {
    std::string line;
    // False for a blank line and for one that holds only redirections; it tells a line without a
    // command from the other fields being empty.
    bool hasCommand;
    std::string command;
    // The words after the command, with their quotes removed.
    std::vector<std::string> arguments;
    // The text after the command as typed, with quotes and inner spacing kept but redirections cut
    // out and blanks at both ends trimmed.
    std::string tail;
    std::vector<Redirection> redirections;
    // Defaults to None, so only the rows for faults have to name an error.
    LineError error = LineError::None;
};

// The quotes make empty and blank lines visible in a failure message.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, SplitsWordsAndRedirections) {
    const ParseCase& c = GetParam();
    const CommandLine parsed = parseCommandLine(c.line);
    EXPECT_EQ(parsed.hasCommand, c.hasCommand);
    EXPECT_EQ(parsed.command, c.command);
    EXPECT_EQ(parsed.arguments, c.arguments);
    EXPECT_EQ(parsed.tail, c.tail);
    // Compared in order, so redirections must be kept as they were typed from left to right.
    EXPECT_EQ(parsed.redirections, c.redirections);
    EXPECT_EQ(parsed.error, c.error);
}

// The lines the utility hands over, in every spelling of NUL it uses.
INSTANTIATE_TEST_SUITE_P(
    UtilityLines, ParseCommandLine,
    ::testing::Values(
        ParseCase{"Igm Vorskl >nul", true, "Igm", {"Vorskl"}, "Vorskl", {{Kind::Output, "nul"}}},
        ParseCase{"Del Vorskl.Igm >nul",
                  true,
                  "Del",
                  {"Vorskl.Igm"},
                  "Vorskl.Igm",
                  {{Kind::Output, "nul"}}},
        ParseCase{"Del VorHot.Ref >Nul",
                  true,
                  "Del",
                  {"VorHot.Ref"},
                  "VorHot.Ref",
                  {{Kind::Output, "Nul"}}},
        ParseCase{"DEL VORSKL1.IDF >NUL",
                  true,
                  "DEL",
                  {"VORSKL1.IDF"},
                  "VORSKL1.IDF",
                  {{Kind::Output, "NUL"}}},
        ParseCase{"INDEXALL", true, "INDEXALL", {}, "", {}}));

// A redirection may stand anywhere, even before the command. Cutting ">nul" out of "Del x >nul y"
// leaves the space on each side of it, hence the two spaces in the tail "x  y". A digit before the
// sign is no stream number: "2>nul" gives the argument "2" and an ordinary output redirection. An
// empty pair of quotes is a target with an empty name, which is not an error at this stage.
INSTANTIATE_TEST_SUITE_P(
    Redirections, ParseCommandLine,
    ::testing::Values(
        ParseCase{"echo hi>out.txt", true, "echo", {"hi"}, "hi", {{Kind::Output, "out.txt"}}},
        ParseCase{"echo hi > out.txt", true, "echo", {"hi"}, "hi", {{Kind::Output, "out.txt"}}},
        ParseCase{"echo hi >>log", true, "echo", {"hi"}, "hi", {{Kind::Append, "log"}}},
        ParseCase{"echo hi >> log", true, "echo", {"hi"}, "hi", {{Kind::Append, "log"}}},
        ParseCase{"sort <in.txt >out",
                  true,
                  "sort",
                  {},
                  "",
                  {{Kind::Input, "in.txt"}, {Kind::Output, "out"}}},
        ParseCase{"sort < in.txt", true, "sort", {}, "", {{Kind::Input, "in.txt"}}},
        ParseCase{">nul Del x", true, "Del", {"x"}, "x", {{Kind::Output, "nul"}}},
        ParseCase{"Del x >nul y", true, "Del", {"x", "y"}, "x  y", {{Kind::Output, "nul"}}},
        ParseCase{"echo >\"my file\"", true, "echo", {}, "", {{Kind::Output, "my file"}}},
        ParseCase{"echo >\"\"", true, "echo", {}, "", {{Kind::Output, ""}}},
        ParseCase{"echo hi 2>nul", true, "echo", {"hi", "2"}, "hi 2", {{Kind::Output, "nul"}}},
        ParseCase{">x", false, "", {}, "", {{Kind::Output, "x"}}}));

// Quotes may open in the middle of a word and join its parts, so a"b c"d is the one word "ab cd".
// Inside them redirection and pipe signs are plain text, and an unclosed quote runs to the end of
// the line. A line feed ends the line, so the "Del x" after it is dropped and not run.
INSTANTIATE_TEST_SUITE_P(
    WordsAndQuotes, ParseCommandLine,
    ::testing::Values(
        ParseCase{"Igm \"two words\" three",
                  true,
                  "Igm",
                  {"two words", "three"},
                  "\"two words\" three",
                  {}},
        ParseCase{"echo \"a > b\"", true, "echo", {"a > b"}, "\"a > b\"", {}},
        ParseCase{"echo \"a|b\"", true, "echo", {"a|b"}, "\"a|b\"", {}},
        ParseCase{"\"Igm\" Vorskl", true, "Igm", {"Vorskl"}, "Vorskl", {}},
        ParseCase{"a\"b c\"d", true, "ab cd", {}, "", {}},
        ParseCase{"echo \"abc >x", true, "echo", {"abc >x"}, "\"abc >x", {}},
        ParseCase{"Del\tx  \t y ", true, "Del", {"x", "y"}, "x  \t y", {}},
        ParseCase{"Igm $HOME `id` *", true, "Igm", {"$HOME", "`id`", "*"}, "$HOME `id` *", {}},
        ParseCase{"", false, "", {}, "", {}}, ParseCase{" \t ", false, "", {}, "", {}},
        ParseCase{"echo a\r\n", true, "echo", {"a"}, "a", {}},
        ParseCase{"echo a\nDel x", true, "echo", {"a"}, "a", {}}));

// A missing target is recorded with an empty name, just as for an empty pair of quotes; only the
// error tells them apart. In ">>>x" the first two signs form an append without a target, and the
// third starts an output to x. A pipe sign separates words but stays in the tail. The lengths 7
// and 3 keep the zero byte and what follows it in the strings.
INSTANTIATE_TEST_SUITE_P(
    Faults, ParseCommandLine,
    ::testing::Values(
        ParseCase{">", false, "", {}, "", {{Kind::Output, ""}}, LineError::MissingTarget},
        ParseCase{"echo >", true, "echo", {}, "", {{Kind::Output, ""}}, LineError::MissingTarget},
        ParseCase{"echo < ", true, "echo", {}, "", {{Kind::Input, ""}}, LineError::MissingTarget},
        ParseCase{"echo > >x",
                  true,
                  "echo",
                  {},
                  "",
                  {{Kind::Output, ""}, {Kind::Output, "x"}},
                  LineError::MissingTarget},
        ParseCase{">>>x",
                  false,
                  "",
                  {},
                  "",
                  {{Kind::Append, ""}, {Kind::Output, "x"}},
                  LineError::MissingTarget},
        ParseCase{"echo a|b", true, "echo", {"a", "b"}, "a|b", {}, LineError::Pipe},
        ParseCase{std::string("Del a\0b", 7),
                  true,
                  "Del",
                  {std::string("a\0b", 3)},
                  std::string("a\0b", 3),
                  {},
                  LineError::NulByte}));

}  // namespace
}  // namespace vorsk::cmd
