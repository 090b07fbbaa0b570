#pragma once
// A throw-away directory tree for interpreter tests, removed afterwards:
//   root/game     the current directory of the lines under test
//   root/capture  where the lines' output is collected, out of the game's way
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "interpreter/line_runner.h"
#include "interpreter/session.h"

namespace vorsk::cmd::testing {

namespace fs = std::filesystem;

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "vorskcmd-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        // Canonical, so that it compares equal to what a child reports.
        root_ = fs::canonical(pattern);
        fs::create_directory(game());
        fs::create_directory(capture());
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const fs::path& root() const { return root_; }
    fs::path game() const { return root_ / "game"; }
    fs::path capture() const { return root_ / "capture"; }

    // CON leads to root/console, never to the terminal the tests run in.
    fs::path console() const { return root_ / "console"; }
    Session session() const {
        Session made = sessionIn(game().string());
        made.consolePath = console().string();
        return made;
    }

private:
    fs::path root_;
};

inline void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An executable shell script: the tests' stand-in for an external program.
inline void writeScript(const fs::path& path, std::string_view body) {
    writeFile(path, "#!/bin/sh\n" + std::string(body) + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

struct LineResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs a line in-process with standard output and error caught in files and
// standard input read from `input` (at its end at once when empty).
inline LineResult runCaptured(std::string_view line, Session& session,
                              const ScratchDirectory& scratch, std::string_view input = "") {
    const fs::path inPath = scratch.capture() / "in";
    const fs::path outPath = scratch.capture() / "out";
    const fs::path errPath = scratch.capture() / "err";
    writeFile(inPath, input);
    const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    LineResult result;
    result.status = runLine(line, session, Streams{in, out, err});
    ::close(in);
    ::close(out);
    ::close(err);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

}  // namespace vorsk::cmd::testing
