#include "interpreter/dos_runner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/dos_destinations.h"
#include "interpreter/dos_rules.h"
#include "interpreter/externals.h"
#include "interpreter/mirror_channel.h"
#include "interpreter/mirror_session.h"
#include "interpreter/output.h"
#include "interpreter/screen_painter.h"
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
constexpr std::string_view kNoMirror =
    "Cannot use vmirror.com beside vorskcmd: missing, or changeable by another account";
constexpr std::string_view kNoMirrorLine = "Cannot open a pseudo-terminal for the DOS screen";
// The DOS-side half of the screen mirror, installed beside this program.
constexpr std::string_view kInstalledMirror = "vmirror.com";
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

EmulatorFolders foldersOf(const PrivateFolder& folder, const MirrorChannel& channel) {
    return {folder.path(kHomeFolder).string(), ".", folder.path(kWorkFolder).string(),
            channel.port};
}

EmulatorEnd runEmulator(const EmulatorProfile& profile, const ExternalProgram& emulator,
                        const PrivateFolder& folder, const Session& session,
                        const MirrorChannel& channel, const MirrorIo& io, TextScreen& screen) {
    const std::string configuration = folder.path(profile.configurationFile).string();
    const ProgramStart program =
        planStart(emulator.opened, profile.arguments(emulator.path.string(), configuration));
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
    std::vector<std::string> entries = profile.environment(inherited, foldersOf(folder, channel));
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
        end = superviseMirrored(std::get<Child>(started), signals, io, screen);
    // Every ending signal still pending is taken, so that none strikes when
    // they are unblocked.
    discardPendingSignals(signals);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    return end;
}

// The helper beside this program, read from the descriptor that was checked.
bool copyMirror(const fs::path& to) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return false;
    const UniqueDescriptor helper(
        ::open((self.parent_path() / kInstalledMirror).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    if (!helper.valid() || ::fstat(helper.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Nothing another account can change runs.
    if ((status.st_uid != 0 && status.st_uid != ::getuid()) ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    return copyProgram(helper.get(), to);
}

// The screen as the helper loads it: cells as video memory holds them,
// then the cursor's column and row.
std::string screenFile(const TextScreen& screen) {
    std::string bytes;
    bytes.reserve(kTextCells * 2 + 2);
    for (const TextCell& cell : screen.cells) {
        bytes += static_cast<char>(cell.code);
        bytes += static_cast<char>(cell.attribute);
    }
    bytes += static_cast<char>(screen.column);
    bytes += static_cast<char>(screen.row);
    return bytes;
}

struct Preparation {
    std::string_view copyName;
    std::string_view tail;
    DosOutput output;
    const TextScreen& screen;
};

bool prepare(const EmulatorProfile& emulator, const DosProgram& program,
             const Preparation& preparation, const PrivateFolder& folder,
             const MirrorChannel& channel) {
    std::error_code error;
    const fs::path work = folder.path(kWorkFolder);
    if (!fs::create_directory(folder.path(kHomeFolder), error) ||
        !fs::create_directory(work, error))
        return false;
    return copyProgram(program.file, work / preparation.copyName) &&
           writeFile(work / kScreenFile, screenFile(preparation.screen)) &&
           writeFile(work / kRunBatchFile, runBatch(preparation.copyName, program.kind,
                                                    preparation.tail, preparation.output)) &&
           writeFile(folder.path(emulator.configurationFile),
                     emulator.configuration(foldersOf(folder, channel)));
}

// DOS text to this host's as it streams past: CR LF becomes LF, also when
// a read ends between the two.
bool copyDosText(const fs::path& from, int to) {
    const UniqueDescriptor file(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.valid()) return true;  // the program wrote nothing
    std::array<char, 65536> block{};
    bool carriageReturn = false;
    for (;;) {
        const ssize_t got = ::read(file.get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::string text = carriageReturn ? "\r" : "";
        text.append(block.data(), static_cast<std::size_t>(got));
        carriageReturn = text.ends_with('\r');
        if (carriageReturn) text.pop_back();
        if (!writeText(to, fromDosText(text))) return false;
    }
    return !carriageReturn || writeText(to, "\r");
}

// What the program sent to a file, then without a terminal its last screen.
bool handOnOutput(const Destinations& where, const fs::path& work, const TextScreen& screen,
                  bool utf8, const Streams& streams) {
    if (where.output == DosOutput::File && !copyDosText(work / kOutputFile, streams.out))
        return false;
    if (!where.linesAtEnd) return true;
    for (const std::string& line : screenLines(screen, utf8))
        if (!writeLine(streams.out, line)) return false;
    return true;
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
                const ExternalProgram& emulator, Session& session, const Streams& streams,
                int& ending) {
    const PrivateFolder folder(profile);
    MirrorChannel channel;
    if (!folder.made()) {
        writeLine(streams.err, kNoPrivateFolder);
        return 1;
    }
    if (!openMirrorChannel(channel)) {
        writeLine(streams.err, kNoMirrorLine);
        return 1;
    }
    const Destinations where = destinationsFor(streams);
    TextScreen screen = session.dosScreen.value_or(TextScreen{});
    const std::string copyName = dosFileName(program.name, program.kind);
    if (!prepare(profile, program, {copyName, tail.text, where.output, screen}, folder, channel)) {
        writeLine(streams.err, kNoPrivateFolder);
        return 1;
    }
    if (!copyMirror(folder.path(kWorkFolder) / kMirrorFile)) {
        writeLine(streams.err, kNoMirror);
        return 1;
    }
    // Under the program that handed its screen over, the display is its
    // screen model, which reads UTF-8; alone, ours starts blank.
    const MirrorIo io{.line = channel.master.get(),
                      .keys = streams.in,
                      .display = where.display,
                      .utf8 = session.dosScreen.has_value() || localeIsUtf8(),
                      .clearFirst = !session.dosScreen.has_value()};
    const EmulatorEnd end = runEmulator(profile, emulator, folder, session, channel, io, screen);
    if (session.dosScreen) session.dosScreen = screen;
    ending = end.ending;
    const fs::path work = folder.path(kWorkFolder);
    if (!handOnOutput(where, work, screen, io.utf8, streams)) {
        writeLine(streams.err, writeErrorMessage(errno));
        return 1;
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
                  Session& session, const Streams& streams) {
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
