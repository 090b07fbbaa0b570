#include "process/word_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorsk {
namespace {

std::vector<std::string> readBack(const WordList& list) {
    std::vector<std::string> words;
    for (char* const* word = list.data(); *word != nullptr; ++word) words.emplace_back(*word);
    return words;
}

// Short words live inside the string objects themselves: the pointers must
// still lead to them once the list has been moved, as a planned start is.
TEST(WordList, PointersFollowTheWordsThroughMoves) {
    const std::vector<std::string> words = {"sh", "", "-c", std::string(300, 'x'), "A=1"};
    WordList first(words);
    EXPECT_EQ(readBack(first), words);
    WordList moved(std::move(first));
    EXPECT_EQ(readBack(moved), words);
    WordList assigned;
    EXPECT_EQ(readBack(assigned), std::vector<std::string>{});
    assigned = std::move(moved);
    EXPECT_EQ(readBack(assigned), words);
    EXPECT_EQ(assigned.words(), words);
}

}  // namespace
}  // namespace vorsk
