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

std::optional<int> readStatus(std::string_view recorded) {
    const std::string_view digits = trimmed(recorded, " \r\n");
    if (digits.empty()) return std::nullopt;
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 ||
        value > kHighestStatus) {
        return std::nullopt;
    }
    return value;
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
