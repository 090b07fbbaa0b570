#include "interpreter/dos_runner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/directory_listing.h"
#include "interpreter/dos_names.h"
#include "interpreter/dos_private_folder.h"
#include "interpreter/dos_rules.h"
#include "interpreter/externals.h"
#include "interpreter/output.h"
#include "process/child_start.h"
#include "system/linux/linux_calls.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHomeFolder = "home";
constexpr std::string_view kWorkFolder = "work";
constexpr std::string_view kDosProgram = " is a DOS program; ";
constexpr std::string_view kInstall = "install ";
constexpr std::string_view kToRunIt = " to run it";
constexpr std::string_view kEmulatorMissing = " was not found";
constexpr std::string_view kEmulatorRefused = " was refused";
constexpr std::string_view kNotRun = " could not be run in ";
constexpr std::string_view kNoPrivateFolder = "Cannot make a private folder for ";
constexpr std::string_view kDeviceName = " has the name of a DOS device and cannot run";
constexpr std::string_view kRefusedOnDrive = " not run: drive C: holds ";
// The emulator finds the game folder as a descriptor it inherits, so that
// C: is the folder entered, not whatever its name leads to later.
constexpr int kFirstFreeDescriptor = 3;
// How long the emulator has after SIGTERM to close its files before it is
// killed: after Ctrl+C, and when the interpreter itself is being ended
// (whoever ends it waits only a little before killing it, folder and all).
constexpr std::time_t kGraceSeconds = 10;
constexpr std::time_t kEndingGraceSeconds = 1;
constexpr int kInterruptedStatus = 128 + SIGINT;

// The checked file's bytes, read from its descriptor, never by its name.
bool copyProgram(int from, const PrivateFolder& folder, const std::string& to) {
    std::string bytes;
    std::array<char, 65536> block{};
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, block.data(), block.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    return folder.writeFile(to, bytes);
}

// The emulator found, or why there is none (to follow "X is a DOS program; ").
struct EmulatorSearch {
    std::optional<ExternalProgram> program;
    std::string problem;
};

// The emulator must be a program this host runs, trusted like any other:
// the one the variable names, else the profile's along the search path
// (never the current directory, which is the game's).
EmulatorSearch findEmulator(const EmulatorProfile& emulator, const Session& session,
                            const Streams& streams) {
    std::vector<std::string> names;
    const char* chosen = std::getenv(std::string(emulator.variable).c_str());
    const std::string wanted =
        chosen != nullptr && *chosen != '\0' ? chosen : std::string(emulator.program);
    const bool named = wanted.find('/') != std::string::npos;
    if (named) {
        names.push_back(wanted);
    } else {
        // Only absolute entries: a relative one would lead into the game's folder.
        for (const std::string& entry : searchPathEntries(session)) {
            if (entry.starts_with('/')) names.push_back((fs::path(entry) / wanted).string());
        }
    }
    bool refused = false;
    for (const std::string& name : names) {
        Lookup lookup = findExternal(name, session);
        for (const std::string& skipped : lookup.skipped) writeLine(streams.err, skipped);
        refused = refused || !lookup.skipped.empty();
        if (lookup.program && lookup.program->kind == ProgramKind::Native)
            return {std::move(lookup.program), ""};
    }
    if (refused) return {std::nullopt, wanted + std::string(kEmulatorRefused)};
    if (named) return {std::nullopt, wanted + std::string(kEmulatorMissing)};
    return {std::nullopt,
            std::string(kInstall) + std::string(emulator.program) + std::string(kToRunIt)};
}

// A DOS batch runs whatever it names from the current drive first: none of
// the programs there may be one the trust rule refuses. The first refused
// one, with why; empty when there is none.
std::string refusedOnDrive(const Session& session) {
    const auto names = listDirectory(session.directory.get());
    if (!names) return session.directoryName + " is not readable";
    for (const std::string& name : *names) {
        if (!hasDosEnding(name)) continue;
        struct stat info {};
        if (::fstatat(session.directory.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(info.st_mode))
            continue;
        const TrustCheck check = openTrusted(session.directory.get(), session.directoryName, name,
                                             session.runner, ExecuteBit::NotNeeded);
        if (!check.program) return shownPath(session, name) + ", " + check.problem;
    }
    return {};
}

struct EmulatorEnd {
    int status = 1;     // the emulator's own; DOSBox's says nothing of the program
    int interrupt = 0;  // SIGINT or SIGQUIT when the operator broke in
    int ending = 0;     // SIGTERM or SIGHUP meant for the interpreter itself
};

// Waits for the emulator with the ending signals held back: Ctrl+C (which
// the terminal also sends the emulator, which ignores it) and the
// interpreter's own SIGTERM or SIGHUP become SIGTERM to the emulator, which
// closes its files and ends; SIGKILL only if it has not ended in time.
EmulatorEnd waitForEmulator(Child& emulator, const sigset_t& signals) {
    EmulatorEnd end;
    bool terminated = false;
    for (;;) {
        if (const ChildEvent event = emulator.wait(WNOHANG); event.state == ChildState::Ended) {
            end.status = event.status;
            return end;
        }
        const std::time_t grace = end.ending != 0 ? kEndingGraceSeconds : kGraceSeconds;
        const int signal = terminated ? waitForSignal(signals, grace) : waitForSignal(signals);
        if (signal < 0 && errno == EAGAIN) emulator.signal(SIGKILL);
        if (signal <= 0 || signal == SIGCHLD) continue;
        if (signal == SIGINT || signal == SIGQUIT) end.interrupt = signal;
        if (signal == SIGTERM || signal == SIGHUP) end.ending = signal;
        if (!terminated) emulator.signal(SIGTERM);
        terminated = true;
    }
}

EmulatorFolders foldersOf(const PrivateFolder& folder, int game) {
    return {folder.path(kHomeFolder), descriptorPath(game), folder.path(kWorkFolder)};
}

EmulatorEnd runEmulator(const EmulatorProfile& profile, const ExternalProgram& emulator,
                        const PrivateFolder& folder, int game) {
    const std::string configuration = folder.path(profile.configurationFile);
    const ProgramStart program =
        planStart(emulator.opened, profile.arguments(emulator.path.string(), configuration));
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
    std::vector<std::string> entries = profile.environment(inherited, foldersOf(folder, game));
    std::vector<char*> environment;
    environment.reserve(entries.size() + 1);
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const UniqueDescriptor log = folder.createFile(profile.logFile);
    const UniqueDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!log.valid() || !nothing.valid()) return {};

    const sigset_t signals = signalSet({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD});
    sigset_t saved;
    ::sigprocmask(SIG_BLOCK, &signals, &saved);
    // It starts in the private folder, whose files are the only ones it
    // reads as its own; the game folder it inherits, left open for it.
    ChildDescription description;
    description.program = &program;
    description.environment = environment.data();
    description.streams = {nothing.get(), log.get(), log.get()};
    description.directory = folder.descriptor();
    description.defaultSignals = signalSet({SIGINT, SIGQUIT, SIGTERM, SIGHUP});
    description.mask = saved;
    EmulatorEnd end;
    if (auto started = startChild(description); std::holds_alternative<Child>(started))
        end = waitForEmulator(std::get<Child>(started), signals);
    // Every ending signal still pending is taken, so that none strikes when
    // they are unblocked.
    discardPendingSignals(signals);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    return end;
}

