#include "interpreter/confirmation.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "base/trimmed.h"
#include "interpreter/dos_names.h"
#include "interpreter/line_reading.h"
#include "interpreter/output.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kWarning = "All files in directory will be deleted!";
constexpr std::string_view kQuestion = "Are you sure (Y/N)?";
// Enough for any answer; the rest of a longer line is read and dropped.
constexpr std::size_t kLongestAnswer = 16;
constexpr std::string_view kBlanks = " \t\r";

}  // namespace

bool confirmWholeDirectory(const Streams& streams) {
    if (!writeLine(streams.err, kWarning)) return false;
    const bool typed = ::isatty(streams.in) == 1;
    for (;;) {
        if (!writeText(streams.err, kQuestion)) return false;
        const std::optional<InputLine> answer = readLine(streams.in, kLongestAnswer);
        if (!typed || !answer) writeLine(streams.err, answer ? answer->text : "");
        if (!answer) return false;
        const std::string_view word = trimmed(answer->text, kBlanks);
        if (equalsIgnoreCase(word, "Y") || equalsIgnoreCase(word, "YES")) return true;
        if (equalsIgnoreCase(word, "N") || equalsIgnoreCase(word, "NO")) return false;
    }
}

}  // namespace vorsk::cmd
