#include "system/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/unique_descriptor.h"

namespace vorsk {

namespace {
constexpr const char* kNullDevice = "/dev/null";
}  // namespace

void openMissingStandardStreams(MissingOutput outputs) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const bool writable = fd != STDIN_FILENO && outputs == MissingOutput::Discarded;
        // Not close-on-exec: the programs we start get it as theirs.
        UniqueDescriptor opened(open(kNullDevice, writable ? O_WRONLY : O_RDONLY));
        // The lowest free number, which is `fd` once those below it are open.
        if (opened.get() == fd)
            opened.release();
        else if (opened.valid())
            dup2(opened.get(), fd);
    }
}

}  // namespace vorsk
