#pragma once
// Words laid out as a started program takes its arguments or its
// environment: the words, and pointers to them ended by a null one. Laid
// out before the child is made, so that the child only reads it.
#include <string>
#include <vector>

namespace vorsk {

class WordList {
public:
    WordList() : pointers_{nullptr} {}
    explicit WordList(std::vector<std::string> words);
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;
    // A move takes the words' storage along, so the pointers stay good.
    WordList(WordList&&) noexcept = default;
    WordList& operator=(WordList&&) noexcept = default;
    ~WordList() = default;

    const std::vector<std::string>& words() const { return words_; }
    char* const* data() const { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// This process's own environment, its "NAME=value" entries in order.
std::vector<std::string> ownEnvironment();

}  // namespace vorsk
