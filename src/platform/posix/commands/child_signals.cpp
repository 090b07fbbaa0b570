#include "platform/posix/commands/child_signals.h"

#include "system/linux/linux_calls.h"
#include "system/signal_set.h"

namespace vorsk {

ChildSignals::ChildSignals() {
    const sigset_t child = signalSet({SIGCHLD});
    sigprocmask(SIG_BLOCK, &child, &previousMask_);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGCHLD, nullptr, &previousAction_);
    if (previousAction_.sa_handler == SIG_IGN) sigaction(SIGCHLD, &defaults, nullptr);
    descriptor_ = openSignalDescriptor(child);
}

ChildSignals::~ChildSignals() {
    descriptor_.reset();
    sigaction(SIGCHLD, &previousAction_, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

void ChildSignals::drain() const { drainSignalDescriptor(descriptor_.get()); }

}  // namespace vorsk
