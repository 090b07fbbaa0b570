#pragma once
// Failure codes, their messages, and the one type that carries every ending
// of the program up to main.
#include <cstdint>
#include <string_view>

namespace vorsk {

enum class FailureCode : int {
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    OutOfStringSpace = 14,
    DeviceTimeout = 24,
    DeviceFault = 25,
    OutOfPaper = 27,
    DeviceIoError = 57,
    InputPastEndOfFile = 62,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
};

// Failures that end the program without a location or a prompt for a key.
enum class FatalFailure { RequiresDos210, MemoryArenaError, FarHeapCorrupt };

// The step that raised a failure; shown as the offset of the report's
// location, so each step needs its own number.
enum class FailureSite : std::uint16_t {
    SetColor = 1,
    Locate = 2,
    CharFromCode = 3,
    CommandTooLong = 4,
    CommandStart = 5,
    InputPastEnd = 6,
    StringSpace = 7,
    ReadInput = 8,
};

enum class EndingKind { Normal, Quiet, FailureReport, Fatal, Break };

struct ProgramEnd {
    EndingKind kind = EndingKind::Normal;
    FailureCode code = FailureCode::IllegalFunctionCall;
    FailureSite site = FailureSite::SetColor;
    FatalFailure fatal = FatalFailure::RequiresDos210;
};

std::string_view failureMessage(FailureCode code);
std::string_view fatalMessage(FatalFailure fatal);

[[noreturn]] void raiseFailure(FailureCode code, FailureSite site);
[[noreturn]] void raiseFatal(FatalFailure fatal);
[[noreturn]] void endNormally();
[[noreturn]] void endQuietly();
[[noreturn]] void endOnBreak();

}  // namespace vorsk
