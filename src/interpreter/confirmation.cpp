#include "interpreter/confirmation.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "interpreter/dos_names.h"
#include "interpreter/output.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kWarning = "All files in directory will be deleted!";
constexpr std::string_view kQuestion = "Are you sure (Y/N)?";
// Enough for any answer; the rest of a longer line is read and dropped.
constexpr std::size_t kLongestAnswer = 16;

// Byte by byte, so that nothing after the answer is taken from the input.
std::optional<std::string> readAnswer(int fd) {
    std::string answer;
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return any ? std::optional(answer) : std::nullopt;
        any = true;
        if (c == '\n') return answer;
        if (answer.size() < kLongestAnswer) answer.push_back(c);
    }
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool confirmWholeDirectory(const Streams& streams) {
    if (!writeLine(streams.err, kWarning)) return false;
    const bool typed = ::isatty(streams.in) == 1;
    for (;;) {
        if (!writeText(streams.err, kQuestion)) return false;
        const std::optional<std::string> answer = readAnswer(streams.in);
        if (!typed || !answer) writeLine(streams.err, answer.value_or(""));
        if (!answer) return false;
        const std::string_view word = trimmed(*answer);
        if (equalsIgnoreCase(word, "Y") || equalsIgnoreCase(word, "YES")) return true;
        if (equalsIgnoreCase(word, "N") || equalsIgnoreCase(word, "NO")) return false;
    }
}

}  // namespace vorsk::cmd
