#include "interpreter/externals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/message.h"
#include "interpreter/directory_listing.h"
#include "interpreter/dos_names.h"
#include "interpreter/host_report.h"
#include "interpreter/output.h"
#include "interpreter/program_wait.h"
#include "process/child_start.h"

// POSIX leaves this declaration to the program; glibc has it only with _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

// In DOS's order of preference; the bare name comes first.
constexpr std::array<std::string_view, 4> kEndings = {"", ".COM", ".EXE", ".BAT"};

constexpr std::string_view kCannotExecute = "Cannot execute {}";
constexpr std::string_view kCannotExecuteBecause = "Cannot execute {}: {}";
constexpr std::string_view kInvalidDirectory = "Invalid directory";

struct Candidate {
    std::size_t ending = 0;
    bool exactCase = false;
    std::string name;
};

std::optional<Candidate> asCandidate(const std::string& entry, std::string_view name) {
    for (std::size_t i = 0; i < kEndings.size(); ++i) {
        const std::string wanted = std::string(name) + std::string(kEndings[i]);
        if (equalsIgnoreCase(entry, wanted)) return Candidate{i, entry == wanted, entry};
    }
    return std::nullopt;
}

bool isExecutable(int directory, const std::string& name) {
    return faccessat(directory, name.c_str(), X_OK, 0) == 0;
}

// Regular (through links), and executable or named like a DOS program (DOS
// has no execute bit); whether it may run is decided on the open file.
bool mayRun(int directory, const std::string& name) {
    struct stat info {};
    return fstatat(directory, name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode) &&
           (hasDosEnding(name) || isExecutable(directory, name));
}

// Preference: ending order, then a name typed in the stored case, then bytes.
bool preferred(const Candidate& a, const Candidate& b) {
    if (a.ending != b.ending) return a.ending < b.ending;
    if (a.exactCase != b.exactCase) return a.exactCase;
    return a.name < b.name;
}

constexpr std::string_view kSkipped = "Skipped {}: {}";

// Fills in the lookup's program when this directory supplies one.
void findIn(int directory, const std::string& shown, std::string_view name, const Session& session,
            Lookup& lookup) {
    const auto names = directory >= 0 ? listDirectory(directory) : std::nullopt;
    if (!names) return;
    std::vector<Candidate> candidates;
    for (const std::string& entry : *names) {
        if (auto candidate = asCandidate(entry, name)) candidates.push_back(std::move(*candidate));
    }
    std::sort(candidates.begin(), candidates.end(), preferred);
    for (const Candidate& candidate : candidates) {
        if (!mayRun(directory, candidate.name)) continue;
        const fs::path path = fs::path(shown) / candidate.name;
        const bool dosName = hasDosEnding(candidate.name);
        TrustCheck trust = openTrusted(directory, shown, candidate.name, session.runner,
                                       dosName ? ExecuteBit::NotNeeded : ExecuteBit::Required);
        if (trust) {
            const ProgramKind kind =
                dosName ? readProgramKind(trust->file.get(), candidate.name) : ProgramKind::Native;
            if (kind == ProgramKind::Native && !isExecutable(directory, candidate.name)) continue;
            lookup.program = ExternalProgram{path, std::move(*trust), kind};
            return;
        }
        lookup.skipped.push_back(message(kSkipped, {path.string(), trust.problem()}));
    }
}

// The folder as named, reached only through links the operator trusts; one
// it reaches through another account's is passed over with a line.
void findInFolder(const std::string& folder, std::string_view name, const Session& session,
                  Lookup& lookup) {
    const Result<WalkedFolder> directory = openDirectory(session, folder);
    const std::string shown = shownPath(session, folder);
    if (!directory.problem().empty())
        lookup.skipped.push_back(message(kSkipped, {shown, directory.problem()}));
    findIn(directory ? directory->folder.get() : -1, shown, name, session, lookup);
}

// --- starting ---

// Ctrl+C belongs to the running program: the interpreter ignores it while it
// waits, as system() does, and the child gets the default back.
struct IgnoredInterrupts {
    struct sigaction savedInt {};
    struct sigaction savedQuit {};

    IgnoredInterrupts() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGINT, &ignore, &savedInt);
        ::sigaction(SIGQUIT, &ignore, &savedQuit);
    }
    ~IgnoredInterrupts() {
        ::sigaction(SIGINT, &savedInt, nullptr);
        ::sigaction(SIGQUIT, &savedQuit, nullptr);
    }
    IgnoredInterrupts(const IgnoredInterrupts&) = delete;
    IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
};

// Found, and this host cannot start it: on the PC it would have run, so the
// program that started us stops before the lines that follow.
int notStarted(std::string_view line, const Session& session, const Streams& streams) {
    writeLine(streams.err, line);
    reportCannotRunHere(session);
    return 1;
}

int reportFailure(StartStep step, const fs::path& program, const Session& session,
                  const Streams& streams) {
    if (step == StartStep::Directory) return notStarted(kInvalidDirectory, session, streams);
    return notStarted(message(kCannotExecute, {program.string()}), session, streams);
}

}  // namespace

Lookup findExternal(std::string_view name, const Session& session) {
    Lookup lookup;
    const NameParts parts = splitName(name);
    if (parts.leaf.empty()) return lookup;
    if (name.find('/') != std::string_view::npos) {
        findInFolder(parts.directory, parts.leaf, session, lookup);
        return lookup;
    }
    findIn(session.directory.get(), session.directoryName, parts.leaf, session, lookup);
    for (const std::string& entry : searchPathEntries(session)) {
        if (lookup.program) break;
        findInFolder(entry, parts.leaf, session, lookup);
    }
    return lookup;
}

// The checked, open file is what runs, not a name looked up again: a link
// re-pointed or a file swapped after the check changes nothing. The program
// still gets the name it was found by as its own.
int runExternal(const ExternalProgram& program, const std::vector<std::string>& arguments,
                const Session& session, const Streams& streams) {
    // A directory removed since it was entered has no place for a program.
    struct stat directory {};
    if (::fstat(session.directory.get(), &directory) != 0 || directory.st_nlink == 0)
        return reportFailure(StartStep::Directory, program.path, session, streams);
    if (const Result<> possible = startable(program.opened); !possible)
        return notStarted(
            message(kCannotExecuteBecause, {program.path.string(), possible.problem()}), session,
            streams);
    std::vector<std::string> words{program.path.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const ProgramStart start = planStart(program.opened, std::move(words));
    ChildDescription description;
    description.program = &start;
    description.environment = environ;
    description.streams = {streams.in, streams.out, streams.err};
    description.directory = session.directory.get();
    description.defaultSignals = signalSet({SIGINT, SIGQUIT});
    // Once we are gone nobody waits for it, nor could end it later.
    description.signalAtOurEnd = SIGKILL;
    const IgnoredInterrupts ignored;
    auto started = startChild(description);
    if (auto* failure = std::get_if<StartFailure>(&started))
        return reportFailure(failure->step, program.path, session, streams);
    return waitForProgram(std::get<Child>(started));
}

}  // namespace vorsk::cmd
