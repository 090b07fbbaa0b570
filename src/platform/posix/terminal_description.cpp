#include "platform/posix/terminal_description.h"

#include <langinfo.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace vorsk {

namespace {
constexpr std::string_view kMultiplexerVariables[] = {"TMUX", "STY"};

std::string_view environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string_view(value) : std::string_view();
}

std::string_view string(const TerminfoEntry& terminfo, const char* name) {
    const char* value = terminfo.string(name);
    return value ? std::string_view(value) : std::string_view();
}

bool insideMultiplexer() {
    for (std::string_view name : kMultiplexerVariables)
        if (!environment(name).empty()) return true;
    return false;
}
}  // namespace

TerminalCapabilities capabilitiesFromTerminfo(const TerminfoEntry& terminfo) {
    const std::string term(environment("TERM"));
    TerminalDescription description;
    description.term = term;
    description.colourTerm = environment("COLORTERM");
    description.forcedColours = environment(kColoursVariable);
    description.codeset = nl_langinfo(CODESET);
    description.terminfoColours = terminfo.colours;
    description.terminfoTrueColour = terminfo.trueColour;
    description.keypadOn = string(terminfo, "smkx");
    description.keypadOff = string(terminfo, "rmkx");
    description.cursorStyleReset = string(terminfo, "Se");
    description.insideMultiplexer = insideMultiplexer();
    return capabilitiesFrom(description);
}

}  // namespace vorsk
