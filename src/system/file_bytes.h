#pragma once
// Reading an open file's bytes with pread: its offset is left alone for
// whoever else reads it, and an interrupted read is taken up again.
#include <cstddef>
#include <optional>
#include <string>

namespace vorsk {

// Up to `size` bytes from `offset`; fewer at the file's end or at an error.
std::string readBytesAt(int file, std::size_t offset, std::size_t size);

// Every byte, or nothing when a read fails.
std::optional<std::string> readWholeFile(int file);

}  // namespace vorsk
