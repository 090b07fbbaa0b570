// vorskcmd: a small DOS-style command interpreter, so that lines such as
// "Del Vorskl.Igm >nul" mean on a POSIX host what they mean on DOS.
//   vorskcmd /C line...   runs one line and exits with its status
//   vorskcmd              reads lines at a prompt until EXIT or end of input
//   vorskcmd --help | /? | --version
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/screen_handover.h"
#include "interpreter/host_report.h"
#include "interpreter/invocation.h"
#include "interpreter/line_reading.h"
#include "interpreter/line_runner.h"
#include "interpreter/output.h"
#include "interpreter/session.h"
#include "system/descriptor_limit.h"
#include "system/standard_streams.h"
#include "terminal/key_handover.h"

namespace {

using namespace vorsk::cmd;

Session startSession() {
    Session session = sessionIn(".");
    if (const char* path = std::getenv("PATH")) session.searchPath = path;
    // Ours alone: the programs we start get no copy of it.
    const std::string handed(vorsk::kHandedScreenVariable);
    if (const char* screen = std::getenv(handed.c_str())) {
        session.dosScreen = vorsk::decodeHandedScreen(screen);
        ::unsetenv(handed.c_str());
    }
    const std::string keys(vorsk::kHandedKeysVariable);
    if (const char* table = std::getenv(keys.c_str())) {
        session.terminalKeys = vorsk::decodeHandedKeys(table);
        ::unsetenv(keys.c_str());
    }
    session.hostReport = takeHostReport();
    return session;
}

// A carriage return before the line feed is no part of the line.
bool fitsDosLine(const InputLine& line) {
    const std::string_view text(line.text);
    return !line.tooLong &&
           (text.ends_with('\r') ? text.size() - 1 : text.size()) <= kLongestCommandLine;
}

// A prompt that could not be written fails the run, whatever the lines did.
int interactive(Session& session) {
    int status = 0;
    bool promptLost = false;
    for (;;) {
        if (session.echoOn && !writeText(1, session.directoryName + ">")) promptLost = true;
        const std::optional<InputLine> line = readLine(0, kLongestCommandLine + 1);
        if (!line) break;
        if (!fitsDosLine(*line)) {
            writeLine(2, kLineTooLong);
            status = 1;
            continue;
        }
        status = runLine(line->text, session, Streams{});
        if (session.exitRequested) return session.exitStatus;
    }
    if (session.echoOn && ::isatty(0) && !writeLine(1, "")) promptLost = true;
    return promptLost ? 1 : status;
}

int answer(const Invocation& invocation) {
    writeText(2, invocation.err);
    if (writeText(1, invocation.out)) return invocation.status;
    writeLine(2, writeErrorMessage(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Redirection targets must never land on 0-2 when one of them came
    // closed; writing to an output that came closed still fails, and gives
    // a failing status.
    vorsk::openMissingStandardStreams(vorsk::MissingOutput::Failing);
    if (const std::string problem = vorsk::ensureDescriptors("vorskcmd"); !problem.empty()) {
        writeLine(2, problem);
        return 1;
    }
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Invocation invocation = readInvocation(arguments);
    if (invocation.kind == InvocationKind::Answer) return answer(invocation);
    Session session = startSession();
    if (invocation.kind == InvocationKind::Interactive) return interactive(session);
    return runLine(invocation.line, session, Streams{}) & 0xff;
}
