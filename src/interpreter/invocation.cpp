#include "interpreter/invocation.h"

#include <vector>

#include "base/message.h"
#include "base/product.h"
#include "base/quoted_argument.h"
#include "interpreter/dos_names.h"
#include "interpreter/line_reading.h"

namespace vorsk::cmd {

namespace {
constexpr int kWrongArgumentStatus = 2;
constexpr std::string_view kUnknownArgument =
    "vorskcmd: unknown argument {} (try 'vorskcmd --help')\n";

constexpr std::string_view kHelpText =
    "Usage: vorskcmd [/C command line]\n"
    "       vorskcmd --help | /? | --version\n"
    "\n"
    "A small DOS-style command interpreter, bundled with vorskutil so that\n"
    "lines such as \"Del Vorskl.Igm >nul\" mean what they mean on DOS.\n"
    "  /C line    run one line and exit with its status\n"
    "  (nothing)  read lines at a prompt until EXIT or the end of the input\n"
    "Built-in commands: CD (CHDIR), DEL (ERASE), DIR, ECHO, EXIT, REM, TYPE.\n"
    "Redirections: >, >> and <; NUL is the null device, CON the terminal.\n"
    "Other commands are looked up in the current directory, then along PATH,\n"
    "in any case; a program that others could have changed is skipped: it\n"
    "must be owned by you or root, writable by no one else but your own\n"
    "groups, and in directories that not everyone may change. What starts is\n"
    "the file that was checked. Names are taken from the current directory\n"
    "itself, never from a path rebuilt from its name.\n"
    "\n"
    "More: man vorskcmd\n";

constexpr std::string_view kHelpArguments[] = {"--help", "/?"};
constexpr std::string_view kVersionArgument = "--version";

bool isRunSwitch(std::string_view word) {
    return word.size() >= 2 && equalsIgnoreCase(word.substr(0, 2), "/C");
}

// "/C" may be followed by the line directly ("/Cdir") or in further words.
std::string joinedLine(std::span<const std::string_view> arguments) {
    std::vector<std::string_view> parts;
    if (arguments[0].size() > 2) parts.push_back(arguments[0].substr(2));
    for (std::size_t i = 1; i < arguments.size(); ++i) parts.push_back(arguments[i]);
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) line.push_back(' ');
        line.append(parts[i]);
    }
    return line;
}

// The command tail DOS would have handed over: the words, "/C" first,
// with one blank between each.
std::size_t tailLength(std::span<const std::string_view> arguments) {
    std::size_t length = arguments.size() - 1;
    for (const std::string_view word : arguments) length += word.size();
    return length;
}

Invocation answer(std::string out, std::string err = {}, int status = 0) {
    return {InvocationKind::Answer, {}, std::move(out), std::move(err), status};
}
Invocation refusal(std::string_view argument) {
    return answer({}, message(kUnknownArgument, {quotedArgument(argument)}), kWrongArgumentStatus);
}
}  // namespace

Invocation readInvocation(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments[0];
    if (isRunSwitch(first)) {
        if (tailLength(arguments) > kLongestCommandLine)
            return answer({}, std::string(kLineTooLong) + "\n", 1);
        return {InvocationKind::RunLine, joinedLine(arguments), {}, {}, 0};
    }
    const bool help = first == kHelpArguments[0] || first == kHelpArguments[1];
    if (!help && first != kVersionArgument) return refusal(first);
    // An option answers alone; a word after it is as unknown as any other.
    if (arguments.size() > 1) return refusal(arguments[1]);
    if (help) return answer(std::string(kHelpText));
    return answer("vorskcmd " + std::string(kProductVersion) + "\n" + std::string(kRightsNotice) +
                  "\n");
}

}  // namespace vorsk::cmd