std::string inWork(std::string_view name) {
    return std::string(kWorkFolder) + "/" + std::string(name);
}

bool prepare(const EmulatorProfile& emulator, const DosProgram& program, std::string_view copyName,
             std::string_view tail, const PrivateFolder& folder, int game) {
    return folder.makeFolder(kHomeFolder) && folder.makeFolder(kWorkFolder) &&
           copyProgram(program.file, folder, inWork(copyName)) &&
           folder.writeFile(inWork(kRunBatchFile),
                            runBatch(copyName, program.kind, tail, emulator.shell)) &&
           folder.writeFile(emulator.configurationFile,
                            emulator.configuration(foldersOf(folder, game)));
}

// Ends the interpreter the way the signal meant, now that the folder is gone.
void passOn(int ending) {
    if (ending == 0) return;
    // NOLINTNEXTLINE(cert-err33-c): the default action of a signal can always be set
    ::signal(ending, SIG_DFL);
    ::raise(ending);  // NOLINT(cert-err33-c): should it fail, the interpreter ends with its status
                      // anyway
}

int runInFolder(const EmulatorProfile& profile, const DosProgram& program, const DosTail& tail,
                const ExternalProgram& emulator, const Session& session, const Streams& streams,
                int& ending) {
    const PrivateFolder::Made made = PrivateFolder::make(session.runner, profile.fitsConfiguration);
    for (const std::string& skipped : made.skipped) writeLine(streams.err, skipped);
    const std::string copyName = dosFileName(program.name, program.kind);
    // The folder entered, held open, for the emulator to inherit: left open
    // across its start, and above the standard streams the start takes over.
    const UniqueDescriptor game(::fcntl(session.directory.get(), F_DUPFD, kFirstFreeDescriptor));
    if (!game.valid() || !made.folder ||
        !prepare(profile, program, copyName, tail.text, *made.folder, game.get())) {
        writeLine(streams.err, std::string(kNoPrivateFolder) + std::string(profile.program));
        return 1;
    }
    const PrivateFolder& folder = *made.folder;
    const EmulatorEnd end = runEmulator(profile, emulator, folder, game.get());
    ending = end.ending;
    if (const auto output = folder.readFile(inWork(kOutputFile)); output && !output->empty()) {
        if (!writeText(streams.out, fromDosText(*output))) {
            writeLine(streams.err, writeErrorMessage(errno));
            return 1;
        }
    }
    if (end.interrupt != 0 || end.ending != 0) return kInterruptedStatus;
    const auto recorded = folder.readFile(inWork(kStatusFile));
    const auto status = recorded ? readStatus(*recorded) : std::nullopt;
    if (!status) {
        writeLine(streams.err, program.name + std::string(kNotRun) + std::string(profile.program));
        return 1;
    }
    return *status;
}

// What keeps the program from running at all; empty when nothing does.
std::string refusal(const DosProgram& program, const DosTail& tail, const Session& session) {
    if (tail.problem != TailProblem::None) return std::string(tailProblemText(tail.problem));
    if (isDosDeviceName(program.name)) return program.name + std::string(kDeviceName);
    if (program.kind != ProgramKind::DosBatch) return {};
    const std::string refused = refusedOnDrive(session);
    return refused.empty() ? refused : program.name + std::string(kRefusedOnDrive) + refused;
}

}  // namespace

int runDosProgram(const EmulatorProfile& profile, const DosProgram& program, std::string_view words,
                  const Session& session, const Streams& streams) {
    const DosTail tail = dosTail(words);
    if (const std::string refused = refusal(program, tail, session); !refused.empty()) {
        writeLine(streams.err, refused);
        return 1;
    }
    EmulatorSearch emulator = findEmulator(profile, session, streams);
    if (!emulator.program) {
        writeLine(streams.err, program.name + std::string(kDosProgram) + emulator.problem);
        return 1;
    }
    int ending = 0;
    const int status =
        runInFolder(profile, program, tail, *emulator.program, session, streams, ending);
    passOn(ending);
    return status;
}

}  // namespace vorsk::cmd
