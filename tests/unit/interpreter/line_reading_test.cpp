#include "interpreter/line_reading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "scratch_directory.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {
namespace {

enum class Source { File, Pipe };

// `input` on a descriptor of the kind asked for, read from its start.
UniqueDescriptor inputOf(Source source, const std::string& input,
                         const testing::ScratchDirectory& scratch) {
    if (source == Source::File) {
        const auto path = scratch.root() / "input";
        testing::writeFile(path, input);
        return UniqueDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const UniqueDescriptor writeEnd(ends[1]);
    EXPECT_EQ(::write(writeEnd.get(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    return UniqueDescriptor(ends[0]);
}

std::string rest(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<std::size_t>(got));
    return all;
}

// Whatever the input, the line is cut at the limit, and the bytes after its
// line feed are left for the next reader.
TEST(ReadLine, TakesOneLineAndLeavesTheRest) {
    struct Case {
        std::string input;
        std::size_t longest;
        std::optional<std::string> text;
        bool tooLong;
        std::string rest;
    };
    const std::string block(5000, 'b');
    const Case cases[] = {
        {"dir\necho a\n", 127, "dir", false, "echo a\n"},
        {"last", 127, "last", false, ""},
        {"", 127, std::nullopt, false, ""},
        {"\nx", 127, "", false, "x"},
        {"abcde\nx", 5, "abcde", false, "x"},
        {"abcdef\nx", 5, "abcde", true, "x"},
        {block + "\nafter\n", 127, block.substr(0, 127), true, "after\n"},
        {block + block, 3, "bbb", true, ""},
    };
    for (const Source source : {Source::File, Source::Pipe}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.input.size()) +
                         (source == Source::File ? " file" : " pipe"));
            testing::ScratchDirectory scratch;
            const UniqueDescriptor fd = inputOf(source, c.input, scratch);
            const std::optional<InputLine> line = readLine(fd.get(), c.longest);
            ASSERT_EQ(line.has_value(), c.text.has_value());
            if (line) {
                EXPECT_EQ(line->text, *c.text);
                EXPECT_EQ(line->tooLong, c.tooLong);
            }
            EXPECT_EQ(rest(fd.get()), c.rest);
        }
    }
}

}  // namespace
}  // namespace vorsk::cmd
