#pragma once
// The line to the emulator's own keyboard: the library preloaded into it
// (opened as emulator_start_library.h says) and a pipe whose read end it
// inherits. Without the library, keys go into the BIOS buffer through the
// screen helper instead.
#include <string>

#include "system/unique_descriptor.h"

namespace vorsk::cmd {

// The variable that tells the library which descriptor to read.
inline constexpr std::string_view kKeyFeedVariable = "VORSK_KEY_FEED";

struct KeyFeed {
    UniqueDescriptor library;  // inherited by the emulator
    UniqueDescriptor reading;  // inherited by the emulator
    UniqueDescriptor writing;  // ours, close-on-exec and non-blocking
    bool valid() const { return library.valid() && reading.valid() && writing.valid(); }
    // As the emulator's environment names them; empty when there is no feed.
    std::string libraryPath() const;
    std::string readingNumber() const;
};

// The feed through `library`, or one that is not valid when there is no
// library or no pipe could be made.
KeyFeed openKeyFeed(UniqueDescriptor library);

}  // namespace vorsk::cmd
