#include "program/unattended_start.h"

#include <cstdio>
#include <string>

#include "core/platform.h"

namespace vorsk {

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

}  // namespace vorsk
