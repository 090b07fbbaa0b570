#include "process/program_start.h"

#include <fcntl.h>

#include <utility>

#include "system/linux/linux_calls.h"

namespace vorsk {

namespace {
constexpr std::string_view kDescriptorDirectory = "/dev/fd/";
}  // namespace

ProgramStart planStart(const OpenedProgram& program, std::vector<std::string> arguments) {
    ProgramStart start;
    if (program.interpreter.valid()) {
        start.execute = program.interpreter.get();
        start.script = program.file.get();
        start.words = program.interpreterWords;
        start.words.push_back(std::string(kDescriptorDirectory) + std::to_string(start.script));
        if (!arguments.empty())
            start.words.insert(start.words.end(), arguments.begin() + 1, arguments.end());
    } else {
        start.execute = program.file.get();
        start.words = std::move(arguments);
    }
    for (std::string& word : start.words) start.argv.push_back(word.data());
    start.argv.push_back(nullptr);
    return start;
}

void startProgram(const ProgramStart& start, char* const* environment) {
    if (start.script >= 0 && fcntl(start.script, F_SETFD, 0) != 0) return;
    startFromDescriptor(start.execute, start.argv.data(), environment);
}

}  // namespace vorsk
