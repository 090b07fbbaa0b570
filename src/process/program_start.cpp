#include "process/program_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "base/message.h"
#include "system/linux/linux_calls.h"

namespace vorsk {

namespace {
constexpr std::string_view kDescriptorDirectory = "/dev/fd/";
constexpr std::string_view kNoDescriptorFolder =
    "a script is handed its checked file as {}, and without /proc there is none";
}  // namespace

ProgramStart planStart(const OpenedProgram& program, std::vector<std::string> arguments) {
    ProgramStart start;
    if (!program.interpreter.valid()) {
        start.execute = program.file.get();
        start.arguments = WordList(std::move(arguments));
        return start;
    }
    start.execute = program.interpreter.get();
    start.script = program.file.get();
    std::vector<std::string> words = program.interpreterWords;
    words.push_back(std::string(kDescriptorDirectory) + std::to_string(start.script));
    if (!arguments.empty()) words.insert(words.end(), arguments.begin() + 1, arguments.end());
    start.arguments = WordList(std::move(words));
    return start;
}

Result<> startable(const OpenedProgram& program) {
    if (!program.interpreter.valid()) return {};
    const std::string handed =
        std::string(kDescriptorDirectory) + std::to_string(program.file.get());
    if (access(handed.c_str(), F_OK) == 0) return {};
    return Problem{message(kNoDescriptorFolder, {handed})};
}

void startProgram(const ProgramStart& start, char* const* environment) {
    if (start.script >= 0 && fcntl(start.script, F_SETFD, 0) != 0) return;
    startFromDescriptor(start.execute, start.arguments.data(), environment);
}

}  // namespace vorsk
