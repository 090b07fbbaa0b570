#pragma once
// Starts one program on the console and waits for it; the runner's only
// contact with the system's process services, so that tests can stand in.
#include <string>
#include <vector>

namespace vorsk {

class Console;

enum class StartResult {
    Started,
    OutOfMemory,
    Failed,
    // Started and ended, and the interpreter said that the line's program
    // cannot run on this host at all (a DOS program without an emulator).
    CannotRunHere,
};

// Whether the keys typed ahead of a line (after the answer, while nothing
// read them) go to its program first, as the PC's one keyboard buffer gives
// them: the first line of an operation takes them. A later line takes
// only what is typed while it runs; what a line leaves unread goes back to
// the program's own next prompt, never to a later line.
enum class TypedAhead { HandedOver, Kept };

class CommandExecutor {
public:
    virtual ~CommandExecutor() = default;

    // Runs `path` with `args` (args[0] included) with the console as its
    // screen and keyboard. Returns once the program has ended and all of its
    // output is on the console; its exit status is not reported, only
    // whether its interpreter could not run the line's program here.
    virtual StartResult execute(const std::string& path, const std::vector<std::string>& args,
                                Console& console, TypedAhead typedAhead) = 0;
};

// An executor that can start nothing, for contexts that run no commands.
CommandExecutor& noCommandExecutor();

}  // namespace vorsk
