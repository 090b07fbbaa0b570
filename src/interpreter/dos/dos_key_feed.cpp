#include "interpreter/dos/dos_key_feed.h"

#include <array>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "system/linux/linux_calls.h"

namespace vorsk::cmd {
namespace {

// Above the standard streams the emulator's start takes over, and open
// across it.
constexpr int kFirstFreeDescriptor = 3;

UniqueDescriptor inherited(int descriptor) {
    return UniqueDescriptor(::fcntl(descriptor, F_DUPFD, kFirstFreeDescriptor));
}

}  // namespace

std::string KeyFeed::libraryPath() const { return valid() ? descriptorPath(library.get()) : ""; }

std::string KeyFeed::readingNumber() const { return valid() ? std::to_string(reading.get()) : ""; }

KeyFeed openKeyFeed(UniqueDescriptor library) {
    KeyFeed feed;
    std::array<int, 2> ends{};
    if (!library.valid() || ::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return feed;
    const UniqueDescriptor readEnd(ends[0]);
    feed.writing = UniqueDescriptor(ends[1]);
    feed.reading = inherited(readEnd.get());
    feed.library = std::move(library);
    return feed;
}

}  // namespace vorsk::cmd
