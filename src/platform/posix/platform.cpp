#include "core/platform.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include "base/cp437.h"
#include "process/program_trust.h"
#include "system/linux/linux_calls.h"

// POSIX leaves this declaration to the program; glibc has it only with _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk {

const char* const* processEnvironment() { return environ; }

std::string runningExecutableDirectory() {
    const std::string path = ownExecutablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Opened once, checked on that descriptor and entered by it: what the
// operator named is what every later command works in, whatever happens to
// the name meanwhile.
bool changeDirectory(const std::string& path, std::string* refusal) {
    const Result<UniqueDescriptor> folder = openTrustedFolder(path, currentOperator());
    if (refusal != nullptr) *refusal = folder.problem();
    return folder && fchdir(folder->get()) == 0;
}

// Asked without leaving the locale in force changed.
bool localeIsUtf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;  // not installed: the C locale stays
    const bool utf8 = isUtf8Codeset(nl_langinfo(CODESET));
    // NOLINTNEXTLINE(cert-err33-c): a name setlocale gave back is always taken again
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

}  // namespace vorsk
