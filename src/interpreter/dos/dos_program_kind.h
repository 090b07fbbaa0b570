#pragma once
// Telling a DOS program from one this host runs itself, by its name's ending
// and its first bytes. DOS has no execute bit: a DOS program counts whatever
// its mode.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorsk::cmd {

enum class ProgramKind {
    Native,         // started by this host as it is
    DosExecutable,  // a .COM, or an MZ .EXE of no newer format
    DosBatch,       // a .BAT without a "#!" first line
};

// A .COM, .EXE or .BAT name, in any case: one DOS could run.
bool hasDosEnding(std::string_view name);

// Bytes read from the start of a file: enough for the MZ header's pointer
// to a newer header at 0x3C.
inline constexpr std::size_t kHeaderBytes = 0x40;

// Where an MZ (or ZM) header says a newer header would start; none for a
// file that is no MZ executable or too short to hold the pointer.
std::optional<std::uint32_t> newHeaderOffset(std::string_view start);

// `start`: the file's first bytes (up to kHeaderBytes); `atNewHeader`: the
// bytes at newHeaderOffset, empty when there are none. A .COM that is plainly
// a native program (a "#!" script or an ELF file given that ending) stays
// native. Pure.
ProgramKind programKind(std::string_view name, std::string_view start,
                        std::string_view atNewHeader);

// The same, read from an open file with pread (its offset is left alone).
ProgramKind readProgramKind(int file, std::string_view name);

}  // namespace vorsk::cmd
