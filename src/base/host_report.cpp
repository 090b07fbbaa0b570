#include "base/host_report.h"

#include <algorithm>
#include <charconv>

namespace vorsk {
namespace {

constexpr std::string_view kUnreadKeys = "unread keys ";
constexpr std::size_t kMostKeys = kHostReportLimit / 4;

bool takePrefix(std::string_view& bytes, std::string_view prefix) {
    if (!bytes.starts_with(prefix)) return false;
    bytes.remove_prefix(prefix.size());
    return true;
}

// The keys of a record at the front of `bytes`, which is moved past it;
// nothing when it is not one whole.
bool takeKeys(std::string_view& bytes, std::string& keys) {
    std::string_view rest = bytes;
    if (!takePrefix(rest, kUnreadKeys)) return false;
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
        *end != '\n')
        return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    if (count > rest.size()) return false;
    keys += rest.substr(0, count);
    bytes = rest.substr(count);
    return true;
}

}  // namespace

std::string unreadKeysRecord(std::string_view keys) {
    const std::string_view kept = keys.substr(0, std::min(keys.size(), kMostKeys));
    return std::string(kUnreadKeys) + std::to_string(kept.size()) + "\n" + std::string(kept);
}

HostReport parseHostReport(std::string_view bytes) {
    HostReport report;
    while (!bytes.empty()) {
        if (takePrefix(bytes, kCannotRunHere))
            report.cannotRunHere = true;
        else if (!takeKeys(bytes, report.unreadKeys))
            break;
    }
    return report;
}

}  // namespace vorsk
