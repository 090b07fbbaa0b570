#pragma once
// The calls this program makes that Linux has and POSIX does not promise.
// Each is named for what it is used for, and the .cpp says why it is
// needed; a port to another Unix replaces this file (and process_table.cpp)
// and nothing else.
#include <signal.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "system/unique_descriptor.h"

namespace vorsk {

// A directory held only to be named from (openat and friends) or started
// in, with no right to list it; invalid when `name` in `at` is none.
UniqueDescriptor openDirectoryHandle(int at, const char* name);

// The directory `path` names, held only to be entered or named from; a
// link at the last part of the name is not followed.
UniqueDescriptor openFolderNotLink(int at, const char* path);

// The name the system gives the file `fd` holds; nullopt when it cannot say
// or the file has been removed.
std::optional<std::string> descriptorTarget(int fd);

// A name for the file `fd` holds that a started program can open, as long
// as it inherits `fd`.
std::string descriptorPath(int fd);

// The access control list of the file `fd` holds (any descriptor, a
// path-only one too), in the stored form; nullopt when it has none beyond
// its mode, empty when it could not be read.
std::optional<std::string> accessListOf(int fd);

// The absolute name of the running executable; empty when unknown.
std::string ownExecutablePath();

// Both ends close-on-exec from the start (and non-blocking when asked);
// false with errno set when no pipe could be made.
bool makePipe(UniqueDescriptor& readEnd, UniqueDescriptor& writeEnd, bool nonBlocking = false);

// Copies up to `most` bytes waiting in the pipe `pipe` into `into` without
// taking them from it, waiting for some when there are none: the count, 0
// at its end, -1 with errno set when that cannot be done.
ssize_t peekPipe(int pipe, char* into, std::size_t most);

// Runs `run(argument)` in a child that shares our memory, on `stack` (of
// `stackBytes`), and returns its pid once it has started a program or
// ended; -1 with errno set when none could be made. `run` may make only
// async-signal-safe calls and must change nothing of ours but what
// `argument` points to.
pid_t startInOurMemory(int (*run)(void*), void* argument, unsigned char* stack,
                       std::size_t stackBytes);

// In a child about to start a program: `signal` is sent to it when
// `parent`, which started it, ends, however that ends. Async-signal-safe.
void signalAtParentsEnd(int signal, pid_t parent);

// Processes our children leave behind become ours when their parent ends,
// rather than init's, so that they can be found and ended.
void adoptOrphans();

// In a child about to start a program: every descriptor from `first` on
// closes when it starts. Async-signal-safe.
void closeOnStartFrom(int first);

// Starts the program `file` holds, by that descriptor. Returns only when it
// could not, with errno set. Async-signal-safe.
void startFromDescriptor(int file, char* const* argv, char* const* environment);

// A descriptor that becomes readable when one of `signals` (held back by
// the caller's mask) is pending; invalid when none could be made.
UniqueDescriptor openSignalDescriptor(const sigset_t& signals);

// Takes every signal waiting on a descriptor from openSignalDescriptor.
void drainSignalDescriptor(int descriptor);

// Waits for one of `signals` (held back by the caller's mask) for at most
// `seconds`, or for ever without; the signal, or -1 with errno EAGAIN when
// the time ran out (EINTR when something else interrupted).
int waitForSignal(const sigset_t& signals, std::optional<time_t> seconds = std::nullopt);

// Takes every one of `signals` that is pending, without waiting.
void discardPendingSignals(const sigset_t& signals);

// Puts `bytes` in front of whoever reads the terminal `terminal` next, as if
// typed again; stops at the first the system refuses (a kernel set to
// refuse it, dev.tty.legacy_tiocsti=0, refuses them all).
void typeAgain(int terminal, std::string_view bytes);

}  // namespace vorsk
