#include "platform/windows/unattended_command.h"

#include <windows.h>

#include "platform/windows/dos_program_refusal.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/windows_command_executor.h"

namespace vorsk {

namespace {
constexpr std::string_view kNotStarted = ": cannot be started (error ";

}  // namespace

UnattendedOutcome runOnOwnStreams(const std::string& path, const std::vector<std::string>& args) {
    if (const auto refusal = args.size() > 2 ? dosProgramRefusal(path, args[2]) : std::nullopt)
        return {1, *refusal, true};
    const ChildStreams streams =
        childStreams(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
    // As on the screen: what the command starts ends with it, and with us.
    const OwnedHandle job = commandJob();
    const JobRun run = runInJob(path, args, streams.startup(), job.get());
    if (!run.started)
        return {std::nullopt, path + std::string(kNotStarted) + std::to_string(run.error) + ")"};
    return {static_cast<int>(run.status), {}};
}

}  // namespace vorsk
