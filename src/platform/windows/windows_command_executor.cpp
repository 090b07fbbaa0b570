#include "platform/windows/windows_command_executor.h"

#include <windows.h>

#include "core/console.h"
#include "platform/windows/dos_program_refusal.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/text_conversion.h"
#include "platform/windows/windows_console.h"

namespace vorsk {

namespace {
constexpr std::string_view kEndedByBreak = "Ctrl+C three times: the command was ended.";

StartResult startResultFor(DWORD error) {
    return (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
               ? StartResult::OutOfMemory
               : StartResult::Failed;
}

// A copy of `handle` that the program inherits; null when there is none.
HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}
}  // namespace

OwnedHandle commandJob() {
    OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.valid() && !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                                                &limits, sizeof limits))
        job.reset();
    return job;
}

JobRun runInJob(const std::string& path, const std::vector<std::string>& args, STARTUPINFOW startup,
                HANDLE job) {
    const std::wstring program = wideFromUtf8(path);
    std::wstring line = wideFromUtf8(commandLineFor(path, args));
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job, so that nothing it starts escapes.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process))
        return {.started = false, .error = GetLastError()};
    const OwnedHandle thread(process.hThread);
    const OwnedHandle child(process.hProcess);
    if (job != nullptr) AssignProcessToJobObject(job, child.get());
    ResumeThread(thread.get());
    WaitForSingleObject(child.get(), INFINITE);
    // What it left behind ends with it.
    if (job != nullptr) TerminateJobObject(job, 1);
    JobRun run{.started = true};
    GetExitCodeProcess(child.get(), &run.status);
    return run;
}

ChildStreams childStreams(HANDLE input, HANDLE output) {
    return {OwnedHandle(inheritable(input)), OwnedHandle(inheritable(output)),
            OwnedHandle(inheritable(output))};
}

STARTUPINFOW ChildStreams::startup() const {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = errors.get();
    return startup;
}

std::string commandLineFor(const std::string& path, const std::vector<std::string>& args) {
    std::string line = "\"" + path + "\"";
    for (std::size_t i = 1; i < args.size(); ++i) {
        line += ' ';
        line += args[i];
    }
    return line;
}

StartResult WindowsCommandExecutor::execute(const std::string& path,
                                            const std::vector<std::string>& args, Console& console,
                                            TypedAhead) {
    if (path.empty()) return StartResult::Failed;
    // cmd.exe would only refuse it; the operation must not go on as if it ran.
    if (const auto refusal = args.size() > 2 ? dosProgramRefusal(path, args[2]) : std::nullopt) {
        console.printText(*refusal, LineEnd::NewLine);
        return StartResult::CannotRunHere;
    }
    const ChildStreams streams = childStreams(port_.commandInput(), port_.commandOutput());
    const OwnedHandle job = commandJob();
    port_.handOver(job.get());
    const JobRun run = runInJob(path, args, streams.startup(), job.get());
    port_.resume(console.screenForUpdate());
    if (port_.commandEndedByBreak()) console.printText(kEndedByBreak, LineEnd::NewLine);
    return run.started ? StartResult::Started : startResultFor(run.error);
}

}  // namespace vorsk
