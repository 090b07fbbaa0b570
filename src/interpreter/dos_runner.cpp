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

#include "interpreter/directory_listing.h"
#include "interpreter/dos_destinations.h"
#include "interpreter/dos_names.h"
#include "interpreter/dos_private_folder.h"
#include "interpreter/dos_program_kind.h"
#include "interpreter/dos_rules.h"
#include "interpreter/externals.h"
#include "interpreter/mirror_channel.h"
#include "interpreter/mirror_session.h"
#include "interpreter/output.h"
#include "interpreter/screen_painter.h"
#include "process/child_start.h"
#include "process/trust_rule.h"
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
constexpr std::string_view kNotRunThere = " not run: ";
constexpr std::string_view kNoMirror = "Cannot use vmirror.com beside vorskcmd: ";
constexpr std::string_view kNoMirrorLine = "Cannot open a pseudo-terminal for the DOS screen";
// The DOS-side half of the screen mirror, installed beside this program.
constexpr std::string_view kInstalledMirror = "vmirror.com";
// The emulator finds the game folder as a descriptor it inherits, so that
// C: is the folder entered, not whatever its name leads to later.
constexpr int kFirstFreeDescriptor = 3;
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
        if (!runnableUnderDos(name)) continue;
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

EmulatorFolders foldersOf(const PrivateFolder& folder, int game, const MirrorChannel& channel) {
    return {folder.path(kHomeFolder), descriptorPath(game), folder.path(kWorkFolder), channel.port};
}

// What one run's emulator is given: its folders, the mirror's line and ends.
struct EmulatorSetting {
    const PrivateFolder& folder;
    int game;
    const MirrorChannel& channel;
    const MirrorIo& io;
};

EmulatorEnd runEmulator(const EmulatorProfile& profile, const ExternalProgram& emulator,
                        const EmulatorSetting& setting, TextScreen& screen) {
    const PrivateFolder& folder = setting.folder;
    const std::string configuration = folder.path(profile.configurationFile);
    const ProgramStart program =
        planStart(emulator.opened, profile.arguments(emulator.path.string(), configuration));
    std::vector<std::string> inherited;
    for (char** entry = environ; *entry != nullptr; ++entry) inherited.emplace_back(*entry);
    std::vector<std::string> entries =
        profile.environment(inherited, foldersOf(folder, setting.game, setting.channel));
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
        end = superviseMirrored(std::get<Child>(started), signals, setting.io, screen);
    // Every ending signal still pending is taken, so that none strikes when
    // they are unblocked.
    discardPendingSignals(signals);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    return end;
}

std::string inWork(std::string_view name) {
    return std::string(kWorkFolder) + "/" + std::string(name);
}

// The helper beside this program, opened once and trusted like a program,
// then copied from that descriptor.
std::string copyMirror(const PrivateFolder& folder, const Session& session) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "cannot find this program's folder";
    const UniqueDescriptor beside(
        ::open(self.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!beside.valid()) return "cannot open " + self.parent_path().string();
    const TrustCheck check = openTrusted(beside.get(), self.parent_path().string(),
                                         kInstalledMirror, session.runner, ExecuteBit::NotNeeded);
    if (!check.program) return check.problem;
    if (!copyProgram(check.program->file.get(), folder, inWork(kMirrorFile)))
        return "cannot copy it";
    return {};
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
             const Preparation& preparation, const PrivateFolder& folder, int game,
             const MirrorChannel& channel) {
    return folder.makeFolder(kHomeFolder) && folder.makeFolder(kWorkFolder) &&
           copyProgram(program.file, folder, inWork(preparation.copyName)) &&
           folder.writeFile(inWork(kScreenFile), screenFile(preparation.screen)) &&
           folder.writeFile(inWork(kRunBatchFile),
                            runBatch(preparation.copyName, program.kind, preparation.tail,
                                     preparation.output, emulator.shell)) &&
           folder.writeFile(emulator.configurationFile,
                            emulator.configuration(foldersOf(folder, game, channel)));
}

// DOS text to this host's as it streams past: CR LF becomes LF, also when
// a read ends between the two.
bool copyDosText(const UniqueDescriptor& file, int to) {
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
bool handOnOutput(const Destinations& where, const PrivateFolder& folder, const TextScreen& screen,
                  bool utf8, const Streams& streams) {
    if (where.output == DosOutput::File &&
        !copyDosText(folder.openFile(inWork(kOutputFile)), streams.out))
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
    const PrivateFolder::Made made = PrivateFolder::make(session.runner, profile.fitsConfiguration);
    for (const std::string& skipped : made.skipped) writeLine(streams.err, skipped);
    // The folder entered, held open, for the emulator to inherit: left open
    // across its start, and above the standard streams the start takes over.
    const UniqueDescriptor game(::fcntl(session.directory.get(), F_DUPFD, kFirstFreeDescriptor));
    const Destinations where = destinationsFor(streams);
    TextScreen screen = session.dosScreen.value_or(TextScreen{});
    const std::string copyName = dosFileName(program.name, program.kind);
    MirrorChannel channel;
    if (!openMirrorChannel(channel)) {
        writeLine(streams.err, kNoMirrorLine);
        return 1;
    }
    if (!game.valid() || !made.folder ||
        !prepare(profile, program, {copyName, tail.text, where.output, screen}, *made.folder,
                 game.get(), channel)) {
        writeLine(streams.err, std::string(kNoPrivateFolder) + std::string(profile.program));
        return 1;
    }
    const PrivateFolder& folder = *made.folder;
    if (const std::string problem = copyMirror(folder, session); !problem.empty()) {
        writeLine(streams.err, std::string(kNoMirror) + problem);
        return 1;
    }
    // Under the program that handed its screen over, the display is its
    // screen model, which reads UTF-8; alone, ours starts blank.
    const MirrorIo io{.line = channel.master.get(),
                      .keys = streams.in,
                      .display = where.display,
                      .utf8 = session.dosScreen.has_value() || localeIsUtf8(),
                      .clearFirst = !session.dosScreen.has_value()};
    const EmulatorEnd end =
        runEmulator(profile, emulator, {folder, game.get(), channel, io}, screen);
    if (session.dosScreen) session.dosScreen = screen;
    ending = end.ending;
    if (!handOnOutput(where, folder, screen, io.utf8, streams)) {
        writeLine(streams.err, writeErrorMessage(errno));
        return 1;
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
    // C: is where the program writes, by names another account could
    // otherwise lead elsewhere with a link.
    if (const std::string drive =
            folderProblem(session.directory.get(), session.directoryName, session.runner);
        !drive.empty())
        return program.name + std::string(kNotRunThere) + drive;
    if (program.kind != ProgramKind::DosBatch) return {};
    const std::string refused = refusedOnDrive(session);
    return refused.empty() ? refused : program.name + std::string(kRefusedOnDrive) + refused;
}

}  // namespace

int runDosProgram(const EmulatorProfile& profile, const DosProgram& program, std::string_view words,
                  Session& session, const Streams& streams) {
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
