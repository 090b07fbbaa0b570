/*
 * Reads an open file by explicit position, either a given range or the whole of it. Both readers
 * loop because pread may return fewer bytes than asked for, and the count gathered so far gives
 * the next offset.
 */
#include "system/file_bytes.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace vorsk {

namespace {
constexpr std::size_t kBlock = 65536;

// Bytes read into `to` at `offset`: 0 at the end, -1 at an error.
ssize_t readAt(int file, char* to, std::size_t size, std::size_t offset) {
    for (;;) {
        const ssize_t got = pread(file, to, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}
}  // namespace

std::string readBytesAt(int file, std::size_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = readAt(file, bytes.data() + got, size - got, offset + got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::string> readWholeFile(int file) {
    std::string bytes;
    std::array<char, kBlock> block{};
    for (;;) {
        // After a first full block the next read starts at 65536. A short read does not end the
        // loop, only one of 0 bytes or an error.
        const ssize_t n = readAt(file, block.data(), block.size(), bytes.size());
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(block.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace vorsk
