#include "interpreter/line_runner.h"

#include "interpreter/builtins.h"
#include "interpreter/command_line.h"
#include "interpreter/dos/dos_runner.h"
#include "interpreter/dos/dosbox_profile.h"
#include "interpreter/externals.h"
#include "interpreter/output.h"
#include "interpreter/redirections.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kBadCommand = "Bad command or file name";

std::string_view lineErrorMessage(LineError error) {
    switch (error) {
        case LineError::MissingTarget: return "Syntax error";
        case LineError::Pipe: return "Pipes are not supported";
        case LineError::NulByte: return "Invalid character in command line";
        case LineError::None: break;
    }
    return "";
}

// A DOS program gets the line's tail as DOS would pass it, and runs in the
// emulator from the very file that was checked.
int runFound(const ExternalProgram& program, const CommandLine& line, Session& session,
             const Streams& streams) {
    if (program.kind == ProgramKind::Native)
        return runExternal(program, line.arguments, session, streams);
    const DosProgram dos{program.path.filename().string(), program.opened.file.get(), program.kind};
    return runDosProgram(dosboxProfile(), dos, line.tail, session, streams);
}

}  // namespace

int runLine(std::string_view text, Session& session, const Streams& streams) {
    const CommandLine line = parseCommandLine(text);
    if (isRemark(line)) return 0;
    if (line.error != LineError::None) {
        writeLine(streams.err, lineErrorMessage(line.error));
        return 1;
    }
    RedirectedStreams redirected;
    redirected.streams = streams;
    if (const Result<> applied = applyRedirections(line.redirections, session, redirected);
        !applied) {
        writeLine(streams.err, applied.problem());
        return 1;
    }
    if (!line.hasCommand) return 0;
    if (const auto status = runBuiltin(line, session, redirected.streams)) return *status;
    const Lookup lookup = findExternal(line.command, session);
    for (const std::string& skipped : lookup.skipped) writeLine(streams.err, skipped);
    if (!lookup.program) {
        writeLine(streams.err, kBadCommand);
        return 1;
    }
    return runFound(*lookup.program, line, session, redirected.streams);
}

}  // namespace vorsk::cmd
