#pragma once
// Reads a pipe one byte at a time on a thread of its own, since a pipe
// cannot be waited on with a deadline: a byte is asked for only while the
// program waits for a key, and one that comes after the wait gave up is
// kept for the next wait. A first look waits a moment, so that a byte
// already in the pipe is found as a check of a terminal would find it.
#include <windows.h>

#include <memory>

namespace vorsk {

class PipeReader {
public:
    enum class Outcome { Byte, Ended, Waiting };

    explicit PipeReader(HANDLE pipe);
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Waits up to `milliseconds` (INFINITE: no limit) for the next byte;
    // `wake` set also ends the wait.
    Outcome next(DWORD milliseconds, HANDLE wake, unsigned char& byte);

    // What the reading thread shares with the reader; it lives as long as
    // either, since a read in progress cannot be ended.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    bool asked_ = false;
};

}  // namespace vorsk
