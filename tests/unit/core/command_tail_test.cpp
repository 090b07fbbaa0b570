/*
 * Checks the bytes that hand a command to the interpreter, which are a count, the run-once switch,
 * the text and a carriage return, and the refusal of a text that does not fit.
 */
#include "core/command_tail.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_executor.h"

namespace vorsk {
namespace {

TEST(CommandTail, CountRunOnceSwitchTextAndCarriageReturn) {
    struct Case {
        std::string command;
        std::string expected;
    };
    const std::string longest(kLongestCommand, 'x');
    // The count covers the switch and its space but not the carriage return: 21 characters give
    // 24, which is 0x18. The longest command gives 127, so it is 124 characters long.
    const Case cases[] = {
        {"", std::string{'\0', '\r'}},
        {"D", std::string{'\4'} + "/C D\r"},
        // Handed over as it stands: spaces, case and redirections kept.
        {" Del Vorskl.Igm >nul ", std::string{'\x18'} + "/C  Del Vorskl.Igm >nul \r"},
        {longest, std::string{'\x7f'} + "/C " + longest + "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.command.size()));
        EXPECT_EQ(buildCommandTail(c.command), c.expected);
    }
}

TEST(CommandTail, CommandLongerThanTheTailHoldsIsAnIllegalFunctionCall) {
    const ProgramEnd end =
        testing::endingOf([] { buildCommandTail(std::string(kLongestCommand + 1, 'x')); });
    EXPECT_EQ(end.kind, EndingKind::FailureReport);
    EXPECT_EQ(end.code, FailureCode::IllegalFunctionCall);
    EXPECT_EQ(end.site, FailureSite::CommandTooLong);
}

}  // namespace
}  // namespace vorsk
