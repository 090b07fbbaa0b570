#pragma once
// Splits one typed line into its command word, argument words and
// redirections. Pure: touches no file and expands nothing.
#include <string>
#include <string_view>
#include <vector>

namespace vorsk::cmd {

enum class RedirectionKind { Output, Append, Input };

struct Redirection {
    RedirectionKind kind = RedirectionKind::Output;
    std::string target;  // quotes removed; may be empty when written as ""

    bool operator==(const Redirection&) const = default;
};

enum class LineError {
    None,
    MissingTarget,  // a redirection operator with no name after it
    Pipe,           // an unquoted |
    NulByte,        // a zero byte: no file name can hold one
};

struct CommandLine {
    bool hasCommand = false;
    std::string command;                 // first word, quotes removed
    std::vector<std::string> arguments;  // the other words, quotes removed
    // The raw text after the command word with the redirections cut out and
    // the ends trimmed, quotes kept: what ECHO prints.
    std::string tail;
    std::vector<Redirection> redirections;
    LineError error = LineError::None;  // the first fault found
};

// Words are separated by spaces and tabs; double quotes group (and are
// removed), an unbalanced quote runs to the end of the line. Outside quotes,
// >, >> and < start a redirection whose target is the next word, with or
// without blanks between. The line ends at its first carriage return or
// line feed, as a DOS command tail does.
CommandLine parseCommandLine(std::string_view text);

}  // namespace vorsk::cmd
