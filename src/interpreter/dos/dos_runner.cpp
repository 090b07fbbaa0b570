#include "interpreter/dos/dos_runner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/message.h"
#include "base/result.h"
#include "interpreter/dos/dos_destinations.h"
#include "interpreter/dos/dos_drive_trust.h"
#include "interpreter/dos/dos_key_feed.h"
#include "interpreter/dos/dos_private_folder.h"
#include "interpreter/dos/dos_program_kind.h"
#include "interpreter/dos/dos_rules.h"
#include "interpreter/dos/emulator_start_library.h"
#include "interpreter/dos/helper_files.h"
#include "interpreter/dos/mirror_channel.h"
#include "interpreter/dos/mirror_session.h"
#include "interpreter/dos/program_place.h"
#include "interpreter/dos/screen_painter.h"
#include "interpreter/dos_names.h"
#include "interpreter/externals.h"
#include "interpreter/host_report.h"
#include "interpreter/output.h"
#include "process/child_start.h"
#include "process/trust_rule.h"
#include "process/word_list.h"
#include "system/file_bytes.h"
#include "system/linux/linux_calls.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHomeFolder = "home";
constexpr std::string_view kWorkFolder = "work";
constexpr std::string_view kDosProgram = "{} is a DOS program; {}";
constexpr std::string_view kEmulatorMissing = "{} was not found";
constexpr std::string_view kEmulatorRefused = "{} was refused";
constexpr std::string_view kNotRun = "{} could not be run in {}";
constexpr std::string_view kNotStarted = "Cannot start {}: {}";
constexpr std::string_view kNoPrivateFolder = "Cannot make a private folder for {}";
constexpr std::string_view kNoPrivateFolderFull =
    "Cannot make a private folder for {}: the file system of TMPDIR is full";
constexpr std::string_view kRanUnrecorded =
    "{} ran in {}, but its exit code could not be kept: the file system of its private folder "
    "(TMPDIR) is full";
constexpr std::string_view kDeviceName = "{} has the name of a DOS device and cannot run";
constexpr std::string_view kRefusedOnDrive = "{} not run: drive C: holds {}";
constexpr std::string_view kNotRunThere = "{} not run: {}";
constexpr std::string_view kNoMirror = "Cannot use vmirror.com: {}";
constexpr std::string_view kNoMirrorFull =
    "Cannot use vmirror.com: {}: the file system of TMPDIR is full";
constexpr std::string_view kNoMirrorLine = "Cannot open a pseudo-terminal for the DOS screen";
// The DOS-side half of the screen mirror (helper_files.h says where it is).
constexpr std::string_view kInstalledMirror = "vmirror.com";
// The emulator finds the game folder as a descriptor it inherits, so that
// C: is the folder entered, not whatever its name leads to later.
constexpr int kFirstFreeDescriptor = 3;
constexpr int kInterruptedStatus = 128 + SIGINT;

// The checked file's bytes, read from its descriptor, never by its name.
bool copyProgram(int from, const PrivateFolder& folder, const std::string& to) {
    const std::optional<std::string> bytes = readWholeFile(from);
    return bytes && folder.writeFile(to, *bytes);
}

// The emulator must be a program this host runs, trusted like any other:
// the one the variable names, else the profile's along the search path
// (never the current directory, which is the game's). The problem follows
// "X is a DOS program; ".
Result<ExternalProgram> findEmulator(const EmulatorProfile& emulator, const Session& session,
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
            return std::move(*lookup.program);
    }
    if (refused) return Problem{message(kEmulatorRefused, {wanted})};
    if (named) return Problem{message(kEmulatorMissing, {wanted})};
    return Problem{std::string(emulator.missingHint)};
}

// Where one run happens: its private folder, the folder entered held open
// for the emulator to inherit, the mirror's line, the start library when it
// applies, also inherited, and the line to the emulator's keyboard.
struct RunPlace {
    PrivateFolder::Made made;
    UniqueDescriptor game;
    MirrorChannel channel;
    UniqueDescriptor startLibrary;
    KeyFeed keys;
};

EmulatorFolders foldersOf(const EmulatorProfile& profile, const RunPlace& place) {
    const PrivateFolder& folder = *place.made.folder;
    std::string preload =
        place.startLibrary.valid() ? descriptorPath(place.startLibrary.get()) : "";
    if (place.keys.valid()) preload += (preload.empty() ? "" : ":") + place.keys.libraryPath();
    return {folder.path(kHomeFolder),
            descriptorPath(place.game.get()),
            folder.path(kWorkFolder),
            place.channel.port,
            preload,
            place.keys.readingNumber(),
            folder.path(profile.keyboardFile)};
}

// What one run's emulator is given: its place, ready, and the mirror's ends.
struct EmulatorSetting {
    const RunPlace& place;
    const MirrorIo& io;
};

