#include "core/answer_reader.h"

namespace vorsk {

namespace {
constexpr char32_t kQuote = U'"';
constexpr char32_t kSeparator = U',';

std::optional<TypedTextView> readQuoted(TypedTextView rest) {
    const std::size_t close = rest.find(kQuote);
    if (close == TypedTextView::npos) return rest;
    if (rest.find_first_not_of(U' ', close + 1) != TypedTextView::npos) return std::nullopt;
    return rest.substr(0, close);
}

std::optional<TypedTextView> readUnquoted(TypedTextView rest) {
    if (rest.find(kSeparator) != TypedTextView::npos) return std::nullopt;
    return rest.substr(0, rest.find_last_not_of(U' ') + 1);
}
}  // namespace

std::optional<TypedTextView> readAnswer(TypedTextView line) {
    const std::size_t first = line.find_first_not_of(U' ');
    if (first == TypedTextView::npos) return TypedTextView{};
    const TypedTextView rest = line.substr(first);
    if (rest.front() == kQuote) return readQuoted(rest.substr(1));
    return readUnquoted(rest);
}

}  // namespace vorsk
