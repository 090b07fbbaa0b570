#pragma once
// A signal set from a list, for masks and for the signals a child gets back
// at their default.
#include <signal.h>

#include <initializer_list>

namespace vorsk {

inline sigset_t signalSet(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) sigaddset(&set, signal);
    return set;
}

}  // namespace vorsk
