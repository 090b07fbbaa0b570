#include "platform/posix/held_command.h"

#include <sys/socket.h>
#include <sys/wait.h>

#include <string>
#include <utility>

#include "base/screen_gate.h"
#include "base/screen_handover.h"

namespace vorsk {

namespace {

struct GatePair {
    UniqueDescriptor ours, theirs;
};

// A stream socket rather than a pipe: a send to an interpreter that has
// gone fails with an error, never with a signal.
std::optional<GatePair> openGate() {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    GatePair gate{UniqueDescriptor(ends[0]), UniqueDescriptor(ends[1])};
    // The interpreter only reads; we only write.
    shutdown(gate.ours.get(), SHUT_RD);
    shutdown(gate.theirs.get(), SHUT_WR);
    return gate;
}

// All of it at once or nothing: a gate must never hold us.
bool sendWhole(int gate, const std::string& bytes) {
    const ssize_t sent = send(gate, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace

std::optional<HeldCommand> holdCommand(const std::string& path,
                                       const std::vector<std::string>& args, int keys) {
    std::optional<GatePair> gate = openGate();
    if (!gate) return std::nullopt;
    PtyStart start{.path = path,
                   .args = args,
                   .environment = inheritedEnvironment(),
                   .keys = keys,
                   .keptOpen = gate->theirs.get()};
    start.environment.push_back(std::string(kScreenGateVariable) + "=" +
                                std::to_string(gate->theirs.get()));
    auto started = startOnPty(std::move(start));
    auto* command = std::get_if<CommandOnPty>(&started);
    if (command == nullptr) return std::nullopt;
    return HeldCommand{path, args, std::move(*command), std::move(gate->ours)};
}

std::optional<CommandOnPty> release(HeldCommand held, const TextScreen& screen) {
    // Reaped here if it has ended: its line is then started afresh.
    if (held.command.child.wait(WNOHANG).state == ChildState::Ended) return std::nullopt;
    if (!sendWhole(held.gate.get(), encodeHandedScreen(screen))) return std::nullopt;
    held.gate.reset();  // the end of the screen: the line runs
    return std::move(held.command);
}

}  // namespace vorsk
