#include "core/command_tail.h"

#include "base/failure.h"

namespace vorsk {

namespace {
constexpr std::string_view kRunOnce = "/C ";
constexpr char kCarriageReturn = '\r';
}  // namespace

CommandTail buildCommandTail(std::string_view command) {
    if (command.empty()) return CommandTail{'\0', kCarriageReturn};
    if (command.size() > kLongestCommand)
        raiseFailure(FailureCode::IllegalFunctionCall, FailureSite::CommandTooLong);
    CommandTail tail;
    tail.push_back(static_cast<char>(kRunOnce.size() + command.size()));
    tail.append(kRunOnce);
    tail.append(command);
    tail.push_back(kCarriageReturn);
    return tail;
}

}  // namespace vorsk
