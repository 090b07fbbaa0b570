// The built executable, run as the utility's command runner runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/dos_names.h"
#include "scratch_directory.h"
#include "stale_stop.h"

// Runs the built vorskcmd in a child process and compares its exit status, standard output and
// standard error with exact expectations. A test first lays out scripts and files in a scratch
// tree, then starts a run through runC (one command line) or runInteractive (lines on standard
// input). Both end in runVorskcmd, which tests call directly when they need another output path, a
// closed descriptor or a callback. Runs within one test share the tree, so files changed by one
// command are seen by the next, while a ProcessResult holds its own copies of the captured text.
extern char** environ;

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;
using testing::writeScript;

// Only ever waited out when a run hangs.
constexpr auto kPatience = std::chrono::seconds(10);
// Lies outside 0 to 255, so it cannot be mistaken for an exit status, and differs from the -1 a
// result starts with.
constexpr int kHung = -2;

struct ProcessResult {
    // Stays -1 when vorskcmd itself died from a signal or could not be forked. 200 and 201 come
    // from the child before vorskcmd runs: a failed open or chdir, and a failed execve.
    int status = -1;  // kHung when the run had to be ended
    std::string out;
    std::string err;
};

// Starts vorskcmd in `directory` with PATH set to `searchPath`, standard
// input read from `input` and standard output written to `outPath` (a file
// of the scratch tree unless given); `closed`, when given, is closed before
// the start; `whileRunning` is told its process id once it has started. It
// runs in a process group of its own, which is ended when it does not end
// within the patience.
ProcessResult runVorskcmd(const ScratchDirectory& scratch, const fs::path& directory,
                          std::vector<std::string> arguments, const std::string& searchPath,
                          const std::string& input = "", fs::path outPath = {}, int closed = -1,
                          const std::function<void(pid_t)>& whileRunning = {}) {
    // Files rather than pipes: the parent has nothing to feed or drain while it waits. The 100001
    // bytes of the long echo case would overfill a default Linux pipe and block the child.
    const fs::path inPath = scratch.capture() / "stdin";
    if (outPath.empty()) outPath = scratch.capture() / "stdout";
    const fs::path errPath = scratch.capture() / "stderr";
    writeFile(inPath, input);

    // execve searches no PATH and runs after the chdir, so a relative program path would be looked
    // up from `directory`.
    arguments.insert(arguments.begin(), VORSKCMD_PATH);
    // The pointers lead into the strings of `arguments`, which must not change or move until
    // execve has run.
    std::vector<char*> argv;
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"PATH=" + searchPath};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Drops the inherited PATH so that the entry above is the only one. The comparison
        // includes the equals sign, so a variable whose name merely begins with PATH is kept.
        if (std::string_view(*entry).substr(0, 5) != "PATH=") environment.emplace_back(*entry);
    }
    // Gathered only once `environment` is complete: growing the vector moves its strings and would
    // leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // Opened before the chdir, so a relative capture path still means the one the parent reads
        // afterwards.
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit rather than exit: the child must not flush stdio buffers or run exit handlers
        // copied from the test process.
        if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(200);
        ::setpgid(0, 0);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Has to follow the dup2 calls, which would otherwise open the descriptor again.
        if (closed >= 0) ::close(closed);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(201);
    }
    // Runs in the parent, possibly before the child has reached execve, so a callback must wait
    // for its own sign that the program is up. The patience is counted from its return.
    if (child > 0 && whileRunning) whileRunning(child);
    ProcessResult result;
    int raw = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    pid_t waited = 0;
    // waitpid gives 0 while the child runs, its id once it has ended and -1 on error. It is asked
    // before the clock, so a run that ended just at the limit is still collected with its status.
    while (child > 0 && (waited = ::waitpid(child, &raw, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The negative id addresses the whole group, so programs started by vorskcmd end too, and
    // SIGKILL works even on stopped ones. The blocking waitpid then reaps the child.
    if (waited == 0 && child > 0) {
        ::kill(-child, SIGKILL);
        ::waitpid(child, &raw, 0);
        result.status = kHung;
    } else if (waited == child && WIFEXITED(raw)) {
        result.status = WEXITSTATUS(raw);
    }
    // /dev/full is a device that reads as endless zero bytes, so reading it back would never
    // finish; `out` stays empty instead.
    if (fs::is_regular_file(outPath)) result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

class VorskcmdBinary : public ::testing::Test {
protected:
    // The default search path is empty, not the caller's PATH, so the machine's own programs are
    // not found through it. Scripts run this way keep to shell built-ins.
    ProcessResult runC(std::vector<std::string> arguments, const std::string& searchPath = "") {
        return runVorskcmd(scratch_, scratch_.game(), std::move(arguments), searchPath);
    }

    ProcessResult runInteractive(const std::string& input, const std::string& searchPath = "") {
        return runVorskcmd(scratch_, scratch_.game(), {}, searchPath, input);
    }

    // On Linux a `>nul` taken as an ordinary name would create a file. The walk starts at the root
    // of the tree, so one left outside the game directory is found as well.
    bool anyNulFile() const {
        for (const auto& entry : fs::recursive_directory_iterator(scratch_.root())) {
            if (isNulDevice(entry.path().filename().string())) return true;
        }
        return false;
    }

    ScratchDirectory scratch_;
};

TEST_F(VorskcmdBinary, RunsTheUtilityLinesAsOneArgument) {
    const fs::path record = scratch_.root() / "record";
    // Writes the working directory, then one line per argument, so the expected record proves that
    // "Vorskl" came alone and `>nul` was not passed on. "shown" is printed outside the braces and
    // must be swallowed by the redirection.
    writeScript(scratch_.game() / "Igm",
                "{ pwd -P; printf '%s\\n' \"$@\"; } > '" + record.string() + "'; echo shown");
    writeFile(scratch_.game() / "VORSKL.IGM", "");
    writeFile(scratch_.game() / "vorskl1.idf", "");
    writeFile(scratch_.game() / "Vorskl3.Idf", "");

    const ProcessResult igm = runC({"/C", "Igm Vorskl >nul"});
    EXPECT_EQ(igm.status, 0);
    EXPECT_EQ(igm.out, "");
    EXPECT_EQ(readFile(record), scratch_.game().string() + "\nVorskl\n");

    // The spellings differ in case from the names on disk. VorHot.Ref does not exist, so its
    // message must vanish into Nul as well.
    for (const char* line :
         {"Del Vorskl.Igm >nul", "DEL VORSKL1.IDF >NUL", "Del VorHot.Ref >Nul"}) {
        const ProcessResult del = runC({"/C", line});
        EXPECT_EQ(del.out, "") << line;
        EXPECT_EQ(del.err, "") << line;
    }
    EXPECT_FALSE(fs::exists(scratch_.game() / "VORSKL.IGM"));
    EXPECT_FALSE(fs::exists(scratch_.game() / "vorskl1.idf"));
    EXPECT_TRUE(fs::exists(scratch_.game() / "Vorskl3.Idf"));
    EXPECT_FALSE(anyNulFile());
}

struct CommandCase {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

// gtest prints a failing case with this. The brackets keep empty words visible: /C, echo, a, an
// empty word and b print as [/C][echo][a][][b].
void PrintTo(const CommandCase& c, std::ostream* os) {
    for (const std::string& a : c.arguments) *os << '[' << a << ']';
}

class VorskcmdCommand : public VorskcmdBinary, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(VorskcmdCommand, ExitsWithTheLinesStatus) {
    const ProcessResult run = runC(GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_FALSE(anyNulFile());
}

INSTANTIATE_TEST_SUITE_P(
    Table, VorskcmdCommand,
    ::testing::Values(
        CommandCase{{"/C", "echo hi"}, 0, "hi\n", ""},
        CommandCase{{"/c", "echo hi"}, 0, "hi\n", ""},
        CommandCase{{"/C", "echo", "a", "b"}, 0, "a b\n", ""},
        CommandCase{{"/C", "echo", "a", "", "b"}, 0, "a  b\n", ""},
        CommandCase{{"/Cecho", "joined"}, 0, "joined\n", ""},
        CommandCase{{"/C", "exit 5"}, 5, "", ""},
        CommandCase{{"/C", "Del Missing.Igm"}, 1, "File not found\n", ""},
        CommandCase{{"/C", "Del Missing.Igm >nul"}, 1, "", ""},
        CommandCase{{"/C", "INDEXALL"}, 1, "", "Bad command or file name\n"},
        CommandCase{{"/C", ">"}, 1, "", "Syntax error\n"},
        CommandCase{{"/C", "echo \"unbalanced >nul"}, 0, "\"unbalanced >nul\n", ""},
        CommandCase{{"/C"}, 0, "", ""},
        // "/C", a blank and the line make a tail of at most 127 characters.
        CommandCase{{"/C", "echo " + std::string(119, 'x')}, 0, std::string(119, 'x') + "\n", ""},
        CommandCase{{"/C", "echo " + std::string(120, 'x')}, 1, "", "Line too long\n"},
        CommandCase{{"/C", "echo " + std::string(100000, 'x')}, 1, "", "Line too long\n"},
        CommandCase{{"/C", "echo", std::string(119, 'x')}, 0, std::string(119, 'x') + "\n", ""},
        CommandCase{{"/C", "echo", std::string(120, 'x')}, 1, "", "Line too long\n"},
        CommandCase{{"/X"}, 2, "", "vorskcmd: unknown argument '/X' (try 'vorskcmd --help')\n"},
        CommandCase{
            {"-C", "echo hi"}, 2, "", "vorskcmd: unknown argument '-C' (try 'vorskcmd --help')\n"},
        CommandCase{{"--help", "extra"},
                    2,
                    "",
                    "vorskcmd: unknown argument 'extra' (try 'vorskcmd --help')\n"},
        CommandCase{{"bad\x1b[2J"},
                    2,
                    "",
                    "vorskcmd: unknown argument 'bad\\x1b[2J' (try 'vorskcmd --help')\n"},
        CommandCase{{"--version"},
                    0,
                    "vorskcmd " VORSK_VERSION "\n(C)opyright 1998 ZaRGoTHiK Softwarez Inc.\n",
                    ""},
        CommandCase{{"/C", "/?"}, 1, "", "Bad command or file name\n"}));

// Help is the same text for both spellings, starts with the usage line and
// leaves nothing else behind.
TEST_F(VorskcmdBinary, HelpForBothSpellings) {
    const ProcessResult help = runC({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: vorskcmd [/C command line]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("DEL (ERASE)"), std::string::npos);
    const ProcessResult dosHelp = runC({"/?"});
    EXPECT_EQ(dosHelp.status, 0);
    EXPECT_EQ(dosHelp.out, help.out);
    EXPECT_FALSE(anyNulFile());
}

TEST_F(VorskcmdBinary, ExternalStatusAndSignalPassThrough) {
    writeScript(scratch_.game() / "INDEXALL.BAT", "exit 9");
    writeScript(scratch_.game() / "Killed", "kill -TERM $$");
    EXPECT_EQ(runC({"/C", "indexall"}).status, 9);
    // A program ended by a signal is reported as 128 plus its number, here 143 for SIGTERM.
    EXPECT_EQ(runC({"/C", "KILLED"}).status, 128 + 15);
}

TEST_F(VorskcmdBinary, FailedWriteOfItsOutputFailsTheRun) {
    const ProcessResult run =
        runVorskcmd(scratch_, scratch_.game(), {"/C", "echo hi"}, "", "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Write error: No space left on device\n");
}

// A program that stops itself is continued and goes on; one that stops
// whenever continued is ended, and vorskcmd reports it killed. Either way
// the run ends.
TEST_F(VorskcmdBinary, StoppedProgramIsContinuedOrEnded) {
    const fs::path bin = scratch_.root() / "bin";
    fs::create_directories(bin);
    writeScript(bin / "INDEXALL", "echo STOPPING\nkill -STOP $$\necho CONTINUED");
    // Each continuation meets the next SIGSTOP, so the script can never reach its last echo; only
    // being killed ends it.
    writeScript(bin / "STOPPER", "echo STOPPING\nwhile :; do kill -STOP $$; done\necho CONTINUED");
    const ProcessResult once = runC({"/C", "INDEXALL"}, bin.string());
    EXPECT_EQ(once.status, 0);
    EXPECT_EQ(once.out, "STOPPING\nCONTINUED\n");
    const ProcessResult always = runC({"/C", "stopper"}, bin.string());
    EXPECT_EQ(always.status, 128 + SIGKILL);
    EXPECT_EQ(always.out, "STOPPING\n");
}

// Ctrl+Z in a job-control shell stops vorskcmd with its program and fg
// continues both: a stop that is over by the time vorskcmd acts on it is
// not the program's own, however soon another comes. Two in a row would
// end the program were they taken for its own.
TEST_F(VorskcmdBinary, StoppedAndContinuedWithItsProgramGoesOn) {
    const fs::path bin = scratch_.root() / "bin";
    fs::create_directories(bin);
    const fs::path pidFile = scratch_.root() / "program.pid";
    const fs::path go = scratch_.root() / "go";
    // The loop gives up after 1000 sleeps of 0.01 s, so the program does not linger if the go file
    // never appears.
    writeScript(bin / "HELD", "echo $$ > '" + pidFile.string() + "'\necho started\n" +
                                  "i=0; while [ ! -e '" + go.string() +
                                  "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n" +
                                  "echo done");
    const auto twoStops = [&](pid_t vorskcmd) {
        pid_t program = 0;
        ASSERT_TRUE(testing::waitUntil([&] {
            // The shell creates the file before echo fills it; an empty file reads as 0 and the
            // wait goes on.
            return (program = static_cast<pid_t>(std::atoi(readFile(pidFile).c_str()))) > 0;
        })) << "the program did not start";
        for (int round = 0; round < 2; ++round)
            EXPECT_TRUE(testing::stopWithAStopThatIsOver(vorskcmd, program)) << "round " << round;
        // Written only after both rounds, so the program is still in its loop during each stop.
        writeFile(go, "");
    };
    // The script calls sleep, an external program, hence the system directories in the search
    // path.
    const ProcessResult run = runVorskcmd(scratch_, scratch_.game(), {"/C", "held"},
                                          bin.string() + ":/usr/bin:/bin", "", {}, -1, twoStops);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "started\ndone\n");
}

// An output that cannot be written fails the run, whatever was asked; with
// DEL's question unwritable nothing is deleted.
TEST_F(VorskcmdBinary, UnwritableOutputFailsTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        fs::path outPath;
        int closed;
        std::string err;
    };
    const std::string badDescriptor = "Write error: Bad file descriptor\n";
    const std::string full = "Write error: No space left on device\n";
    // With descriptor 2 closed nothing can be captured from it, so the DEL case expects an empty
    // text; the lost prompt is expected to end the run without a message. The DEL case has its "y"
    // ready, so Keep.txt survives only if the failed question stops the deletion.
    const Case cases[] = {
        {{"/C", "echo hi"}, "", {}, 1, badDescriptor}, {{"/C", "dir"}, "", {}, 1, badDescriptor},
        {{"--help"}, "", {}, 1, badDescriptor},        {{"--version"}, "", {}, 1, badDescriptor},
        {{"--help"}, "", "/dev/full", -1, full},       {{}, "rem the prompt is lost\n", {}, 1, ""},
        {{"/C", "del *.*"}, "y\n", {}, 2, ""},
    };
    writeFile(scratch_.game() / "Keep.txt", "kept");
    for (const Case& c : cases) {
        // The interactive case has no arguments, so its input labels it; back() on an empty vector
        // is undefined.
        SCOPED_TRACE(c.arguments.empty() ? c.input : c.arguments.back());
        const ProcessResult run =
            runVorskcmd(scratch_, scratch_.game(), c.arguments, "", c.input, c.outPath, c.closed);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(fs::exists(scratch_.game() / "Keep.txt"));
    }
}

// The answer to DEL's question is the next line of the same input; the
// lines after it are still run.
TEST_F(VorskcmdBinary, InteractiveDelTakesItsAnswerFromTheInput) {
    writeFile(scratch_.game() / "Vorskl.Igm", "");
    writeFile(scratch_.game() / "Keep.txt", "");
    const std::string prompt = scratch_.game().string() + ">";
    const ProcessResult run = runInteractive("del *.*\nn\necho after\ndel *.*\ny\n");
    // One prompt each for the first del, the echo, the second del and the end of input. The
    // questions and the echoed answers go to standard error and leave no trace here.
    EXPECT_EQ(run.out, prompt + prompt + "after\n" + prompt + prompt);
    EXPECT_EQ(run.err,
              "All files in directory will be deleted!\nAre you sure (Y/N)?n\n"
              "All files in directory will be deleted!\nAre you sure (Y/N)?y\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::is_empty(scratch_.game()));
}

TEST_F(VorskcmdBinary, InteractiveLoopShowsTheDirectoryAndStopsAtExit) {
    const std::string game = scratch_.game().string();
    const std::string root = scratch_.root().string();
    // The first line ends in CR LF, yet "hi" must come out without the CR. `cd ..` prints nothing,
    // so two prompts stand side by side, the second already showing the new directory.
    const ProcessResult run =
        runInteractive("echo hi\r\ncd ..\nDel Missing.Igm\nexit 4\necho never\n");
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, game + ">hi\n" + game + ">" + root + ">File not found\n" + root + ">");
}

TEST_F(VorskcmdBinary, InteractiveLoopEndsAtEndOfInputWithTheLastStatus) {
    // The last line has no newline and is still run; one more prompt appears before the end of
    // input is noticed.
    EXPECT_EQ(runInteractive("echo one\necho two").out, scratch_.game().string() + ">one\n" +
                                                            scratch_.game().string() + ">two\n" +
                                                            scratch_.game().string() + ">");
    EXPECT_EQ(runInteractive("Del Missing.Igm >nul\n").status, 1);
    EXPECT_EQ(runInteractive("").status, 0);
    // The first prompt is out before `echo off` takes effect; after it neither the next line nor
    // the end of input shows one.
    EXPECT_EQ(runInteractive("echo off\necho quiet\n").out, scratch_.game().string() + ">quiet\n");
}

// A line longer than DOS takes at its prompt is refused whole, and the
// next line runs.
TEST_F(VorskcmdBinary, InteractiveLineOfMoreThan127CharactersIsRefused) {
    const std::string prompt = scratch_.game().string() + ">";
    const std::string longest = "echo " + std::string(122, 'x');
    const ProcessResult run = runInteractive(longest + "\r\n" + longest + "y\necho " +
                                             std::string(100000, 'z') + " >made.txt\necho after\n");
    EXPECT_EQ(run.out, prompt + std::string(122, 'x') + "\n" + prompt + prompt + prompt +
                           "after\n" + prompt);
    EXPECT_EQ(run.err, "Line too long\nLine too long\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fs::exists(scratch_.game() / "made.txt"));
}

// Nothing after a line is taken with it, so a program started from one
// line reads the lines after it.
TEST_F(VorskcmdBinary, ProgramsReadTheRestOfTheInput) {
    writeScript(scratch_.game() / "Reader", "read answer; echo \"got $answer\"");
    // Reading ahead would move the file position shared with the program past "for the reader",
    // and its read would find nothing. "after" shows that the script in turn took just one line.
    const ProcessResult run = runInteractive("reader\nfor the reader\necho after\n");
    EXPECT_EQ(run.out, scratch_.game().string() + ">got for the reader\n" +
                           scratch_.game().string() + ">after\n" + scratch_.game().string() + ">");
}

}  // namespace
}  // namespace vorsk::cmd
