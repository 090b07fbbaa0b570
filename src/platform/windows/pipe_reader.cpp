#include "platform/windows/pipe_reader.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/windows/owned_handle.h"

namespace vorsk {

struct PipeReader::Shared {
    HANDLE pipe = nullptr;  // the reader's, not ours
    OwnedHandle wanted;     // set: read one more byte
    OwnedHandle ready;      // set: a byte or the end has come
    std::mutex lock;
    std::optional<unsigned char> byte;  // guarded by lock
    bool ended = false;                 // guarded by lock
};

namespace {
using Shared = PipeReader::Shared;

constexpr DWORD kReadAlreadyThereMilliseconds = 100;

void readOne(Shared& shared) {
    unsigned char byte = 0;
    DWORD read = 0;
    const bool ok = ReadFile(shared.pipe, &byte, 1, &read, nullptr) && read == 1;
    {
        const std::lock_guard guard(shared.lock);
        if (ok)
            shared.byte = byte;
        else
            shared.ended = true;  // closed by the writer, or failing: no more keys
    }
    SetEvent(shared.ready.get());
}

DWORD WINAPI readWhenAsked(void* parameter) {
    const std::unique_ptr<std::shared_ptr<Shared>> owned(
        static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **owned;
    while (WaitForSingleObject(shared.wanted.get(), INFINITE) == WAIT_OBJECT_0) readOne(shared);
    return 0;
}
}  // namespace

PipeReader::PipeReader(HANDLE pipe) : shared_(std::make_shared<Shared>()) {
    shared_->pipe = pipe;
    shared_->wanted.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    shared_->ready.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!shared_->wanted.valid() || !shared_->ready.valid()) {
        shared_->ended = true;
        return;
    }
    auto* handOver = new std::shared_ptr<Shared>(shared_);
    // The thread ends with the process; its handle is not needed.
    const OwnedHandle thread(CreateThread(nullptr, 0, readWhenAsked, handOver, 0, nullptr));
    if (!thread.valid()) {
        delete handOver;
        shared_->ended = true;
    }
}

PipeReader::Outcome PipeReader::next(DWORD milliseconds, HANDLE wake, unsigned char& byte) {
    {
        const std::lock_guard guard(shared_->lock);
        if (shared_->ended && !shared_->byte) return Outcome::Ended;
    }
    if (!asked_) {
        asked_ = true;
        SetEvent(shared_->wanted.get());
        // A byte already in the pipe counts as waiting now, as it would to
        // a check of a terminal: the thread is given the moment it takes to
        // read it.
        milliseconds = std::max(milliseconds, kReadAlreadyThereMilliseconds);
    }
    const HANDLE watched[2] = {shared_->ready.get(), wake};
    WaitForMultipleObjects(wake ? 2 : 1, watched, FALSE, milliseconds);
    const std::lock_guard guard(shared_->lock);
    if (shared_->byte) {
        byte = *shared_->byte;
        shared_->byte.reset();
        asked_ = false;
        ResetEvent(shared_->ready.get());
        return Outcome::Byte;
    }
    return shared_->ended ? Outcome::Ended : Outcome::Waiting;
}

}  // namespace vorsk
