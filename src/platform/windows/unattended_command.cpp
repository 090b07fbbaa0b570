#include "platform/windows/unattended_command.h"

#include <windows.h>

#include "platform/windows/dos_program_refusal.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/text_conversion.h"
#include "platform/windows/windows_command_executor.h"

namespace vorsk {

namespace {
constexpr std::string_view kNotStarted = ": cannot be started (error ";

}  // namespace

UnattendedOutcome runOnOwnStreams(const std::string& path, const std::vector<std::string>& args) {
    if (const auto refusal = args.size() > 2 ? dosProgramRefusal(path, args[2]) : std::nullopt)
        return {1, *refusal, true};
    const std::wstring program = wideFromUtf8(path);
    std::wstring line = wideFromUtf8(commandLineFor(path, args));
    const ChildStreams streams =
        childStreams(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
    STARTUPINFOW startup = streams.startup();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return {std::nullopt,
                path + std::string(kNotStarted) + std::to_string(GetLastError()) + ")"};
    const OwnedHandle thread(process.hThread);
    const OwnedHandle child(process.hProcess);
    WaitForSingleObject(child.get(), INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.get(), &status);
    return {static_cast<int>(status), {}};
}

}  // namespace vorsk
