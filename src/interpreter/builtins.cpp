#include "interpreter/builtins.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message.h"
#include "base/result.h"
#include "interpreter/confirmation.h"
#include "interpreter/directory_listing.h"
#include "interpreter/dos_names.h"
#include "interpreter/output.h"
#include "interpreter/redirections.h"

namespace vorsk::cmd {
namespace {

constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kParameterMissing = "Required parameter missing";
constexpr std::string_view kAccessDenied = "Access denied";
constexpr std::string_view kInvalidDirectory = "Invalid directory";
constexpr std::string_view kTooManyParameters = "Too many parameters";
constexpr std::string_view kInvalidNumber = "Invalid number";
constexpr std::string_view kEchoOn = "ECHO is on";
constexpr std::string_view kEchoOff = "ECHO is off";
constexpr std::string_view kNoDevice = "Device not available: ";
constexpr std::string_view kInvalidSwitch = "Invalid switch - /";
constexpr std::string_view kNotAFile = "Not a regular file: {} ({})";

constexpr std::string_view kDelHelp =
    "Deletes one or more files.\n"
    "\n"
    "DEL [path/]name [name...]\n"
    "ERASE [path/]name [name...]\n"
    "\n"
    "  * and ? in a name match any characters, in either case; a name that\n"
    "  begins with a dot is taken only when named in full. *.*, *, .* and a\n"
    "  path ending in / take every file, and ask first.\n";
constexpr std::string_view kDirHelp =
    "Lists the files in a directory.\n"
    "\n"
    "DIR [path/][name]\n"
    "\n"
    "  * and ? in the name match any characters, in either case; names that\n"
    "  begin with a dot are not listed.\n";

struct BuiltinCall {
    std::vector<std::string> arguments;
    std::string text;       // the raw rest of the line, for ECHO
    bool attached = false;  // written as ECHO. or CD..
};

// Standard output goes through `out`, which keeps the first write failure;
// `streams` gives the input and the error stream.
using BuiltinRun = int (*)(const BuiltinCall&, Session&, const Streams&, Printer& out);

// --- DEL, ERASE ---

// Regular files and links to anything but a directory; unlinkat() removes
// the link itself and can never remove a directory. Another account's link
// is never followed, not even to see where it leads.
bool isRemovable(int directory, const std::string& name, const struct stat& own, bool ownersLink) {
    if (S_ISREG(own.st_mode)) return true;
    if (!S_ISLNK(own.st_mode)) return false;
    struct stat target {};
    return !ownersLink || ::fstatat(directory, name.c_str(), &target, 0) != 0 ||
           !S_ISDIR(target.st_mode);
}

// DOS keeps a read-only file and answers "Access denied": here a regular
// file the operator may not write (its mode or its ACL says so) stays.
// Root may write anything, so for root the mode's write bits alone decide.
bool isReadOnly(int directory, const std::string& name) {
    struct stat own {};
    if (::fstatat(directory, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(own.st_mode))
        return false;
    if (::geteuid() == 0) return (own.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(directory, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// A file named like a device is treated as that device, never as a file.
bool isFileName(std::string_view name) { return deviceOf(name) == Device::None; }

// False when nothing matched, a match could not be removed, or the question
// for a whole directory was not answered yes.
bool deleteMatching(const std::string& name, const Session& session, const Streams& streams,
                    Printer& out) {
    if (!isFileName(name)) {
        out.line(kAccessDenied);
        return false;
    }
    const NameParts parts = splitName(name);
    // Held open while it is listed and its entries go, so that nothing
    // renamed meanwhile can lead the deletions elsewhere.
    const Result<WalkedFolder> folder = openDirectory(session, parts.directory);
    if (!folder.problem().empty()) writeLine(streams.err, accessDenied(folder.problem()));
    const int directory = folder ? folder->folder.get() : -1;
    const auto names = directory >= 0 ? listDirectory(directory) : std::nullopt;
    const bool whole = namesWholeDirectory(parts.leaf);
    if (names && whole && !confirmWholeDirectory(streams)) return false;
    const std::string pattern = patternOf(parts.leaf);
    int removed = 0;
    bool denied = !folder.problem().empty();
    for (const std::string& entry : names ? *names : std::vector<std::string>{}) {
        struct stat own {};
        if (!matchesWildcard(entry, pattern) || !isFileName(entry) ||
            ::fstatat(directory, entry.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Another account's entry stays, whatever it is: it is theirs to remove.
        const Result<> changeable = mayChange(session, own, joinedName(folder->shown, entry));
        if (!isRemovable(directory, entry, own, bool(changeable))) continue;
        if (!changeable) writeLine(streams.err, accessDenied(changeable.problem()));
        if (changeable && !isReadOnly(directory, entry) &&
            ::unlinkat(directory, entry.c_str(), 0) == 0)
            ++removed;
        else
            denied = true;
    }
    if (denied) out.line(kAccessDenied);
    if (removed == 0 && !denied) out.line(kFileNotFound);
    return removed > 0 && !denied;
}

int runDel(const BuiltinCall& call, Session& session, const Streams& streams, Printer& out) {
    if (call.arguments.empty()) {
        out.line(kParameterMissing);
        return 1;
    }
    int status = 0;
    for (const std::string& name : call.arguments) {
        if (!deleteMatching(name, session, streams, out)) status = 1;
    }
    return status;
}

// --- CD, CHDIR ---

int runCd(const BuiltinCall& call, Session& session, const Streams&, Printer& out) {
    if (call.arguments.empty()) {
        out.line(session.directoryName);
        return 0;
    }
    if (call.arguments.size() > 1) {
        out.line(kTooManyParameters);
        return 1;
    }
    // From where it is, never by a path rebuilt from its name.
    const std::string& typed = call.arguments.front();
    Result<WalkedFolder> target = openDirectory(session, typed);
    if (!target || ::faccessat(target->folder.get(), ".", X_OK, 0) != 0) {
        out.line(target.problem().empty() ? std::string(kInvalidDirectory)
                                          : accessDenied(target.problem()));
        return 1;
    }
    session.directoryName = directoryName(target->folder.get(), target->shown);
    session.directory = std::move(target->folder);
    return 0;
}

// --- DIR ---

struct Listing {
    UniqueDescriptor directory;
    std::string shown;
    std::string pattern;
    bool wholeDirectory;  // an empty one is listed, not "not found"
    std::string problem;  // why the folder was refused
};

// The folder reached, or an invalid descriptor.
UniqueDescriptor folderOf(Result<WalkedFolder> walked) {
    return walked ? std::move(walked->folder) : UniqueDescriptor();
}

Listing listingFor(const BuiltinCall& call, const Session& session) {
    if (call.arguments.empty())
        return {folderOf(openDirectory(session, "")), session.directoryName, "*", true, {}};
    const std::string& typed = call.arguments.front();
    if (isFileName(typed)) {
        if (Result<WalkedFolder> named = openDirectory(session, typed); named)
            return {std::move(named->folder), shownPath(session, typed), "*", true, {}};
    }
    const NameParts parts = splitName(typed);
    Result<WalkedFolder> folder = openDirectory(session, parts.directory);
    std::string problem = folder.problem();
    return {folderOf(std::move(folder)), shownPath(session, parts.directory), patternOf(parts.leaf),
            namesWholeDirectory(parts.leaf), std::move(problem)};
}

// What a name leads to: another account's link is shown as itself, never followed.
bool entryInfo(const Session& session, int directory, const std::string& name, struct stat& info) {
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(info.st_mode) || !mayChange(session, info, name)) return true;
    return ::fstatat(directory, name.c_str(), &info, 0) == 0;
}

std::string dirLine(const Session& session, int directory, const std::string& name,
                    std::uintmax_t& bytes, int& files) {
    struct stat info {};
    const bool known = entryInfo(session, directory, name, info);
    if (known && S_ISDIR(info.st_mode)) return "<DIR>          " + name;
    const std::uintmax_t size =
        known && S_ISREG(info.st_mode) ? static_cast<std::uintmax_t>(info.st_size) : 0;
    bytes += size;
    ++files;
    std::string count = std::to_string(size);
    return std::string(count.size() < 14 ? 14 - count.size() : 0, ' ') + count + " " + name;
}

int runDir(const BuiltinCall& call, Session& session, const Streams&, Printer& out) {
    const Listing listing = listingFor(call, session);
    if (!listing.problem.empty()) {
        out.line(accessDenied(listing.problem));
        return 1;
    }
    const auto names =
        listing.directory.valid() ? listDirectory(listing.directory.get()) : std::nullopt;
    std::vector<std::string> lines;
    std::uintmax_t bytes = 0;
    int files = 0;
    for (const std::string& name : names ? *names : std::vector<std::string>{}) {
        if (matchesWildcard(name, listing.pattern) && isFileName(name)) {
            lines.push_back(dirLine(session, listing.directory.get(), name, bytes, files));
        }
    }
    if (!names || (lines.empty() && !listing.wholeDirectory)) {
        out.line(kFileNotFound);
        return 1;
    }
    out.line(" Directory of " + listing.shown);
    out.line("");
    for (const std::string& line : lines) out.line(line);
    out.line("  " + std::to_string(files) + " file(s)  " + std::to_string(bytes) + " bytes");
    return 0;
}

// --- ECHO ---

int runEcho(const BuiltinCall& call, Session& session, const Streams&, Printer& out) {
    if (!call.attached) {
        if (call.text.empty()) {
            out.line(session.echoOn ? kEchoOn : kEchoOff);
            return 0;
        }
        if (equalsIgnoreCase(call.text, "ON") || equalsIgnoreCase(call.text, "OFF")) {
            session.echoOn = equalsIgnoreCase(call.text, "ON");
            return 0;
        }
    }
    out.line(call.text);
    return 0;
}

// --- TYPE ---

// A file that reports no size (/proc, /sys) is read to its end, up to this.
constexpr std::size_t kUnsizedLimit = 1 << 20;

// Copies until the end of input or `limit` bytes. False on a read error;
// a write error stays in `out`.
bool copyFrom(int fd, std::size_t limit, Printer& out) {
    char buffer[65536];
    while (limit > 0 && out.error == 0) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        limit -= static_cast<std::size_t>(got);
        out.text(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    return true;
}

// How much of a file to copy, from its size: all of it, or up to the limit
// when it reports none.
std::size_t copyLimit(const struct stat& info) {
    return info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : kUnsizedLimit;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The limit for each name as TYPE begins. With the output appended to a
// file named more than once, each copy would otherwise take in the copies
// before it, and the file would double at every name. The output itself is
// copied as it was then even when it was empty: it only grows by our own
// writes, and would otherwise pass for a file that reports no size.
std::vector<std::size_t> limitsAtStart(const Session& session,
                                       const std::vector<std::string>& names, int output) {
    struct stat written {};
    const bool toFile = ::fstat(output, &written) == 0 && S_ISREG(written.st_mode);
    std::vector<std::size_t> limits;
    for (const std::string& name : names) {
        struct stat info {};
        const Result<WalkEnd> end = walkToName(session, name);
        const bool known = end && ::fstatat(end->folder.get(), end->name.c_str(), &info, 0) == 0;
        if (known && toFile && sameFile(info, written))
            limits.push_back(static_cast<std::size_t>(info.st_size));
        else
            limits.push_back(known ? copyLimit(info) : kUnsizedLimit);
    }
    return limits;
}

// What a name that is no regular file is, for TYPE's message.
std::string_view kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    return "not a file";
}

// Regular files only: a FIFO or device could block forever, and is never
// opened. Only the bytes the file held when opened are copied, and no more
// than `limit`: with the output appended to the same file, reading to its
// end would never finish. Another account's link on the way is never
// followed. The problem is the line to show.
Result<> copyFile(const Session& session, const std::string& name, std::size_t limit,
                  Printer& out) {
    const Result<WalkEnd> end = walkToName(session, name);
    const Problem failed{end.problem().empty() ? std::string(kFileNotFound)
                                               : accessDenied(end.problem())};
    if (!end) return failed;
    struct stat info {};
    if (::fstatat(end->folder.get(), end->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return Problem{message(kNotAFile, {name, kindOf(info.st_mode)})};
    const UniqueDescriptor file(
        ::openat(end->folder.get(), end->name.c_str(),
                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return failed;
    if (!copyFrom(file.get(), std::min(copyLimit(info), limit), out)) return failed;
    return {};
}

// NUL gives nothing, CON what is typed on the terminal up to its end.
bool copyDevice(Device device, const Session& session, Printer& out) {
    const UniqueDescriptor fd = openDevice(device, true, session);
    return fd.valid() && copyFrom(fd.get(), SIZE_MAX, out);
}

int runType(const BuiltinCall& call, Session& session, const Streams&, Printer& out) {
    if (call.arguments.empty()) {
        out.line(kParameterMissing);
        return 1;
    }
    int status = 0;
    const std::vector<std::size_t> limits = limitsAtStart(session, call.arguments, out.fd);
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        const std::string& name = call.arguments[i];
        const Device device = deviceOf(name);
        if (device != Device::None) {
            if (!copyDevice(device, session, out)) {
                out.line(std::string(kNoDevice) + name);
                status = 1;
            }
        } else if (const Result<> copied = copyFile(session, name, limits[i], out); !copied) {
            out.line(copied.problem());
            status = 1;
        }
    }
    return status;
}

// --- REM, EXIT ---

int runRem(const BuiltinCall&, Session&, const Streams&, Printer&) { return 0; }

int runExit(const BuiltinCall& call, Session& session, const Streams&, Printer& out) {
    int status = 0;
    if (!call.arguments.empty()) {
        const std::string& text = call.arguments.front();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
        if (error != std::errc() || end != text.data() + text.size()) {
            out.line(kInvalidNumber);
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
    std::string_view help;  // set: a word starting with / is a switch, and /? shows this
};

constexpr Builtin kBuiltins[] = {
    {"DEL", "/", true, runDel, kDelHelp}, {"ERASE", "/", true, runDel, kDelHelp},
    {"CD", "./", true, runCd, {}},        {"CHDIR", "./", true, runCd, {}},
    {"DIR", "/", true, runDir, kDirHelp}, {"ECHO", ".", false, runEcho, {}},
    {"TYPE", "", false, runType, {}},     {"REM", "", false, runRem, {}},
    {"EXIT", "", false, runExit, {}},
};

// As on DOS, / starts a switch wherever it stands, never a path. None but
// /? is known, and either answers before anything is done.
std::optional<int> answerToSwitch(const Builtin& builtin, const BuiltinCall& call, Printer& out) {
    if (builtin.help.empty()) return std::nullopt;
    for (const std::string& word : call.arguments) {
        if (!word.starts_with('/')) continue;
        if (word.starts_with("/?")) {
            out.text(builtin.help);
            return 0;
        }
        out.line(std::string(kInvalidSwitch) + upperCase(word.substr(1, 1)));
        return 1;
    }
    return std::nullopt;
}

bool namesPlain(const Builtin& builtin, std::string_view word) {
    return equalsIgnoreCase(word, builtin.name);
}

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

bool isRemark(const CommandLine& line) {
    return line.hasCommand && equalsIgnoreCase(line.command, "REM");
}

std::optional<int> runBuiltin(const CommandLine& line, Session& session, const Streams& streams) {
    if (!line.hasCommand) return std::nullopt;
    for (const Builtin& builtin : kBuiltins) {
        const bool plain = namesPlain(builtin, line.command);
        if (!plain && !namesAttached(builtin, line.command)) continue;
        Printer out{streams.out};
        const BuiltinCall call =
            plain ? BuiltinCall{line.arguments, line.tail, false} : attachedCall(builtin, line);
        const std::optional<int> switched = answerToSwitch(builtin, call, out);
        const int status = switched ? *switched : builtin.run(call, session, streams, out);
        if (out.error == 0) return status;
        writeLine(streams.err, writeErrorMessage(out.error));
        return 1;
    }
    return std::nullopt;
}

}  // namespace vorsk::cmd
