#pragma once
// What an operation that can fail with a message gives back: the value it
// made, or the problem, the message for the operator that names what
// failed. Result<> is for an operation that makes nothing. A failure is
// returned as Problem{"..."}.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorsk {

struct Problem {
    std::string text;
};

template <typename T = std::monostate>
class [[nodiscard]] Result {
public:
    Result() requires std::is_same_v<T, std::monostate> : value_(T{}) {}
    Result(T value) : value_(std::move(value)) {}
    Result(Problem problem) : problem_(std::move(problem.text)) {}

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // Empty when it succeeded.
    const std::string& problem() const { return problem_; }

private:
    std::optional<T> value_;
    std::string problem_;
};

}  // namespace vorsk
