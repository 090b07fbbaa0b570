#include "base/host_report.h"

#include <gtest/gtest.h>

#include <string>

namespace vorsk {
namespace {

using namespace std::string_literals;

// Keys come back byte for byte, whatever bytes they are: a line end or
// the other record's own text among them is no record of its own.
TEST(HostReport, TheKeysOfARecordComeBackAsTyped) {
    const std::string cases[] = {"abc", "a\rb\nc", "\x1b[A\x03\x7f"s, "cannot run here\n", ""};
    for (const std::string& keys : cases) {
        SCOPED_TRACE(keys);
        const HostReport report = parseHostReport(unreadKeysRecord(keys));
        EXPECT_EQ(report.unreadKeys, keys);
        EXPECT_FALSE(report.cannotRunHere);
    }
}

TEST(HostReport, RecordsFollowOneAnotherAndKeysJoinInOrder) {
    struct Case {
        const char* name;
        std::string bytes;
        bool cannotRunHere;
        std::string keys;
    };
    const Case cases[] = {
        {"nothing", "", false, ""},
        {"cannot run here alone", std::string(kCannotRunHere), true, ""},
        {"keys, then cannot run here", unreadKeysRecord("ab") + std::string(kCannotRunHere), true,
         "ab"},
        {"two tools' keys", unreadKeysRecord("ab") + unreadKeysRecord("cd"), false, "abcd"},
        // What is no whole record ends the report, and nothing of it counts.
        {"keys cut short", unreadKeysRecord("ab") + "unread keys 5\ncd", false, "ab"},
        {"no count", "unread keys \nab", false, ""},
        {"no line end", "unread keys 2", false, ""},
        {"something else first", "other\n" + std::string(kCannotRunHere), false, ""},
        {"cannot run here cut short", "cannot run", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostReport report = parseHostReport(c.bytes);
        EXPECT_EQ(report.cannotRunHere, c.cannotRunHere);
        EXPECT_EQ(report.unreadKeys, c.keys);
    }
}

// However many keys were typed ahead, their record leaves room in the
// pipe's report for the others: the keys typed first are kept.
TEST(HostReport, ARecordKeepsTheFirstKeysOfTooMany) {
    std::string typed;
    for (int i = 0; typed.size() < kHostReportLimit; ++i) typed += static_cast<char>('a' + i % 26);
    const std::string record = unreadKeysRecord(typed);
    EXPECT_LE(record.size() + kCannotRunHere.size(), kHostReportLimit);
    const std::string kept = parseHostReport(record).unreadKeys;
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, typed.substr(0, kept.size()));
}

}  // namespace
}  // namespace vorsk
