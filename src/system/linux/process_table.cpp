#include "system/linux/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "system/unique_descriptor.h"

namespace vorsk {

namespace {

constexpr const char* kProcessTable = "/proc";

// The next space-separated field of `text`, which is left after it.
std::string_view nextField(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    // The last field has no space after it: find then gives npos, which min turns into the length
    // of the text.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end);
    return field;
}

std::optional<pid_t> asProcessId(std::string_view field) {
    pid_t value = 0;
    // from_chars stops at the first character that does not fit a number, so "12ab" yields 12
    // without an error; comparing the end refuses it.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    const UniqueDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    std::array<char, 1024> buffer{};
    // Only the first 1024 bytes are taken; the fields parsed stand at the front of the line.
    const ssize_t n = read(file.get(), buffer.data(), buffer.size());
    if (n <= 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::optional<ProcessStatus> parseProcessStatus(std::string_view stat) {
    // pid (name) state ppid group session ...
    const std::size_t open = stat.find(" (");
    // The last parenthesis is sought because a name may hold some itself: in "7 (a) b) S 1 7 7"
    // the first one would make "b)" the state.
    const std::size_t close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    const auto pid = asProcessId(stat.substr(0, open));
    std::string_view rest = stat.substr(close + 1);
    const std::string_view state = nextField(rest);
    const auto parent = asProcessId(nextField(rest));
    const auto group = asProcessId(nextField(rest));
    const auto session = asProcessId(nextField(rest));
    if (!pid || state.size() != 1 || !parent || !group || !session) return std::nullopt;
    return ProcessStatus{*pid, state.front(), *parent, *group, *session};
}

std::optional<std::vector<ProcessStatus>> allProcesses() {
    const std::unique_ptr<DIR, int (*)(DIR*)> table(opendir(kProcessTable), closedir);
    if (!table) return std::nullopt;
    std::vector<ProcessStatus> processes;
    while (const dirent* entry = readdir(table.get())) {
        const std::string_view name = entry->d_name;
        if (!asProcessId(name)) continue;
        // A process may end between the listing and the read: it is skipped.
        const auto text =
            readSmallFile(std::string(kProcessTable) + "/" + std::string(name) + "/stat");
        if (!text) continue;
        const auto status = parseProcessStatus(*text);
        if (status) processes.push_back(*status);
    }
    return processes;
}

std::size_t parseChildList(std::string_view listing, pid_t* ids, std::size_t room) {
    constexpr std::string_view kDigits = "0123456789";
    std::size_t count = 0;
    std::size_t at = listing.find_first_of(kDigits);
    while (count < room && at != std::string_view::npos) {
        const std::size_t end = std::min(listing.find_first_not_of(kDigits, at), listing.size());
        if (const auto id = asProcessId(listing.substr(at, end - at)); id && *id > 0)
            ids[count++] = *id;
        at = listing.find_first_of(kDigits, end);
    }
    return count;
}

// One file for the children of our one thread, rather than the whole table.
std::set<pid_t> ourChildren() {
    const pid_t self = getpid();
    const auto text = readSmallFile(std::string(kProcessTable) + "/self/task/" +
                                    std::to_string(self) + "/children");
    const std::string listed = text.value_or("");
    std::vector<pid_t> ids(listed.size() / 2 + 1);
    ids.resize(parseChildList(listed, ids.data(), ids.size()));
    return {ids.begin(), ids.end()};
}

}  // namespace vorsk
