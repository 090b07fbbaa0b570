#include "core/answer_reader.h"

namespace vorsk {

namespace {
constexpr char kQuote = '"';
constexpr char kSeparator = ',';

std::optional<std::string_view> readQuoted(std::string_view rest) {
    const std::size_t close = rest.find(kQuote);
    if (close == std::string_view::npos) return rest;
    if (rest.find_first_not_of(' ', close + 1) != std::string_view::npos) return std::nullopt;
    return rest.substr(0, close);
}

std::optional<std::string_view> readUnquoted(std::string_view rest) {
    if (rest.find(kSeparator) != std::string_view::npos) return std::nullopt;
    return rest.substr(0, rest.find_last_not_of(' ') + 1);
}
}  // namespace

std::optional<std::string_view> readAnswer(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string_view{};
    const std::string_view rest = line.substr(first);
    if (rest.front() == kQuote) return readQuoted(rest.substr(1));
    return readUnquoted(rest);
}

}  // namespace vorsk
