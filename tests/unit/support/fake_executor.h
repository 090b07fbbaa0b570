#pragma once
// A command executor that starts nothing: it records each run (program,
// arguments, current directory) and can act on the console as the
// program's output would.
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "core/command_executor.h"
#include "core/console.h"

namespace vorsk::testing {

class FakeExecutor final : public CommandExecutor {
public:
    struct Run {
        std::string path;
        std::vector<std::string> args;
        std::string directory;
        TypedAhead typedAhead = TypedAhead::HandedOver;
    };

    StartResult execute(const std::string& path, const std::vector<std::string>& args,
                        Console& console, TypedAhead typedAhead) override {
        runs.push_back({path, args, currentDirectory(), typedAhead});
        if (whileRunning) whileRunning(console);
        return runs.size() == failOnRun ? failure : StartResult::Started;
    }

    // The command text of each run (the argument after "/C").
    std::vector<std::string> commands() const {
        std::vector<std::string> texts;
        for (const Run& run : runs) texts.push_back(run.args.size() > 2 ? run.args[2] : "");
        return texts;
    }

    static std::string currentDirectory() {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::current_path(error);
        return error ? std::string() : path.string();
    }

    std::vector<Run> runs;
    std::function<void(Console&)> whileRunning;
    std::size_t failOnRun = 0;  // 1-based; 0: every start succeeds
    StartResult failure = StartResult::Failed;
};

// Runs `step` and returns how the program ended; fails the test when it did
// not end.
template <typename Step>
ProgramEnd endingOf(Step&& step) {
    try {
        step();
    } catch (const ProgramEnd& end) {
        return end;
    }
    ADD_FAILURE() << "the step did not end the program";
    return {};
}

}  // namespace vorsk::testing
