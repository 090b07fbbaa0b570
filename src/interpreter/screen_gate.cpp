#include "interpreter/screen_gate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/screen_gate.h"
#include "base/screen_handover.h"

namespace vorsk::cmd {

namespace {

constexpr std::size_t kChunk = 4096;

// A descriptor above the standard three, written plainly in decimal.
std::optional<int> gateDescriptor(std::string_view text) {
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (error != std::errc() || end != text.data() + text.size() || fd < 3) return std::nullopt;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) return std::nullopt;
    return fd;
}

// Everything up to its end, or nothing when there is more than a screen
// or the gate fails.
std::optional<std::string> readToEnd(int fd) {
    std::string bytes;
    std::array<char, kChunk> buffer{};
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        if (bytes.size() > kScreenGateLimit) return std::nullopt;
    }
}

}  // namespace

std::optional<GateOpening> awaitGate() {
    const std::string name(kScreenGateVariable);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    const std::optional<int> fd = gateDescriptor(value);
    ::unsetenv(name.c_str());
    if (!fd) return std::nullopt;
    const std::optional<std::string> bytes = readToEnd(*fd);
    ::close(*fd);
    // A screen cut short or garbled is no word to run.
    const std::optional<TextScreen> screen =
        bytes ? decodeHandedScreen(*bytes) : std::optional<TextScreen>();
    if (!screen) return GateOpening{};
    return GateOpening{true, *screen};
}

}  // namespace vorsk::cmd
