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

#include "core/answer_reader.h"

namespace {

using vorsk::readAnswer;

void check(bool holds) {
    if (!holds) std::abort();
}

bool onlySpaces(vorsk::TypedTextView text) {
    return text.find_first_not_of(U' ') == vorsk::TypedTextView::npos;
}

// The answer must point into the line itself: the caller stores it from there.
std::size_t offsetIn(vorsk::TypedTextView line, vorsk::TypedTextView answer) {
    if (answer.empty()) return 0;
    const auto start = reinterpret_cast<std::uintptr_t>(line.data());
    const auto at = reinterpret_cast<std::uintptr_t>(answer.data());
    const std::size_t width = sizeof(char32_t);
    check(at >= start && at + answer.size() * width <= start + line.size() * width);
    return (at - start) / width;
}

void checkUnquoted(vorsk::TypedTextView line, std::size_t first,
                   const std::optional<vorsk::TypedTextView>& answer) {
    const bool comma = line.find(U',') != vorsk::TypedTextView::npos;
    check(answer.has_value() == !comma);
    if (!answer) return;
    check(!answer->empty() && answer->front() != ' ' && answer->back() != ' ');
    check(offsetIn(line, *answer) == first);
    check(onlySpaces(line.substr(first + answer->size())));
}

void checkQuoted(vorsk::TypedTextView line, std::size_t first,
                 const std::optional<vorsk::TypedTextView>& answer) {
    const vorsk::TypedTextView inside = line.substr(first + 1);
    const std::size_t close = inside.find(U'"');
    const bool trailingText =
        close != vorsk::TypedTextView::npos && !onlySpaces(inside.substr(close + 1));
    check(answer.has_value() == !trailingText);
    if (!answer) return;
    check(answer->find(U'"') == vorsk::TypedTextView::npos);
    if (!answer->empty()) check(offsetIn(line, *answer) == first + 1);
    // Without a closing quote the answer keeps everything, trailing spaces too.
    check(answer->size() == (close == vorsk::TypedTextView::npos ? inside.size() : close));
}

void checkLine(vorsk::TypedTextView line) {
    const std::optional<vorsk::TypedTextView> answer = readAnswer(line);
    const std::size_t first = line.find_first_not_of(U' ');
    if (first == vorsk::TypedTextView::npos) {
        check(answer.has_value() && answer->empty());
        return;
    }
    if (line[first] == U'"') {
        checkQuoted(line, first, answer);
    } else {
        checkUnquoted(line, first, answer);
    }
}

// Any text without a double quote survives being quoted and padded.
void checkQuotingRoundTrip(vorsk::TypedTextView text) {
    if (text.find(U'"') != vorsk::TypedTextView::npos) return;
    const vorsk::TypedText line = U"  \"" + vorsk::TypedText(text) + U"\"   ";
    const std::optional<vorsk::TypedTextView> answer = readAnswer(line);
    check(answer.has_value() && *answer == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes as code page codes, and every fourth byte above 0xF0 as a
    // character the code page lacks, which is one character like any other.
    vorsk::TypedText input;
    for (std::size_t i = 0; i < size; ++i)
        input.push_back(data[i] > 0xF0 && i % 4 == 0 ? vorsk::typedBeyond(0x0400 + data[i])
                                                     : data[i]);
    checkLine(input);
    checkQuotingRoundTrip(input);
    return 0;
}
