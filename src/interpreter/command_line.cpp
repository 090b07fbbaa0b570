#include "interpreter/command_line.h"

#include "base/trimmed.h"

namespace vorsk::cmd {
namespace {

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Word {
    std::string text;
    Span raw;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool endsWord(char c) { return isBlank(c) || c == '>' || c == '<' || c == '|'; }

std::string_view firstLine(std::string_view line) {
    const std::size_t end = line.find_first_of("\r\n");
    return end == std::string_view::npos ? line : line.substr(0, end);
}

void skipBlanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
}

Word readWord(std::string_view line, std::size_t& pos) {
    Word word;
    word.raw.begin = pos;
    bool quoted = false;
    for (; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && endsWord(c)) {
            break;
        } else {
            word.text.push_back(c);
        }
    }
    word.raw.end = pos;
    return word;
}

RedirectionKind readOperator(std::string_view line, std::size_t& pos) {
    if (line[pos++] == '<') return RedirectionKind::Input;
    if (pos < line.size() && line[pos] == '>') {
        ++pos;
        return RedirectionKind::Append;
    }
    return RedirectionKind::Output;
}

void noteError(CommandLine& result, LineError error) {
    if (result.error == LineError::None) result.error = error;
}

// The raw text from `from` on, leaving out the redirections' spans.
std::string tailText(std::string_view line, std::size_t from, const std::vector<Span>& cut) {
    std::string tail;
    std::size_t pos = from;
    for (const Span& span : cut) {
        if (span.end <= pos) continue;
        tail.append(line.substr(pos, span.begin - pos));
        pos = span.end;
    }
    tail.append(line.substr(pos));
    return std::string(trimmed(tail));
}

}  // namespace

CommandLine parseCommandLine(std::string_view text) {
    const std::string_view line = firstLine(text);
    CommandLine result;
    if (line.find('\0') != std::string_view::npos) noteError(result, LineError::NulByte);

    std::vector<Span> redirectionSpans;
    std::size_t commandEnd = 0;
    std::size_t pos = 0;
    for (skipBlanks(line, pos); pos < line.size(); skipBlanks(line, pos)) {
        const char c = line[pos];
        if (c == '|') {
            noteError(result, LineError::Pipe);
            ++pos;
        } else if (c == '>' || c == '<') {
            const std::size_t begin = pos;
            const RedirectionKind kind = readOperator(line, pos);
            skipBlanks(line, pos);
            Word target = readWord(line, pos);
            if (target.raw.begin == target.raw.end) noteError(result, LineError::MissingTarget);
            result.redirections.push_back({kind, std::move(target.text)});
            redirectionSpans.push_back({begin, pos});
        } else {
            Word word = readWord(line, pos);
            if (result.hasCommand) {
                result.arguments.push_back(std::move(word.text));
            } else {
                result.hasCommand = true;
                result.command = std::move(word.text);
                commandEnd = word.raw.end;
            }
        }
    }
    if (result.hasCommand) result.tail = tailText(line, commandEnd, redirectionSpans);
    return result;
}

}  // namespace vorsk::cmd
