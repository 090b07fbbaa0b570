// vorskcmd: a small DOS-style command interpreter, so that lines such as
// "Del Vorskl.Igm >nul" mean on a POSIX host what they mean on DOS.
//   vorskcmd /C line...   runs one line and exits with its status
//   vorskcmd              reads lines at a prompt until EXIT or end of input
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "interpreter/dos_names.h"
#include "interpreter/line_runner.h"
#include "interpreter/output.h"
#include "interpreter/session.h"

namespace {

using namespace vorsk::cmd;

constexpr std::string_view kUsage = "Usage: vorskcmd [/C command line]";

// Redirection targets must never land on 0-2 when one of them came closed.
void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

Session startSession() {
    Session session;
    std::error_code error;
    session.currentDirectory = std::filesystem::current_path(error);
    if (error) session.currentDirectory = ".";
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
        if (session.echoOn) writeText(1, session.currentDirectory.string() + ">");
        if (!readLine(line)) break;
        status = runLine(line, session, Streams{});
        if (session.exitRequested) return session.exitStatus;
    }
    if (session.echoOn && ::isatty(0)) writeLine(1, "");
    return status;
}

bool isRunSwitch(std::string_view word) { return word.size() >= 2 && equalsIgnoreCase(word.substr(0, 2), "/C"); }

// "/C" may be followed by the line directly ("/Cdir") or in further words.
std::string joinedLine(int argc, char** argv) {
    std::vector<std::string_view> parts;
    if (std::string_view(argv[1]).size() > 2) parts.push_back(std::string_view(argv[1]).substr(2));
    for (int i = 2; i < argc; ++i) parts.push_back(argv[i]);
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) line.push_back(' ');
        line.append(parts[i]);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    openStandardDescriptors();
    Session session = startSession();
    if (argc < 2) return interactive(session);
    if (!isRunSwitch(argv[1])) {
        writeLine(2, kUsage);
        return 1;
    }
    return runLine(joinedLine(argc, argv), session, Streams{}) & 0xff;
}
