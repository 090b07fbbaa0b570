#include "program/unattended_start.h"

#include <cstdio>
#include <string>

#include "core/platform.h"
#include "program/program_arguments.h"

namespace vorsk {

namespace {
int startUnattended(const UnattendedRequest& request, const UnattendedCommand& run) {
    // Flushed line by line, so that our lines and the commands' output come
    // in the order they happened.
    const auto say = [](std::string_view line) {
        const std::string text = std::string(line) + "\n";
        // NOLINTNEXTLINE(cert-err33-c): a failing standard output has nowhere to be told
        std::fputs(text.c_str(), stdout);
        // NOLINTNEXTLINE(cert-err33-c): as above
        std::fflush(stdout);
    };
    return runUnattended(request, run, say, processEnvironment(), runningExecutableDirectory());
}
}  // namespace

std::optional<int> runWithoutTheScreen(std::span<const std::string_view> arguments,
                                       const UnattendedCommand& run) {
    const ArgumentAnswer answer = answerArguments(arguments);
    if (answer.unattended) return startUnattended(*answer.unattended, run);
    if (!answer.runProgram) return answerOnStandardStreams(answer);
    return std::nullopt;
}

}  // namespace vorsk
