#include "interpreter/dos/emulator_start_library.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "interpreter/dos/helper_files.h"
#include "system/file_bytes.h"

namespace vorsk::cmd {
namespace {

// Above the standard streams, which the emulator's start takes over.
constexpr int kFirstFreeDescriptor = 3;

// Read rather than mapped (a file cut short while mapped would end us with
// a bus error), at once: a few megabytes, from the page cache after the
// first start.
bool fitsProgram(bool (*fits)(std::string_view program), int file) {
    struct stat info {};
    if (::fstat(file, &info) != 0 || info.st_size <= 0) return false;
    return fits(readBytesAt(file, 0, static_cast<std::size_t>(info.st_size)));
}

}  // namespace

UniqueDescriptor openEmulatorLibrary(std::string_view library,
                                     bool (*fits)(std::string_view program),
                                     const ExternalProgram& emulator, const Session& session) {
    // A script's bytes are no emulator's: what it starts is unknown.
    if (library.empty() || emulator.opened.interpreter.valid() ||
        !fitsProgram(fits, emulator.opened.file.get()))
        return {};
    // Missing or refused, the emulator does without it.
    const TrustCheck opened = openHelperFile(library, session.runner);
    if (!opened) return {};
    // Without close-on-exec: the emulator inherits it.
    return UniqueDescriptor(::fcntl(opened->file.get(), F_DUPFD, kFirstFreeDescriptor));
}

}  // namespace vorsk::cmd
