#include "interpreter/builtins.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/directory_listing.h"
#include "interpreter/dos_names.h"
#include "interpreter/output.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kParameterMissing = "Required parameter missing";
constexpr std::string_view kAccessDenied = "Access denied";
constexpr std::string_view kInvalidDirectory = "Invalid directory";
constexpr std::string_view kTooManyParameters = "Too many parameters";
constexpr std::string_view kInvalidNumber = "Invalid number";
constexpr std::string_view kEchoOn = "ECHO is on";
constexpr std::string_view kEchoOff = "ECHO is off";

struct BuiltinCall {
    std::vector<std::string> arguments;
    std::string text;       // the raw rest of the line, for ECHO
    bool attached = false;  // written as ECHO. or CD..
};

using BuiltinRun = int (*)(const BuiltinCall&, Session&, const Streams&);

// --- DEL, ERASE ---

// Regular files and links to anything but a directory; unlink() removes the
// link itself and can never remove a directory.
bool isRemovable(const fs::path& path) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    if (error) return false;
    if (fs::is_regular_file(own)) return true;
    if (!fs::is_symlink(own)) return false;
    return !fs::is_directory(fs::status(path, error));
}

// False when nothing matched or a match could not be removed.
bool deleteMatching(const std::string& name, const Session& session, const Streams& streams) {
    const NameParts parts = splitName(name);
    const fs::path directory = resolvePath(session, parts.directory);
    const auto names = listDirectory(directory);
    int removed = 0;
    bool denied = false;
    if (names && !parts.leaf.empty()) {
        for (const std::string& entry : *names) {
            const fs::path path = directory / entry;
            if (!matchesWildcard(entry, parts.leaf) || !isRemovable(path)) continue;
            if (::unlink(path.c_str()) == 0) {
                ++removed;
            } else {
                denied = true;
            }
        }
    }
    if (denied) writeLine(streams.out, kAccessDenied);
    if (removed == 0 && !denied) writeLine(streams.out, kFileNotFound);
    return removed > 0 && !denied;
}

int runDel(const BuiltinCall& call, Session& session, const Streams& streams) {
    if (call.arguments.empty()) {
        writeLine(streams.out, kParameterMissing);
        return 1;
    }
    int status = 0;
    for (const std::string& name : call.arguments) {
        if (!deleteMatching(name, session, streams)) status = 1;
    }
    return status;
}

// --- CD, CHDIR ---

int runCd(const BuiltinCall& call, Session& session, const Streams& streams) {
    if (call.arguments.empty()) {
        writeLine(streams.out, session.currentDirectory.string());
        return 0;
    }
    if (call.arguments.size() > 1) {
        writeLine(streams.out, kTooManyParameters);
        return 1;
    }
    std::error_code error;
    const fs::path target = fs::canonical(resolvePath(session, call.arguments.front()), error);
    if (error || !fs::is_directory(target, error) || ::access(target.c_str(), X_OK) != 0) {
        writeLine(streams.out, kInvalidDirectory);
        return 1;
    }
    session.currentDirectory = target;
    return 0;
}

// --- DIR ---

struct Listing {
    fs::path directory;
    std::string pattern;
    bool wholeDirectory;  // an empty one is listed, not "not found"
};

Listing listingFor(const BuiltinCall& call, const Session& session) {
    if (call.arguments.empty()) return {session.currentDirectory, "*", true};
    const fs::path named = resolvePath(session, call.arguments.front());
    std::error_code error;
    if (fs::is_directory(named, error)) return {named, "*", true};
    const NameParts parts = splitName(call.arguments.front());
    return {resolvePath(session, parts.directory), parts.leaf, false};
}

std::string dirLine(const fs::path& path, const std::string& name, std::uintmax_t& bytes, int& files) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) return "<DIR>          " + name;
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, error) : 0;
    bytes += error ? 0 : size;
    ++files;
    std::string count = std::to_string(error ? 0 : size);
    return std::string(count.size() < 14 ? 14 - count.size() : 0, ' ') + count + " " + name;
}

int runDir(const BuiltinCall& call, Session& session, const Streams& streams) {
    const Listing listing = listingFor(call, session);
    const auto names = listDirectory(listing.directory);
    std::vector<std::string> lines;
    std::uintmax_t bytes = 0;
    int files = 0;
    for (const std::string& name : names ? *names : std::vector<std::string>{}) {
        if (matchesWildcard(name, listing.pattern)) {
            lines.push_back(dirLine(listing.directory / name, name, bytes, files));
        }
    }
    if (!names || (lines.empty() && !listing.wholeDirectory)) {
        writeLine(streams.out, kFileNotFound);
        return 1;
    }
    writeLine(streams.out, " Directory of " + listing.directory.string());
    writeLine(streams.out, "");
    for (const std::string& line : lines) writeLine(streams.out, line);
    writeLine(streams.out, "  " + std::to_string(files) + " file(s)  " + std::to_string(bytes) + " bytes");
    return 0;
}

