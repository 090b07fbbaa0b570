#include "program/program_arguments.h"

#include <cstdio>

#include "base/product.h"
#include "base/quoted_argument.h"

namespace vorsk {

namespace {
constexpr std::string_view kHelpOption = "--help";
// The help switch of DOS and Windows programs, taken on every platform.
constexpr std::string_view kDosHelpOption = "/?";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kNotWritten = "vorskutil: cannot write to standard output\n";

constexpr std::string_view kHelpText =
    "Usage: vorskutil [--help | --version]\n"
    "\n"
    "The maintenance utility of Vorskaldreach, an add-on module of LORD II.\n"
    "Run without arguments in a terminal of at least 80x25, it shows an option\n"
    "screen:\n"
    "  A  about the author              D  reset the add-on's quest\n"
    "  B  uninstall the add-on          E  the author's contact page\n"
    "  C  reindex the game's modules    Q or Esc  quit\n"
    "B, C and D run their command lines through the interpreter that COMSPEC\n"
    "names, or else the bundled vorskcmd installed beside vorskutil (cmd.exe\n"
    "on Windows).\n"
    "\n"
    "  --help, /? show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The keys, the environment and the exit status: man vorskutil\n";

std::string versionText() {
    return "vorskutil " + std::string(kProductVersion) + "\n" + std::string(kRightsNotice) + "\n";
}

ArgumentAnswer refusal(std::string_view argument) {
    return {
        false,
        {},
        "vorskutil: unknown argument " + quotedArgument(argument) + " (try 'vorskutil --help')\n",
        kRefusedStartStatus};
}
}  // namespace

ArgumentAnswer answerArguments(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return {true, {}, {}, 0};
    const std::string_view option = arguments[0];
    const bool help = option == kHelpOption || option == kDosHelpOption;
    if (!help && option != kVersionOption) return refusal(option);
    // An option answers alone; a word after it is as unknown as any other.
    if (arguments.size() > 1) return refusal(arguments[1]);
    if (help) return {false, std::string(kHelpText), {}, 0};
    return {false, versionText(), {}, 0};
}

int answerOnStandardStreams(const ArgumentAnswer& answer) {
    // NOLINTNEXTLINE(cert-err33-c): a failure could only be told on standard error itself
    std::fputs(answer.err.c_str(), stderr);
    const bool written = std::fputs(answer.out.c_str(), stdout) != EOF;
    if (!written || std::fflush(stdout) != 0) {
        // NOLINTNEXTLINE(cert-err33-c): nowhere is left to tell of this one failing
        std::fputs(kNotWritten.data(), stderr);
        return 1;
    }
    return answer.status;
}

}  // namespace vorsk
