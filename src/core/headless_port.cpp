#include "core/headless_port.h"

namespace vorsk {

InputResult HeadlessPort::waitInput(std::optional<MonoTime> deadline, std::vector<Key>&) {
    if (!deadline) return InputResult{true};
    const MonoTime now = clock_.now();
    if (*deadline > now) std::this_thread::sleep_for(*deadline - now);
    return {};
}

}  // namespace vorsk
