// Arbitrary command lines really run by the interpreter, in a throw-away
// tree made once per process:
//   root/            sentinel files that no line may touch
//   root/work/       the session's current directory, reset before each line
//   root/work/Vorskl.Dat/   a subdirectory with one file
// After each line: root is exactly as made, the subdirectory and its file
// are intact, no entry of work is named as the null device, work holds no
// new directory and no executable file, and no descriptor was left open.
//
// Safety: this runs real deletes. A line that could name anything outside
// work (a slash, a backslash, "..", also with quotes inside it, ~, $) or
// that holds a zero byte is not run at all; the search path is empty and
// work never holds an executable file, so no program can be started; CON
// leads to the null device, so no line waits on the terminal. Files this
// process writes are capped in size, so a runaway copy ends as a reported
// crash, not a full disk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/line_runner.h"
#include "interpreter/session.h"

namespace {

namespace fs = std::filesystem;

void check(bool holds) {
    if (!holds) std::abort();
}

struct FixedFile {
    std::string_view name;
    std::string_view text;
};

// Same names as in work, so that a delete escaping upwards would show.
constexpr FixedFile kSentinels[] = {
    {"VORSKL.IGM", "sentinel igm\n"},
    {"vorskl1.idf", "sentinel idf\n"},
    {"KEEP.TXT", "sentinel keep\n"},
};

constexpr FixedFile kWorkFiles[] = {
    {"VORSKL.IGM", "igm\n"},
    {"vorskl1.idf", "idf one\n"},
    {"Vorskl2.Idf", "idf two\n"},
    {"vorskl.TXT", "text\n"},
};

constexpr rlim_t kFileSizeCap = 32 << 20;

constexpr std::string_view kWorkName = "work";
constexpr std::string_view kSubdirectory = "Vorskl.Dat";
constexpr FixedFile kInner = {"QUEST.DAT", "quest\n"};

struct Scratch {
    fs::path root;
    fs::path work;
    fs::path subdirectory;
    int devNull = -1;
};

void writeFixed(const fs::path& directory, const FixedFile& file) {
    const fs::path path = directory / file.name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0);
    check(::write(fd, file.text.data(), file.text.size()) ==
          static_cast<ssize_t>(file.text.size()));
    ::close(fd);
}

bool holdsText(const fs::path& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got >= 0 && std::string_view(buffer, static_cast<std::size_t>(got)) == text;
}

std::set<std::string> entries(const fs::path& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void removeScratch();

const Scratch& scratch() {
    static const Scratch made = [] {
        std::string pattern = (fs::temp_directory_path() / "vorsk-run-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        Scratch result;
        result.root = fs::canonical(pattern);
        result.work = result.root / kWorkName;
        result.subdirectory = result.work / kSubdirectory;
        fs::create_directory(result.work);
        fs::create_directory(result.subdirectory);
        for (const FixedFile& file : kSentinels) writeFixed(result.root, file);
        writeFixed(result.subdirectory, kInner);
        result.devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        check(result.devNull >= 0);
        return result;
    }();
    return made;
}

void removeScratch() {
    std::error_code ignored;
    fs::remove_all(scratch().root, ignored);
}

// The program hands over lines of at most 124 characters; much longer ones
// only slow the run down (every word of a DEL lists the directory again).
constexpr std::size_t kLongestLine = 256;

// Quotes only group a word's characters: CD.". goes up as CD .. does.
std::string withoutQuotes(std::string_view line) {
    std::string kept(line);
    std::erase(kept, '"');
    return kept;
}

bool safeToRun(std::string_view line) {
    return line.size() <= kLongestLine &&
           line.find_first_of(std::string_view("/\\~$\0", 5)) == std::string_view::npos &&
           withoutQuotes(line).find("..") == std::string::npos;
}

bool isFixedWorkName(std::string_view name) {
    if (name == kSubdirectory) return true;
    for (const FixedFile& file : kWorkFiles) {
        if (name == file.name) return true;
    }
    return false;
}

// Files only: no line may ever create a directory, so one is a fault.
void resetWork(const Scratch& tree) {
    for (const std::string& name : entries(tree.work)) {
        if (isFixedWorkName(name)) continue;
        const fs::path path = tree.work / name;
        check(!fs::is_directory(fs::symlink_status(path)));
        fs::remove(path);
    }
    // Rewriting only what changed keeps truncations, which are slow, rare.
    for (const FixedFile& file : kWorkFiles) {
        if (!holdsText(tree.work / file.name, file.text)) writeFixed(tree.work, file);
    }
}

// "NUL" in any case, with or without one colon after it.
bool namesNullDevice(std::string_view name) {
    if (name.ends_with(':')) name.remove_suffix(1);
    if (name.size() != 3) return false;
    const auto is = [](char c, char lower) { return c == lower || c == lower - ('a' - 'A'); };
    return is(name[0], 'n') && is(name[1], 'u') && is(name[2], 'l');
}

void checkRoot(const Scratch& tree) {
    std::set<std::string> expected{std::string(kWorkName)};
    for (const FixedFile& file : kSentinels) {
        expected.insert(std::string(file.name));
        check(holdsText(tree.root / file.name, file.text));
    }
    check(entries(tree.root) == expected);
    check(fs::is_directory(fs::symlink_status(tree.work)));
}

void checkWork(const Scratch& tree) {
    check(fs::is_directory(fs::symlink_status(tree.subdirectory)));
    check(entries(tree.subdirectory) == std::set<std::string>{std::string(kInner.name)});
    check(holdsText(tree.subdirectory / kInner.name, kInner.text));
    for (const std::string& name : entries(tree.work)) {
        check(!namesNullDevice(name));
        if (name == kSubdirectory) continue;
        struct stat info {};
        check(::lstat((tree.work / name).c_str(), &info) == 0);
        check(S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0);
    }
}

// The lowest free descriptor: it moves up when one is left open.
int lowestFreeDescriptor(int any) {
    const int fd = ::fcntl(any, F_DUPFD_CLOEXEC, 0);
    check(fd >= 0);
    ::close(fd);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rlimit cap{};
    check(::getrlimit(RLIMIT_FSIZE, &cap) == 0);
    cap.rlim_cur = std::min(cap.rlim_max, kFileSizeCap);
    check(::setrlimit(RLIMIT_FSIZE, &cap) == 0);
    scratch();
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (!safeToRun(line)) return 0;
    const Scratch& tree = scratch();
    resetWork(tree);
    // Counted around the session: a CD swaps the directory it holds for one
    // opened later, so only what is open once the session is gone tells a leak.
    const int freeBefore = lowestFreeDescriptor(tree.devNull);
    {
        vorsk::cmd::Session session = vorsk::cmd::sessionIn(tree.work.string());
        // CON would otherwise read and write the terminal the fuzzer runs in.
        session.consolePath = "/dev/null";
        const vorsk::cmd::Streams streams{tree.devNull, tree.devNull, tree.devNull};
        vorsk::cmd::runLine(line, session, streams);
        check(session.directoryName.starts_with(tree.work.string()));
    }
    check(lowestFreeDescriptor(tree.devNull) == freeBefore);
    checkRoot(tree);
    checkWork(tree);
    return 0;
}
