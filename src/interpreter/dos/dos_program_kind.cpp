#include "interpreter/dos/dos_program_kind.h"

#include <array>
#include <string>

#include "interpreter/dos_names.h"
#include "system/file_bytes.h"

namespace vorsk::cmd {
namespace {

constexpr std::size_t kNewHeaderPointer = 0x3C;
constexpr std::array<std::string_view, 2> kDosSignatures = {"MZ", "ZM"};
// The formats that reuse the MZ header as a stub: Windows and OS/2 programs.
constexpr std::array<std::string_view, 4> kNewerSignatures = {std::string_view("PE\0\0", 4), "NE",
                                                              "LE", "LX"};
constexpr std::array<std::string_view, 2> kNativeStarts = {"#!",
                                                           "\x7f"
                                                           "ELF"};

bool startsWithAny(std::string_view text, const auto& prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) return true;
    }
    return false;
}

bool endsWithIgnoreCase(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() &&
           equalsIgnoreCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace

bool hasDosEnding(std::string_view name) {
    return endsWithIgnoreCase(name, ".COM") || endsWithIgnoreCase(name, ".EXE") ||
           endsWithIgnoreCase(name, ".BAT");
}

std::optional<std::uint32_t> newHeaderOffset(std::string_view start) {
    if (!startsWithAny(start, kDosSignatures) || start.size() < kNewHeaderPointer + 4)
        return std::nullopt;
    std::uint32_t offset = 0;
    for (std::size_t i = 4; i-- > 0;) {
        offset = offset << 8 | static_cast<unsigned char>(start[kNewHeaderPointer + i]);
    }
    return offset;
}

ProgramKind programKind(std::string_view name, std::string_view start,
                        std::string_view atNewHeader) {
    if (endsWithIgnoreCase(name, ".COM")) {
        return startsWithAny(start, kNativeStarts) ? ProgramKind::Native
                                                   : ProgramKind::DosExecutable;
    }
    if (endsWithIgnoreCase(name, ".EXE")) {
        if (!startsWithAny(start, kDosSignatures)) return ProgramKind::Native;
        return startsWithAny(atNewHeader, kNewerSignatures) ? ProgramKind::Native
                                                            : ProgramKind::DosExecutable;
    }
    if (endsWithIgnoreCase(name, ".BAT")) {
        return start.starts_with("#!") ? ProgramKind::Native : ProgramKind::DosBatch;
    }
    return ProgramKind::Native;
}

ProgramKind readProgramKind(int file, std::string_view name) {
    const std::string start = readBytesAt(file, 0, kHeaderBytes);
    const auto offset = newHeaderOffset(start);
    const std::string atNewHeader = offset ? readBytesAt(file, *offset, 4) : std::string();
    return programKind(name, start, atNewHeader);
}

}  // namespace vorsk::cmd
