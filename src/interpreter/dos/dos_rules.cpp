#include "interpreter/dos/dos_rules.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/trimmed.h"
#include "interpreter/dos_names.h"

namespace vorsk::cmd {
namespace {

constexpr std::size_t kLongestTail = 126;
constexpr int kHighestStatus = 255;
// The mirror's switch for writing the exit code of the program before it.
constexpr std::string_view kRecordStatus = " /S ";
constexpr std::string_view kRefusedInTail = "<>|";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kLongestBase = 8;
constexpr std::size_t kLongestExtension = 3;
constexpr std::string_view kStandInBase = "PROGRAM";
// How the mirror marks what the emulator refused the program.
constexpr char kLockLetter = 'L';
constexpr char kDpmiLetter = 'D';
// Short enough that a line with any 8.3 name fits the 80-column screen.
constexpr std::string_view kNoRecordLocks =
    " asked for record locks or SHARE, which dosbox does not provide";
constexpr std::string_view kNoDpmiHost =
    " asked for 32-bit DPMI services, which dosbox does not provide";
constexpr std::array<std::string_view, 5> kRunnerFiles = {kRunBatchFile, kOutputFile, kStatusFile,
                                                          kMirrorFile, kScreenFile};

bool isRefused(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return kRefusedInTail.find(c) != std::string_view::npos || (byte < 0x20 && c != '\t') ||
           byte == 0x7f;
}

std::string_view endingFor(std::string_view foundName, ProgramKind kind) {
    if (kind == ProgramKind::DosBatch) return ".BAT";
    const std::string upper = upperCase(foundName);
    return upper.ends_with(".EXE") ? ".EXE" : ".COM";
}

// In a batch file a single % starts a variable.
std::string escapePercent(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

}  // namespace

bool isDosName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("_-!#$&'()@^{}~").find(c) != std::string_view::npos;
    };
    return !base.empty() && base.size() <= kLongestBase && extension.size() <= kLongestExtension &&
           std::all_of(base.begin(), base.end(), allowed) &&
           std::all_of(extension.begin(), extension.end(), allowed);
}

std::string inRootOf(std::string_view drive, std::string_view file) {
    return std::string(drive) + "\\" + std::string(file);
}

DosTail dosTail(std::string_view words) {
    if (words.empty()) return {};
    const std::string text = " " + std::string(words);
    if (std::any_of(words.begin(), words.end(), isRefused) ||
        std::count(words.begin(), words.end(), '"') % 2 != 0) {
        return {"", TailProblem::Character};
    }
    if (text.size() > kLongestTail) return {"", TailProblem::TooLong};
    return {text, TailProblem::None};
}

std::string_view tailProblemText(TailProblem problem) {
    switch (problem) {
        case TailProblem::TooLong: return "Command tail too long for a DOS program";
        case TailProblem::Character:
            return "A DOS program's command tail cannot hold <, >, |, an unpaired \" or a control "
                   "character";
        case TailProblem::None: break;
    }
    return "";
}

std::string dosFileName(std::string_view foundName, ProgramKind kind) {
    std::string upper = upperCase(foundName);
    const bool runnersOwn =
        std::find(kRunnerFiles.begin(), kRunnerFiles.end(), upper) != kRunnerFiles.end();
    if (isDosName(foundName) && !runnersOwn) return upper;
    return std::string(kStandInBase) + std::string(endingFor(foundName, kind));
}

std::string runBatch(std::string_view program, ProgramKind kind, std::string_view tail,
                     DosOutput output, std::string_view shell) {
    const std::string drive = std::string(kWorkDrive) + "\\";
    const std::string line = std::string(program) + escapePercent(tail);
    const std::string mirror = drive + std::string(kMirrorFile);
    // No space before the > : it would end up in the program's tail.
    const std::string redirection = output == DosOutput::File
                                        ? ">" + drive + std::string(kOutputFile)
                                    : output == DosOutput::Discarded ? std::string(">NUL")
                                                                     : std::string();
    std::string text = "@ECHO OFF" + std::string(kLineEnd);
    text += mirror + " " + drive + std::string(kScreenFile) + std::string(kLineEnd);
    text += (kind == ProgramKind::DosBatch ? std::string(shell) + " /C " + line : line) +
            redirection + std::string(kLineEnd);
    // Run again, the mirror records the exit code and sends the last of the
    // screen before the emulator ends.
    return text + mirror + std::string(kRecordStatus) + drive + std::string(kStatusFile) +
           std::string(kLineEnd);
}

std::optional<RecordedRun> readStatus(std::string_view recorded) {
    const std::string_view line = trimmed(recorded, " \r\n");
    const std::size_t space = line.find(' ');
    const std::string_view digits = line.substr(0, space);
    const std::string_view letters = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (digits.empty()) return std::nullopt;
    RecordedRun run;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), run.status);
    if (error != std::errc() || end != digits.data() + digits.size() || run.status < 0 ||
        run.status > kHighestStatus) {
        return std::nullopt;
    }
    for (char letter : letters) {
        if (letter == kLockLetter)
            run.shortfalls.recordLock = true;
        else if (letter == kDpmiLetter)
            run.shortfalls.dpmiHost = true;
        else
            return std::nullopt;
    }
    return run;
}

std::vector<std::string> shortfallLines(std::string_view program, const DosShortfalls& shortfalls) {
    std::vector<std::string> lines;
    if (shortfalls.recordLock) lines.push_back(std::string(program) + std::string(kNoRecordLocks));
    if (shortfalls.dpmiHost) lines.push_back(std::string(program) + std::string(kNoDpmiHost));
    return lines;
}

std::string fromDosText(std::string_view text) {
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        converted += text[i];
    }
    return converted;
}

}  // namespace vorsk::cmd
