// vorskcmd: a small DOS-style command interpreter, so that lines such as
// "Del Vorskl.Igm >nul" mean on a POSIX host what they mean on DOS.
//   vorskcmd /C line...   runs one line and exits with its status
//   vorskcmd              reads lines at a prompt until EXIT or end of input
//   vorskcmd --help | /? | --version
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "interpreter/invocation.h"
#include "interpreter/line_runner.h"
#include "interpreter/output.h"
#include "interpreter/session.h"

namespace {

using namespace vorsk::cmd;

// Redirection targets must never land on 0-2 when one of them came closed.
void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

Session startSession() {
    Session session = sessionIn(".");
    if (const char* path = std::getenv("PATH")) session.searchPath = path;
    return session;
}

// Byte by byte, so that a program started from the line still finds the
// rest of a redirected input unread. False at end of input.
bool readLine(std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(0, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (c == '\n') return true;
        line.push_back(c);
    }
}

int interactive(Session& session) {
    int status = 0;
    std::string line;
    for (;;) {
        if (session.echoOn) writeText(1, session.directoryName + ">");
        if (!readLine(line)) break;
        status = runLine(line, session, Streams{});
        if (session.exitRequested) return session.exitStatus;
    }
    if (session.echoOn && ::isatty(0)) writeLine(1, "");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    openStandardDescriptors();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Invocation invocation = readInvocation(arguments);
    if (invocation.kind == InvocationKind::Answer) {
        writeText(2, invocation.err);
        return writeText(1, invocation.out) ? invocation.status : 1;
    }
    Session session = startSession();
    if (invocation.kind == InvocationKind::Interactive) return interactive(session);
    return runLine(invocation.line, session, Streams{}) & 0xff;
}
