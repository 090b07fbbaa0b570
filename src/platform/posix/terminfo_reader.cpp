#include "platform/posix/terminfo_reader.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/posix/terminfo_places.h"
#include "terminal/terminfo_keys.h"

// Last: terminfo's header defines macros with common names.
#include <term.h>

namespace vorsk {

namespace {
// Besides the key strings: keypad-transmit mode on and off, and the
// extended capability that gives the terminal's cursor style back.
constexpr const char* kScreenStrings[] = {"smkx", "rmkx", "Se"};

std::optional<std::string> terminfoString(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's own mark of a name that is no string
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
    return std::string(value);
}

void takeString(TerminfoEntry& entry, const std::string& name) {
    if (std::optional<std::string> value = terminfoString(name.c_str()))
        entry.strings.emplace(name, std::move(*value));
}

constexpr const char* kTerminfoVariable = "TERMINFO";
constexpr const char* kHomeVariable = "HOME";
constexpr const char* kTerminfoDirsVariable = "TERMINFO_DIRS";

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

void setSearch(const TerminfoSearch& search) {
    setVariable(kTerminfoVariable, search.terminfo);
    setVariable(kHomeVariable, search.home);
    setVariable(kTerminfoDirsVariable, search.terminfoDirs);
}

// terminfo reads its places from the environment when it looks the entry
// up: only for that moment does it see the trusted ones alone.
bool setUpTrusted(const char* term, int fd, std::vector<std::string>& skipped) {
    const TerminfoSearch asSet{
        variable(kTerminfoVariable), variable(kHomeVariable), variable(kTerminfoDirsVariable), {}};
    TerminfoSearch trusted = trustedTerminfoSearch(term, asSet, currentOperator());
    skipped = std::move(trusted.skipped);
    setSearch(trusted);
    int status = 0;
    const bool found = setupterm(term, fd, &status) == 0;  // 0 is success
    setSearch(asSet);
    return found;
}

// RGB may be a flag, a number or a string; Tc is a flag.
bool terminfoTrueColour() {
    char rgb[] = "RGB";
    char tc[] = "Tc";
    return tigetflag(rgb) > 0 || tigetflag(tc) > 0 || tigetnum(rgb) > 0 ||
           !terminfoString(rgb).value_or("").empty();
}
}  // namespace

const char* TerminfoEntry::string(const char* name) const {
    const auto found = strings.find(std::string_view(name));
    return found == strings.end() ? nullptr : found->second.c_str();
}

TerminfoEntry readTerminfo(int fd) {
    TerminfoEntry entry;
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return entry;
    if (!setUpTrusted(term, fd < 0 ? STDOUT_FILENO : fd, entry.skipped)) return entry;
    char colours[] = "colors";
    entry.colours = tigetnum(colours);
    entry.trueColour = terminfoTrueColour();
    for (const char* name : kScreenStrings) takeString(entry, name);
    for (const std::string& name : keyCapabilityNames()) takeString(entry, name);
    del_curterm(cur_term);
    return entry;
}

}  // namespace vorsk
