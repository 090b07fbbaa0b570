#include "platform/posix/terminal_capabilities.h"

#include <langinfo.h>

#include <cstdlib>
#include <string>

#include "base/cp437.h"

// Last: terminfo's header defines macros with common names.
#include <term.h>

namespace vorsk {

namespace {
constexpr std::string_view kLinuxConsolePrefix = "linux";
constexpr std::string_view kTrueColourNames[] = {"truecolor", "24bit"};
constexpr int kSixteen = 16;
constexpr int kEight = 8;

// terminfo's "colors" of the terminal named by TERM; -1 when unknown.
int terminfoColours(const char* term, int fd) {
    if (!term || !*term) return -1;
    int status = 0;
    if (setupterm(term, fd, &status) != 0) return -1;  // 0 is success
    char name[] = "colors";
    const int colours = tigetnum(name);
    del_curterm(cur_term);
    return colours;
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}
}  // namespace

TerminalCapabilities capabilitiesFrom(std::string_view term, std::string_view colourTerm,
                                      std::string_view codeset, int coloursOfTerminfo) {
    TerminalCapabilities caps;
    caps.colours = coloursOfTerminfo >= kSixteen ? kSixteen : kEight;
    for (std::string_view name : kTrueColourNames)
        if (colourTerm == name) caps.colours = kTrueColour;
    caps.utf8 = isUtf8Codeset(codeset);
    caps.linuxConsole = term.substr(0, kLinuxConsolePrefix.size()) == kLinuxConsolePrefix;
    return caps;
}

TerminalCapabilities capabilitiesFromTerminfo(int fd) {
    const std::string term(environment("TERM"));
    return capabilitiesFrom(term, environment("COLORTERM"), nl_langinfo(CODESET),
                            terminfoColours(term.c_str(), fd < 0 ? 1 : fd));
}

}  // namespace vorsk
