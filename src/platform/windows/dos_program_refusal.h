#pragma once
// 64-bit Windows cannot start a DOS program, and cmd.exe refuses one: a
// line that names the game's DOS Igm or INDEXALL must stop the operation
// before the lines that remove what it works on. The program is found as
// cmd.exe would find it: its own commands first, then the current folder,
// then PATH, each name with the endings of PATHEXT.
#include <optional>
#include <string>
#include <string_view>

namespace vorsk {

// The command word of a line: up to a blank, a redirection, a pipe, "&" or
// a switch's "/"; leading blanks and "@" skipped, quotes taken off.
std::string commandWord(std::string_view line);

// One of cmd.exe's own commands (DEL, DIR, ECHO, ...), which it runs
// before it looks for any file, in any case.
bool isCmdBuiltin(std::string_view word);

// A file with these first bytes (`atNewHeader`: at an MZ header's pointer
// to a newer one, empty when there is none) that 64-bit Windows cannot
// start: a .COM or .EXE that is no Windows program (no PE header).
bool isDosImage(std::string_view name, std::string_view start, std::string_view atNewHeader);

// What to show instead of having `interpreter` run `line` when that is
// cmd.exe and the line names a DOS program (what is missing and what to
// do); nothing when the line may be handed over. Another interpreter (one
// that brings an emulator, say) is trusted to know its own programs.
std::optional<std::string> dosProgramRefusal(std::string_view interpreter, std::string_view line);

}  // namespace vorsk
