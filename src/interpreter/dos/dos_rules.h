#pragma once
// What DOS makes of a program's run, whatever runs DOS: its command tail,
// its 8.3 name, the batch file that runs it and records its exit code, and
// reading back what the run left (CR LF text, the recorded code). Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dos/dos_program_kind.h"

namespace vorsk::cmd {

// The game folder, current, which DOS sees as drive C:, and the private
// work folder, drive D:.
inline constexpr std::string_view kGameDrive = "C:";
inline constexpr std::string_view kWorkDrive = "D:";
inline constexpr std::string_view kRunBatchFile = "RUN.BAT";
inline constexpr std::string_view kOutputFile = "OUT.TXT";
inline constexpr std::string_view kStatusFile = "STATUS.TXT";
// The DOS-side half of the screen mirror, and the screen it starts with.
inline constexpr std::string_view kMirrorFile = "VMIRROR.COM";
inline constexpr std::string_view kScreenFile = "SCREEN.BIN";

// Where the program's DOS standard output goes.
enum class DosOutput {
    Screen,     // onto its screen, as on a PC without redirection
    Discarded,  // NUL
    File,       // D:\OUT.TXT, handed on once it has ended
};

enum class TailProblem {
    None,
    TooLong,    // DOS keeps at most 126 characters
    Character,  // <, >, |, an unpaired quote or a control character
};

struct DosTail {
    std::string text;  // as DOS passes it: a space, then the words; empty for none
    TailProblem problem = TailProblem::None;
};

// `words`: the line after the command word, redirections cut out and the
// ends trimmed, quotes kept.
DosTail dosTail(std::string_view words);
std::string_view tailProblemText(TailProblem problem);

// A DOS name: at most eight characters, a dot and three, none of them a
// character DOS keeps out of names; in any case.
bool isDosName(std::string_view name);

// `file` in the root of `drive` ("C:" and "IGM.COM": C:\IGM.COM).
std::string inRootOf(std::string_view drive, std::string_view file);

// The copy's name on drive D:: the name it was found by in capitals when DOS
// can hold it (8.3) and the runner does not use it itself, otherwise PROGRAM
// with the ending its kind needs.
std::string dosFileName(std::string_view foundName, ProgramKind kind);

// Starts the screen mirror on D:\SCREEN.BIN, runs `program` (its DOS path) with
// `tail` (checked by dosTail) and its output where `output` says, then has
// the mirror write the exit code to D:\STATUS.TXT and finish. A DOS batch
// file runs in a second command shell, the only way its output can be
// caught; its status is then that shell's. `shell` is that shell's absolute
// DOS name, so that no file of that name on the current drive is taken
// instead.
std::string runBatch(std::string_view program, ProgramKind kind, std::string_view tail,
                     DosOutput output, std::string_view shell);

// What the emulator refused the program that a PC would have given it, as
// the mirror saw it.
struct DosShortfalls {
    bool recordLock = false;  // a record lock (INT 21h AH=5Ch) failed, or SHARE was missing
    bool dpmiHost = false;    // it looked for a DPMI host and found none
};

// What RUN.BAT recorded: the exit code, then the shortfalls as letters
// ("1 LD": L a lock, D a DPMI host).
struct RecordedRun {
    int status = 0;
    DosShortfalls shortfalls;
};

// None when the run never got that far.
std::optional<RecordedRun> readStatus(std::string_view recorded);

// The lines that say what the emulator could not give `program`, for a run
// that failed after asking for it.
std::vector<std::string> shortfallLines(std::string_view program, const DosShortfalls& shortfalls);

// DOS text to this host's: CR LF becomes LF.
std::string fromDosText(std::string_view text);

}  // namespace vorsk::cmd