// It starts in the private folder, whose files are the only ones it reads
// as its own; the game folder it inherits, left open for it. Its end, or
// the system's word for why it did not start.
Result<EmulatorEnd> runEmulator(const EmulatorProfile& profile, const ExternalProgram& emulator,
                                const EmulatorSetting& setting, TextScreen& screen) {
    const PrivateFolder& folder = *setting.place.made.folder;
    const std::string configuration = folder.path(profile.configurationFile);
    const ProgramStart program =
        planStart(emulator.opened, profile.arguments(emulator.path.string(), configuration));
    const WordList environment(
        profile.environment(ownEnvironment(), foldersOf(profile, setting.place)));
    const UniqueDescriptor log = folder.createFile(profile.logFile);
    const UniqueDescriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!log.valid() || !nothing.valid()) return Problem{std::strerror(errno)};

    const sigset_t signals = signalSet({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD});
    sigset_t saved;
    ::sigprocmask(SIG_BLOCK, &signals, &saved);
    ChildDescription description;
    description.program = &program;
    description.environment = environment.data();
    description.streams = {nothing.get(), log.get(), log.get()};
    description.directory = folder.descriptor();
    description.defaultSignals = signalSet({SIGINT, SIGQUIT, SIGTERM, SIGHUP});
    // Asked to end as Ctrl+C asks it, so that it writes its files out.
    description.signalAtOurEnd = SIGTERM;
    description.mask = saved;
    auto started = startChild(description);
    Result<EmulatorEnd> run = Problem{};
    if (auto* child = std::get_if<Child>(&started))
        run = superviseMirrored(*child, signals, setting.io, screen);
    else
        run = Problem{std::strerror(std::get<StartFailure>(started).error)};
    // Every ending signal still pending is taken, so that none strikes when
    // they are unblocked.
    discardPendingSignals(signals);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    return run;
}

std::string inWork(std::string_view name) {
    return std::string(kWorkFolder) + "/" + std::string(name);
}

// The helper, opened once and trusted like a program, then copied from
// that descriptor.
Result<> copyMirror(const PrivateFolder& folder, const Session& session) {
    const TrustCheck check = openHelperFile(kInstalledMirror, session.runner);
    if (!check) return Problem{check.problem()};
    if (!copyProgram(check->file.get(), folder, inWork(kMirrorFile)))
        return Problem{"cannot copy it"};
    return {};
}

// The screen as the helper loads it: cells as video memory holds them,
// then the cursor's column and row.
std::string screenFile(const TextScreen& screen) {
    std::string bytes;
    bytes.reserve(kCells * 2 + 2);
    for (const Cell& cell : screen.cells) {
        bytes += static_cast<char>(cell.code);
        bytes += static_cast<char>(cell.attribute);
    }
    bytes += static_cast<char>(screen.column);
    bytes += static_cast<char>(screen.row);
    return bytes;
}

struct Preparation {
    std::string_view copyName;  // on D:; empty when it runs from C: itself
    std::string_view program;   // its DOS path
    std::string_view tail;
    DosOutput output;
    const TextScreen& screen;
};