// --- ECHO ---

int runEcho(const BuiltinCall& call, Session& session, const Streams& streams) {
    if (!call.attached) {
        if (call.text.empty()) {
            writeLine(streams.out, session.echoOn ? kEchoOn : kEchoOff);
            return 0;
        }
        if (equalsIgnoreCase(call.text, "ON") || equalsIgnoreCase(call.text, "OFF")) {
            session.echoOn = equalsIgnoreCase(call.text, "ON");
            return 0;
        }
    }
    writeLine(streams.out, call.text);
    return 0;
}

// --- TYPE ---

// Regular files only: a FIFO or device (other than NUL) could block forever.
// Only the bytes the file held when opened are copied: with the output
// appended to the same file, reading to its end would never finish.
bool copyFile(const fs::path& path, const Streams& streams) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::size_t left = ok ? static_cast<std::size_t>(info.st_size) : 0;
    char buffer[65536];
    while (ok && left > 0) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, left));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        left -= static_cast<std::size_t>(got);
        if (!writeText(streams.out, std::string_view(buffer, static_cast<std::size_t>(got)))) break;
    }
    ::close(fd);
    return ok;
}

int runType(const BuiltinCall& call, Session& session, const Streams& streams) {
    if (call.arguments.empty()) {
        writeLine(streams.out, kParameterMissing);
        return 1;
    }
    int status = 0;
    for (const std::string& name : call.arguments) {
        if (isNulDevice(name)) continue;
        if (!copyFile(resolvePath(session, name), streams)) {
            writeLine(streams.out, kFileNotFound);
            status = 1;
        }
    }
    return status;
}

// --- REM, EXIT ---

int runRem(const BuiltinCall&, Session&, const Streams&) { return 0; }

int runExit(const BuiltinCall& call, Session& session, const Streams& streams) {
    int status = 0;
    if (!call.arguments.empty()) {
        const std::string& text = call.arguments.front();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
        if (error != std::errc() || end != text.data() + text.size()) {
            writeLine(streams.out, kInvalidNumber);
            return 1;
        }
    }
    session.exitRequested = true;
    session.exitStatus = status & 0xff;
    return session.exitStatus;
}

// --- dispatch ---

struct Builtin {
    std::string_view name;
    std::string_view attachers;  // characters that may follow the name directly
    bool keepAttacher;           // CD.. keeps its dots, ECHO. drops its dot
    BuiltinRun run;
};

constexpr Builtin kBuiltins[] = {
    {"DEL", "", false, runDel},   {"ERASE", "", false, runDel}, {"CD", "./", true, runCd},
    {"CHDIR", "./", true, runCd}, {"DIR", "", false, runDir},   {"ECHO", ".", false, runEcho},
    {"TYPE", "", false, runType}, {"REM", "", false, runRem},   {"EXIT", "", false, runExit},
};

bool namesPlain(const Builtin& builtin, std::string_view word) { return equalsIgnoreCase(word, builtin.name); }

bool namesAttached(const Builtin& builtin, std::string_view word) {
    const std::size_t n = builtin.name.size();
    return word.size() > n && equalsIgnoreCase(word.substr(0, n), builtin.name) &&
           builtin.attachers.find(word[n]) != std::string_view::npos;
}

BuiltinCall attachedCall(const Builtin& builtin, const CommandLine& line) {
    const std::size_t skip = builtin.name.size() + (builtin.keepAttacher ? 0 : 1);
    BuiltinCall call{{line.command.substr(skip)}, line.command.substr(skip), true};
    call.arguments.insert(call.arguments.end(), line.arguments.begin(), line.arguments.end());
    if (!line.tail.empty()) call.text += " " + line.tail;
    return call;
}

}  // namespace

bool isRemark(const CommandLine& line) { return line.hasCommand && equalsIgnoreCase(line.command, "REM"); }

std::optional<int> runBuiltin(const CommandLine& line, Session& session, const Streams& streams) {
    if (!line.hasCommand) return std::nullopt;
    for (const Builtin& builtin : kBuiltins) {
        if (namesPlain(builtin, line.command)) {
            return builtin.run({line.arguments, line.tail, false}, session, streams);
        }
        if (namesAttached(builtin, line.command)) return builtin.run(attachedCall(builtin, line), session, streams);
    }
    return std::nullopt;
}

}  // namespace vorsk::cmd
