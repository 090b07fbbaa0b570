#pragma once
// While a program runs, SIGCHLD is taken from a descriptor, so that its end
// and its stops wake the wait. It must not be ignored meanwhile: stops
// would go unreported and the program would be reaped behind our back.
#include <signal.h>

#include "system/unique_descriptor.h"

namespace vorsk {

class ChildSignals {
public:
    ChildSignals();
    ~ChildSignals();
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    // -1 when none could be opened.
    int descriptor() const { return descriptor_.get(); }
    void drain() const;

private:
    sigset_t previousMask_{};
    struct sigaction previousAction_ {};
    UniqueDescriptor descriptor_;
};

}  // namespace vorsk
