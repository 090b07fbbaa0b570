#include "process/program_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/message.h"
#include "base/trimmed.h"
#include "process/path_walk.h"
#include "process/search_path.h"
#include "system/linux/linux_calls.h"

namespace vorsk {
namespace {
constexpr std::string_view kInterpreterNotAbsolute = "interpreter {} is not an absolute path";
constexpr std::string_view kInterpreterRefused = "interpreter {}: {}";
constexpr std::string_view kInterpreterScript = "interpreter {} is a script itself";
constexpr std::string_view kEntryRefused = "{} is {}";  // the entry, then why
constexpr std::string_view kPathNotRegular = "{} is not a regular file";
constexpr std::string_view kPathNotReadable = "{} is not readable";
constexpr std::string_view kNotOnSearchPath = "{} is not on the search path";
constexpr std::string_view kNoProgramNamed = "no program named";

// Why an entry is refused.
constexpr std::string_view kChanged = "changed while checked";
constexpr std::string_view kMissing = "missing";
constexpr std::string_view kNotReadable = "not readable";
constexpr std::string_view kTooManyOpen = "not readable: too many files are open";
constexpr std::string_view kNotReadableBecause = "not readable: {}";
constexpr std::string_view kNotExecutable = "not executable";
constexpr std::string_view kNotRegular = "not a regular file";

namespace fs = std::filesystem;

// How much of a file the kernel reads for its "#!" line.
constexpr std::size_t kScriptLineBytes = 256;
constexpr std::string_view kScriptMark = "#!";
constexpr std::string_view kSpaces = " \t";
constexpr int kFirstFreeDescriptor = 3;

// The candidate itself goes unnamed: the message names it already.
std::string about(const std::string& subject, std::string_view candidate, std::string_view what) {
    return subject == candidate ? std::string(what) : message(kEntryRefused, {subject, what});
}

// Why a file could not be opened, in the words of a refusal.
std::string openFailure(int error) {
    switch (error) {
        case ELOOP: return std::string(kChanged);
        case ENOENT: return std::string(kMissing);
        case EACCES: return std::string(kNotReadable);
        case EMFILE:
        case ENFILE: return std::string(kTooManyOpen);
        default: return message(kNotReadableBecause, {std::strerror(error)});
    }
}

TrustCheck refused(std::string problem) { return Problem{std::move(problem)}; }

bool isOwnGroup(gid_t group, const Operator& op) {
    return std::find(op.groups.begin(), op.groups.end(), group) != op.groups.end();
}

// As the kernel decides it: root needs any execute bit, others their class's.
bool mayExecute(const struct stat& info, const Operator& op) {
    if (op.id == 0) return (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    // The first class that matches decides alone: with mode 0055 the owner may not execute,
    // although group and others may.
    if (info.st_uid == op.id) return (info.st_mode & S_IXUSR) != 0;
    if (isOwnGroup(info.st_gid, op)) return (info.st_mode & S_IXGRP) != 0;
    return (info.st_mode & S_IXOTH) != 0;
}

// Never one of 0-2, which a started program's streams take over.
UniqueDescriptor aboveStandardStreams(int fd) {
    // A negative value passes straight through, leaving the errno of the failed open for the
    // caller to read. A low descriptor is copied to the first free number from 3 up.
    if (fd < 0 || fd >= kFirstFreeDescriptor) return UniqueDescriptor(fd);
    UniqueDescriptor low(fd);
    return UniqueDescriptor(fcntl(low.get(), F_DUPFD_CLOEXEC, kFirstFreeDescriptor));
}

// The interpreter path and its one optional argument, as the kernel reads
// them; nothing when the file is no "#!" script.
std::vector<std::string> scriptWords(int file) {
    std::array<char, kScriptLineBytes> buffer{};
    // Reading at a fixed offset leaves the file position at the start for whoever reads this
    // descriptor next.
    const ssize_t got = pread(file, buffer.data(), buffer.size(), 0);
    if (got <= 0) return {};
    std::string_view line(buffer.data(), static_cast<std::size_t>(got));
    if (!line.starts_with(kScriptMark)) return {};
    // In "#!/bin/sh" the newline is at 9, so 9 - 2 = 7 characters are kept. Without a newline,
    // npos - 2 is still more than what remains, and the rest of the bytes read is taken.
    line = line.substr(kScriptMark.size(), line.find('\n') - kScriptMark.size());
    line = trimmed(line, kSpaces);
    if (line.empty()) return {};
    const std::size_t end = std::min(line.find_first_of(kSpaces), line.size());
    std::vector<std::string> words{std::string(line.substr(0, end))};
    // All that follows the first word stays one argument, inner spaces included: "/usr/bin/env -S
    // a b" gives the two words "/usr/bin/env" and "-S a b".
    if (const std::string_view argument = trimmed(line.substr(end), kSpaces); !argument.empty())
        words.emplace_back(argument);
    return words;
}

// Opens and checks a script's interpreter into `program`; the problem when
// it may not run.
Result<> openInterpreter(OpenedProgram& program, const Operator& op) {
    program.interpreterWords = scriptWords(program.file.get());
    if (program.interpreterWords.empty()) return {};
    const std::string& path = program.interpreterWords.front();
    if (!path.starts_with('/')) return Problem{message(kInterpreterNotAbsolute, {path})};
    TrustCheck interpreter = openTrustedPath(path, op);
    if (!interpreter) return Problem{message(kInterpreterRefused, {path, interpreter.problem()})};
    if (!interpreter->interpreterWords.empty()) return Problem{message(kInterpreterScript, {path})};
    program.interpreter = std::move(interpreter->file);
    return {};
}

// The file at the end of the links, opened without following a link that
// was put there since it was looked at.
TrustCheck openFile(int directory, const std::string& name, const std::string& shown,
                    std::string_view candidate, const Operator& op, ExecuteBit executeBit) {
    UniqueDescriptor file = aboveStandardStreams(
        openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return refused(about(shown, candidate, openFailure(errno)));
    struct stat info {};
    const std::optional<EntryFacts> facts = entryFacts(file.get());
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !facts)
        return refused(about(shown, candidate, kChanged));
    if (const Verdict v = entryVerdict(*facts, op, Place::File); v.distrust != Distrust::None)
        return refused(about(shown, candidate, verdictText(v)));
    // A script is started through its interpreter, so the kernel would not
    // ask this itself.
    if (executeBit == ExecuteBit::Required && !mayExecute(info, op))
        return refused(about(shown, candidate, kNotExecutable));
    OpenedProgram program{std::move(file), std::string(candidate), {}, {}};
    if (const Result<> interpreter = openInterpreter(program, op); !interpreter)
        return refused(interpreter.problem());
    return program;
}

// A folder reached: itself and every folder above it pass the rule, or it
// is let go.
Result<UniqueDescriptor> checkedFolder(UniqueDescriptor folder, const std::string& shown,
                                       const Operator& op) {
    if (const Result<> trusted = trustedFolder(folder.get(), shown, op); !trusted)
        return Problem{trusted.problem()};
    return folder;
}

}  // namespace

TrustCheck openTrusted(int directory, std::string_view shownDirectory, std::string_view name,
                       const Operator& op, ExecuteBit executeBit) {
    const std::string candidate = joinedName(shownDirectory, name);
    // Every link on the way, and every folder a name is looked up in.
    const Result<WalkEnd> end = walkToEntry(directory, std::string(shownDirectory), name,
                                            {op, WalkRule::Folders, candidate});
    if (!end)
        return refused(end.problem().empty() ? about(candidate, candidate, kNotReadable)
                                             : end.problem());
    const std::string shownEntry = joinedName(end->shownFolder, end->name);
    // The folder holding a program may not be open to everyone, sticky or
    // not; the folders above it passed on the way.
    const Result<> trusted = end->checked == FolderCheck::None
                                 ? trustedFolder(end->folder.get(), end->shownFolder, op)
                                 : trustedFolderItself(end->folder.get(), end->shownFolder, op);
    if (!trusted) return refused(trusted.problem());
    struct stat info {};
    if (fstatat(end->folder.get(), end->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return refused(about(shownEntry, candidate, openFailure(errno)));
    if (!S_ISREG(info.st_mode)) return refused(about(shownEntry, candidate, kNotRegular));
    return openFile(end->folder.get(), end->name, shownEntry, candidate, op, executeBit);
}

TrustCheck openTrustedPath(std::string_view path, const Operator& op) {
    const fs::path written{std::string(path)};
    if (!written.has_filename()) return refused(message(kPathNotRegular, {path}));
    const fs::path parent = written.has_parent_path() ? written.parent_path() : fs::path(".");
    const UniqueDescriptor current = openDirectoryHandle(AT_FDCWD, ".");
    if (!current.valid()) return refused(message(kPathNotReadable, {path}));
    const Result<WalkedFolder> directory = walkToFolder(
        current.get(), directoryName(current.get(), "."), parent.string(), {op, WalkRule::Folders});
    // A walk that met no rule failed to open a part: errno says why.
    if (!directory)
        return refused(directory.problem().empty()
                           ? message(kEntryRefused, {path, openFailure(errno)})
                           : directory.problem());
    TrustCheck check =
        openTrusted(directory->folder.get(), directory->shown, written.filename().string(), op);
    // Named as written, not as the directory's name joined with the leaf.
    if (check) check->name = std::string(path);
    return check;
}

TrustCheck openTrustedCommand(std::string_view command, std::string_view searchPath,
                              const Operator& op) {
    if (command.empty()) return refused(std::string(kNoProgramNamed));
    if (command.find('/') != std::string_view::npos) return openTrustedPath(command, op);
    std::string problem = message(kNotOnSearchPath, {command});
    const std::string name(command);
    for (const std::string& entry : searchPathEntries(searchPath)) {
        if (!entry.starts_with('/')) continue;  // relative: the current directory's
        const Result<WalkedFolder> directory =
            walkToFolder(AT_FDCWD, ".", entry, {op, WalkRule::Folders});
        struct stat info {};
        if (!directory || fstatat(directory->folder.get(), name.c_str(), &info, 0) != 0) continue;
        TrustCheck check = openTrusted(directory->folder.get(),
                                       directoryName(directory->folder.get(), entry), name, op);
        if (check) {
            check->name = name;
            return check;
        }
        problem = check.problem();
    }
    return refused(std::move(problem));
}

Result<UniqueDescriptor> openTrustedFolder(const std::string& path, const Operator& op) {
    const UniqueDescriptor current = openDirectoryHandle(AT_FDCWD, ".");
    if (!current.valid()) return Problem{};
    Result<WalkedFolder> walked = walkToFolder(current.get(), directoryName(current.get(), "."),
                                               path, {op, WalkRule::Folders});
    if (!walked) return Problem{walked.problem()};
    return checkedFolder(std::move(walked->folder), walked->shown, op);
}

std::string directoryName(int directory, std::string_view fallback) {
    return descriptorTarget(directory).value_or(std::string(fallback));
}

}  // namespace vorsk