bool prepare(const EmulatorProfile& emulator, const DosProgram& program,
             const Preparation& preparation, const RunPlace& place) {
    const PrivateFolder& folder = *place.made.folder;
    return folder.makeFolder(kHomeFolder) && folder.makeFolder(kWorkFolder) &&
           (preparation.copyName.empty() ||
            copyProgram(program.file, folder, inWork(preparation.copyName))) &&
           folder.writeFile(inWork(kScreenFile), screenFile(preparation.screen)) &&
           folder.writeFile(inWork(kRunBatchFile),
                            runBatch(preparation.program, program.kind, preparation.tail,
                                     preparation.output, emulator.shell)) &&
           folder.writeFile(emulator.configurationFile,
                            emulator.configuration(foldersOf(emulator, place))) &&
           folder.writeFile(emulator.keyboardFile, emulator.keyboard());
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

// Whether the file system the private folder is on has no room left, which
// is why a file of the run could not be written.
bool isFull(const PrivateFolder& folder) {
    struct statvfs room {};
    return ::fstatvfs(folder.descriptor(), &room) == 0 &&
           (room.f_bavail == 0 || room.f_favail == 0);
}

// Fills the place for the run; the problem is the line for the error
// stream.
Result<> preparePlace(const EmulatorProfile& profile, const DosProgram& program,
                      const Preparation& preparation, const Session& session, RunPlace& place) {
    if (!openMirrorChannel(place.channel)) return Problem{std::string(kNoMirrorLine)};
    if (!place.game.valid() || !place.made.folder)
        return Problem{message(kNoPrivateFolder, {profile.program})};
    if (!prepare(profile, program, preparation, place))
        return Problem{message(isFull(*place.made.folder) ? kNoPrivateFolderFull : kNoPrivateFolder,
                               {profile.program})};
    if (const Result<> copied = copyMirror(*place.made.folder, session); !copied)
        return Problem{
            message(isFull(*place.made.folder) ? kNoMirrorFull : kNoMirror, {copied.problem()})};
    return {};
}

// The exit code the mirror recorded, or 1 with a line when there is none.
int recordedStatus(const EmulatorProfile& profile, const DosProgram& program,
                   const PrivateFolder& folder, const Streams& streams) {
    const auto recorded = folder.readFile(inWork(kStatusFile));
    if (const auto run = recorded ? readStatus(*recorded) : std::nullopt) {
        if (run->status != 0)
            for (const std::string& line : shortfallLines(program.name, run->shortfalls))
                writeLine(streams.err, line);
        return run->status;
    }
    // A tool that ran is never said not to have run: only its code was lost.
    writeLine(streams.err,
              message(isFull(folder) ? kRanUnrecorded : kNotRun, {program.name, profile.program}));
    return 1;
}

int runInFolder(const EmulatorProfile& profile, const DosProgram& program, const DosTail& tail,
                const ExternalProgram& emulator, Session& session, const Streams& streams,
                int& ending) {
    // The folder entered, held open, for the emulator to inherit: left open
    // across its start, and above the standard streams the start takes over.
    RunPlace place{
        PrivateFolder::make(session.runner),
        UniqueDescriptor(::fcntl(session.directory.get(), F_DUPFD, kFirstFreeDescriptor)),
        {},
        openEmulatorLibrary(profile.startLibrary, profile.startLibraryFits, emulator, session),
        // Without it the keys go through the mirror into the keyboard buffer.
        openKeyFeed(
            openEmulatorLibrary(profile.keyLibrary, profile.keyLibraryFits, emulator, session))};
    for (const std::string& skipped : place.made.skipped) writeLine(streams.err, skipped);
    const Destinations where = destinationsFor(streams);
    TextScreen screen = session.dosScreen.value_or(TextScreen{});
    const std::optional<std::string> onGameDrive =
        nameOnGameDrive(session.directory.get(), program.name, program.file);
    const std::string copyName = onGameDrive ? "" : dosFileName(program.name, program.kind);
    const std::string path =
        onGameDrive ? inRootOf(kGameDrive, *onGameDrive) : inRootOf(kWorkDrive, copyName);
    if (const Result<> prepared = preparePlace(
            profile, program, {copyName, path, tail.text, where.output, screen}, session, place);
        !prepared) {
        writeLine(streams.err, prepared.problem());
        reportCannotRunHere(session);
        return 1;
    }
    // Under the program that handed its screen over, the display is its
    // screen model, which reads UTF-8 and gives the terminal's own cursor
    // shape back at its end; alone, ours starts blank and its cursor shape,
    // which could not be given back, is left alone.
    const MirrorIo io{.line = place.channel.master.get(),
                      .keys = streams.in,
                      .keyFeed = place.keys.writing.get(),
                      .display = where.display,
                      .unreadKeys = session.hostReport.get(),
                      .utf8 = session.dosScreen.has_value() || localeIsUtf8(),
                      .terminalKeys = session.terminalKeys,
                      .clearFirst = !session.dosScreen.has_value(),
                      .shapes = session.dosScreen.has_value()};
    const Result<EmulatorEnd> run = runEmulator(profile, emulator, {place, io}, screen);
    if (!run) {
        writeLine(streams.err, message(kNotStarted, {emulator.path.string(), run.problem()}));
        reportCannotRunHere(session);
        return 1;
    }
    const EmulatorEnd& end = *run;
    if (session.dosScreen) session.dosScreen = screen;
    ending = end.ending;
    const PrivateFolder& folder = *place.made.folder;
    if (!handOnOutput(where, folder, screen, io.utf8, streams)) {
        writeLine(streams.err, writeErrorMessage(errno));
        return 1;
    }
    if (end.interrupt != 0 || end.ending != 0) return kInterruptedStatus;
    return recordedStatus(profile, program, folder, streams);
}

// Whether the program may run at all; the problem says what keeps it.
Result<> mayRun(const DosProgram& program, const DosTail& tail, const Session& session) {
    if (tail.problem != TailProblem::None)
        return Problem{std::string(tailProblemText(tail.problem))};
    if (isDosDeviceName(program.name)) return Problem{message(kDeviceName, {program.name})};
    // C: is where the program writes, by names another account could
    // otherwise lead elsewhere with a link.
    if (const Result<> drive =
            trustedFolder(session.directory.get(), session.directoryName, session.runner);
        !drive)
        return Problem{message(kNotRunThere, {program.name, drive.problem()})};
    if (const Result<> drive =
            trustedDrive(session.directory.get(), session.directoryName, session.runner);
        !drive)
        return Problem{message(kRefusedOnDrive, {program.name, drive.problem()})};
    return {};
}

}  // namespace

int runDosProgram(const EmulatorProfile& profile, const DosProgram& program, std::string_view words,
                  Session& session, const Streams& streams) {
    const DosTail tail = dosTail(words);
    if (const Result<> allowed = mayRun(program, tail, session); !allowed) {
        writeLine(streams.err, allowed.problem());
        return 1;
    }
    Result<ExternalProgram> emulator = findEmulator(profile, session, streams);
    if (!emulator) {
        writeLine(streams.err, message(kDosProgram, {program.name, emulator.problem()}));
        reportCannotRunHere(session);
        return 1;
    }
    int ending = 0;
    const int status = runInFolder(profile, program, tail, *emulator, session, streams, ending);
    passOn(ending);
    return status;
}

}  // namespace vorsk::cmd
