// Arbitrary accepted lines read as one answer. The checks rebuild the line
// from the answer instead of reading it a second way: whatever is handed
// back must be a piece of the line framed only by spaces (and, when the line
// starts with a double quote, by the quotes), and a line is refused only
// for a comma outside quotes or text after the closing quote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/answer_reader.h"

namespace {

using vorsk::readAnswer;

void check(bool holds) {
    if (!holds) std::abort();
}

bool onlySpaces(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The answer must point into the line itself: the caller stores it from there.
std::size_t offsetIn(std::string_view line, std::string_view answer) {
    if (answer.empty()) return 0;
    const auto start = reinterpret_cast<std::uintptr_t>(line.data());
    const auto at = reinterpret_cast<std::uintptr_t>(answer.data());
    check(at >= start && at + answer.size() <= start + line.size());
    return at - start;
}

void checkUnquoted(std::string_view line, std::size_t first,
                   const std::optional<std::string_view>& answer) {
    const bool comma = line.find(',') != std::string_view::npos;
    check(answer.has_value() == !comma);
    if (!answer) return;
    check(!answer->empty() && answer->front() != ' ' && answer->back() != ' ');
    check(offsetIn(line, *answer) == first);
    check(onlySpaces(line.substr(first + answer->size())));
}

void checkQuoted(std::string_view line, std::size_t first,
                 const std::optional<std::string_view>& answer) {
    const std::string_view inside = line.substr(first + 1);
    const std::size_t close = inside.find('"');
    const bool trailingText =
        close != std::string_view::npos && !onlySpaces(inside.substr(close + 1));
    check(answer.has_value() == !trailingText);
    if (!answer) return;
    check(answer->find('"') == std::string_view::npos);
    if (!answer->empty()) check(offsetIn(line, *answer) == first + 1);
    // Without a closing quote the answer keeps everything, trailing spaces too.
    check(answer->size() == (close == std::string_view::npos ? inside.size() : close));
}

void checkLine(std::string_view line) {
    const std::optional<std::string_view> answer = readAnswer(line);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        check(answer.has_value() && answer->empty());
        return;
    }
    if (line[first] == '"') {
        checkQuoted(line, first, answer);
    } else {
        checkUnquoted(line, first, answer);
    }
}

// Any text without a double quote survives being quoted and padded.
void checkQuotingRoundTrip(std::string_view text) {
    if (text.find('"') != std::string_view::npos) return;
    const std::string line = "  \"" + std::string(text) + "\"   ";
    const std::optional<std::string_view> answer = readAnswer(line);
    check(answer.has_value() && *answer == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkLine(input);
    checkQuotingRoundTrip(input);
    return 0;
}
