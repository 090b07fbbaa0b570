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

// The unattended forms of B, D and C, and whether each names a directory.
struct UnattendedOption {
    std::string_view option;
    MaintenanceOperation operation;
};
constexpr UnattendedOption kUnattendedOptions[] = {
    {"--uninstall", MaintenanceOperation::Uninstall},
    {"--reset-quest", MaintenanceOperation::ResetQuest},
    {"--reindex", MaintenanceOperation::Reindex},
};

constexpr std::string_view kHelpText =
    "Usage: vorskutil [--uninstall DIR | --reset-quest DIR | --reindex]\n"
    "       vorskutil --help | --version\n"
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
    "  --uninstall DIR    uninstall the add-on in DIR, as B does\n"
    "  --reset-quest DIR  reset the quest in DIR, as D does\n"
    "  --reindex          reindex, as C does\n"
    "                     (without the screen: output on standard output;\n"
    "                     exit 0 when run, 1 when refused or not found)\n"
    "  --help, /?         show this text and exit\n"
    "  --version          show the version and exit\n"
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
        kRefusedStartStatus,
        {}};
}

ArgumentAnswer missingDirectory(std::string_view option) {
    return {false,
            {},
            "vorskutil: " + std::string(option) + " needs a directory (try 'vorskutil --help')\n",
            kRefusedStartStatus,
            {}};
}

const UnattendedOption* unattendedOption(std::string_view option) {
    for (const UnattendedOption& known : kUnattendedOptions)
        if (known.option == option) return &known;
    return nullptr;
}

ArgumentAnswer unattended(const UnattendedOption& known,
                          std::span<const std::string_view> arguments) {
    const bool named = needsGameDirectory(known.operation);
    const std::size_t words = named ? 2 : 1;
    if (named && arguments.size() < 2) return missingDirectory(known.option);
    if (arguments.size() > words) return refusal(arguments[words]);
    ArgumentAnswer answer;
    answer.unattended =
        UnattendedRequest{known.operation, named ? std::string(arguments[1]) : std::string()};
    return answer;
}
}  // namespace

ArgumentAnswer answerArguments(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return {true, {}, {}, 0, {}};
    const std::string_view option = arguments[0];
    if (const UnattendedOption* known = unattendedOption(option))
        return unattended(*known, arguments);
    const bool help = option == kHelpOption || option == kDosHelpOption;
    if (!help && option != kVersionOption) return refusal(option);
    // An option answers alone; a word after it is as unknown as any other.
    if (arguments.size() > 1) return refusal(arguments[1]);
    if (help) return {false, std::string(kHelpText), {}, 0, {}};
    return {false, versionText(), {}, 0, {}};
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
