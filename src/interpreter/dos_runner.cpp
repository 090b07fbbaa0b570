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
constexpr std::string_view kFolderTemplate = "vorskdos.XXXXXX";
constexpr std::string_view kFallbackTemporary = "/tmp";
constexpr std::string_view kNoEmulator = " is a DOS program; install ";
constexpr std::string_view kNoEmulatorEnd = " to run it";
constexpr std::string_view kNotRun = " could not be run in ";
constexpr std::string_view kNoPrivateFolder = "Cannot make a private folder for dosbox";
// How long the emulator has after SIGTERM to close its files before it is killed.
constexpr std::time_t kGraceSeconds = 10;
constexpr int kInterruptedStatus = 128 + SIGINT;

// The private folder: HOME, configuration and drive D: of one run, gone
// with this object.
class PrivateFolder {
public:
    explicit PrivateFolder(const EmulatorProfile& emulator) {
        const char* temporary = std::getenv("TMPDIR");
        std::string base =
            temporary != nullptr && *temporary == '/' ? temporary : std::string(kFallbackTemporary);
        std::string pattern = base + "/" + std::string(kFolderTemplate);
        if (!emulator.fitsConfiguration(pattern))
            pattern = std::string(kFallbackTemporary) + "/" + std::string(kFolderTemplate);
        if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;  // mkdtemp makes it 0700
    }
    ~PrivateFolder() {
        if (root_.empty()) return;
        std::error_code error;
        fs::remove_all(root_, error);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool made() const { return !root_.empty(); }
    fs::path path(std::string_view name) const { return root_ / name; }

private:
    fs::path root_;
};

bool writeFile(const fs::path& path, std::string_view text) {
    const int file =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return false;
    const bool written = writeText(file, text);
    return ::close(file) == 0 && written;
}

// The checked file's bytes, read from its descriptor, never by its name.
bool copyProgram(int from, const fs::path& to) {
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
    return writeFile(to, bytes);
}

std::optional<std::string> readWhole(const fs::path& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) return std::nullopt;
    std::string text;
    std::array<char, 4096> block{};
    for (;;) {
        const ssize_t got = ::read(file, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(file);
    return text;
}

// The emulator must be a program this host runs, trusted like any other:
// the one the variable names, else dosbox along the search path (never the
// current directory, which is the game's).
std::optional<ExternalProgram> findEmulator(const EmulatorProfile& emulator, const Session& session,
                                            const Streams& streams) {
    std::vector<std::string> names;
    const char* chosen = std::getenv(std::string(emulator.variable).c_str());
    const std::string wanted =
        chosen != nullptr && *chosen != '\0' ? chosen : std::string(emulator.program);
    if (wanted.find('/') != std::string::npos) {
        names.push_back(wanted);
    } else {
        // Only absolute entries: a relative one would lead into the game's folder.
        for (const std::string& entry : searchPathEntries(session)) {
            if (entry.starts_with('/')) names.push_back((fs::path(entry) / wanted).string());
        }
    }
    for (const std::string& name : names) {
        Lookup lookup = findExternal(name, session);
        for (const std::string& skipped : lookup.skipped) writeLine(streams.err, skipped);
        if (lookup.program && lookup.program->kind == ProgramKind::Native)
            return std::move(lookup.program);
    }
    return std::nullopt;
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
        const int signal =
            terminated ? waitForSignal(signals, kGraceSeconds) : waitForSignal(signals);
        if (signal < 0 && errno == EAGAIN) emulator.signal(SIGKILL);
        if (signal <= 0 || signal == SIGCHLD) continue;
        if (signal == SIGINT || signal == SIGQUIT) end.interrupt = signal;
        if (signal == SIGTERM || signal == SIGHUP) end.ending = signal;
        if (!terminated) emulator.signal(SIGTERM);
        terminated = true;
    }
}

EmulatorFolders foldersOf(const PrivateFolder& folder) {
    return {folder.path(kHomeFolder).string(), ".", folder.path(kWorkFolder).string()};
}

EmulatorEnd runEmulator(const EmulatorProfile& profile, const ExternalProgram& emulator,
                        const PrivateFolder& folder, const Session& session) {
    const std::string configuration = folder.path(profile.configurationFile).string();
    const ProgramStart program =
        planStart(emulator.opened, profile.arguments(emulator.path.string(), configuration));
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
    std::vector<std::string> entries = profile.environment(inherited, foldersOf(folder));
    std::vector<char*> environment;
    environment.reserve(entries.size() + 1);
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const UniqueDescriptor log(::open(folder.path(profile.logFile).c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    const UniqueDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!log.valid() || !nothing.valid()) return {};

    const sigset_t signals = signalSet({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD});
    sigset_t saved;
    ::sigprocmask(SIG_BLOCK, &signals, &saved);
    ChildDescription description;
    description.program = &program;
    description.environment = environment.data();
    description.streams = {nothing.get(), log.get(), log.get()};
    description.directory = session.directory.get();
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

bool prepare(const EmulatorProfile& emulator, const DosProgram& program, std::string_view copyName,
             std::string_view tail, const PrivateFolder& folder) {
    std::error_code error;
    const fs::path work = folder.path(kWorkFolder);
    if (!fs::create_directory(folder.path(kHomeFolder), error) ||
        !fs::create_directory(work, error))
        return false;
    return copyProgram(program.file, work / copyName) &&
           writeFile(work / kRunBatchFile, runBatch(copyName, program.kind, tail)) &&
           writeFile(folder.path(emulator.configurationFile),
                     emulator.configuration(foldersOf(folder)));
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
    const PrivateFolder folder(profile);
    if (!folder.made()) {
        writeLine(streams.err, kNoPrivateFolder);
        return 1;
    }
    const std::string copyName = dosFileName(program.name, program.kind);
    if (!prepare(profile, program, copyName, tail.text, folder)) {
        writeLine(streams.err, kNoPrivateFolder);
        return 1;
    }
    const EmulatorEnd end = runEmulator(profile, emulator, folder, session);
    ending = end.ending;
    const fs::path work = folder.path(kWorkFolder);
    if (const auto output = readWhole(work / kOutputFile); output && !output->empty()) {
        if (!writeText(streams.out, fromDosText(*output))) {
            writeLine(streams.err, writeErrorMessage(errno));
            return 1;
        }
    }
    if (end.interrupt != 0 || end.ending != 0) return kInterruptedStatus;
    const auto recorded = readWhole(work / kStatusFile);
    const auto status = recorded ? readStatus(*recorded) : std::nullopt;
    if (!status) {
        writeLine(streams.err, program.name + std::string(kNotRun) + std::string(profile.program));
        return 1;
    }
    return *status;
}

}  // namespace

int runDosProgram(const EmulatorProfile& profile, const DosProgram& program, std::string_view words,
                  const Session& session, const Streams& streams) {
    const DosTail tail = dosTail(words);
    if (tail.problem != TailProblem::None) {
        writeLine(streams.err, tailProblemText(tail.problem));
        return 1;
    }
    const auto emulator = findEmulator(profile, session, streams);
    if (!emulator) {
        writeLine(streams.err, program.name + std::string(kNoEmulator) +
                                   std::string(profile.program) + std::string(kNoEmulatorEnd));
        return 1;
    }
    int ending = 0;
    const int status = runInFolder(profile, program, tail, *emulator, session, streams, ending);
    passOn(ending);
    return status;
}

}  // namespace vorsk::cmd
