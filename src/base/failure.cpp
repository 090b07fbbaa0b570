#include "base/failure.h"

namespace vorsk {

namespace {
struct MessageEntry {
    FailureCode code;
    std::string_view text;
};
constexpr MessageEntry kMessages[] = {
    {FailureCode::IllegalFunctionCall, "Illegal function call"},
    {FailureCode::OutOfMemory, "Out of memory"},
    {FailureCode::OutOfStringSpace, "Out of string space"},
    {FailureCode::DeviceTimeout, "Device timeout"},
    {FailureCode::DeviceFault, "Device fault"},
    {FailureCode::OutOfPaper, "Out of paper"},
    {FailureCode::DeviceIoError, "Device I/O error"},
    {FailureCode::InputPastEndOfFile, "Input past end of file"},
    {FailureCode::DeviceUnavailable, "Device unavailable"},
    {FailureCode::PermissionDenied, "Permission denied"},
    {FailureCode::DiskNotReady, "Disk not ready"},
    {FailureCode::DiskMediaError, "Disk-media error"},
};
}  // namespace

std::string_view failureMessage(FailureCode code) {
    for (const auto& entry : kMessages)
        if (entry.code == code) return entry.text;
    return "Unprintable error";
}

std::string_view fatalMessage(FatalFailure fatal) {
    switch (fatal) {
        case FatalFailure::RequiresDos210: return "Requires DOS 2.10 or later";
        case FatalFailure::MemoryArenaError: return "DOS memory-arena error";
        case FatalFailure::FarHeapCorrupt: return "Far heap corrupt";
    }
    return "";
}

void raiseFailure(FailureCode code, FailureSite site) {
    throw ProgramEnd{EndingKind::FailureReport, code, site, {}};
}
void raiseFatal(FatalFailure fatal) { throw ProgramEnd{EndingKind::Fatal, {}, {}, fatal}; }
void endNormally() { throw ProgramEnd{EndingKind::Normal, {}, {}, {}}; }
void endQuietly() { throw ProgramEnd{EndingKind::Quiet, {}, {}, {}}; }
void endOnBreak() { throw ProgramEnd{EndingKind::Break, {}, {}, {}}; }

}  // namespace vorsk
