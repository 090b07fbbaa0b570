#pragma once
// Running a DOS program on a host without DOS: in an emulator (its profile
// says how), headless, from a private folder that is removed on every ending. The program's
// output comes back on the command's standard output and its exit code
// becomes the command's status.
#include <string>
#include <string_view>

#include "interpreter/dos/dos_program_kind.h"
#include "interpreter/dos/emulator_profile.h"
#include "interpreter/session.h"

namespace vorsk::cmd {

struct DosProgram {
    std::string name;  // as it was found: named in messages, and its copy's name
    int file = -1;     // the checked file: its bytes are what runs
    ProgramKind kind = ProgramKind::DosExecutable;
};

// Runs the program with `words` as its command tail (the line after the
// command word, redirections cut out), the session's current directory as
// drive C: and current. A program that folder holds runs from there, as
// C:\NAME (program_place.h); any other as a copy of the checked bytes. Its screen shows live on
// the terminal, starting from the session's DOS screen (which it then leaves as the program left
// it), and keys typed there, Ctrl+C among them, reach it as they are typed; those it left unread
// go back to the terminal. The third Ctrl+C within two seconds ends the emulator, and the
// interpreter goes on. Returns the program's exit code, 130 after that, or 1 with a line on the
// error stream when it could not run.
int runDosProgram(const EmulatorProfile& profile, const DosProgram& program, std::string_view words,
                  Session& session, const Streams& streams);

}  // namespace vorsk::cmd
