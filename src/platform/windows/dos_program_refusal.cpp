#include "platform/windows/dos_program_refusal.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/message.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/text_conversion.h"

namespace vorsk {

namespace {

constexpr std::string_view kWordEnds = " \t<>|&/";
constexpr std::string_view kBuiltins[] = {
    "ASSOC",    "BREAK",  "CALL",  "CD",   "CHDIR",    "CLS",    "COLOR",  "COPY",   "DATE",
    "DEL",      "DIR",    "DPATH", "ECHO", "ENDLOCAL", "ERASE",  "EXIT",   "FOR",    "FTYPE",
    "GOTO",     "IF",     "KEYS",  "MD",   "MKDIR",    "MKLINK", "MOVE",   "PATH",   "PAUSE",
    "POPD",     "PROMPT", "PUSHD", "RD",   "REM",      "REN",    "RENAME", "RMDIR",  "SET",
    "SETLOCAL", "SHIFT",  "START", "TIME", "TITLE",    "TYPE",   "VER",    "VERIFY", "VOL"};
constexpr std::string_view kCmd = "CMD.EXE";
constexpr std::string_view kDefaultEndings = ".COM;.EXE;.BAT;.CMD";
constexpr std::size_t kHeaderBytes = 0x40;
constexpr std::size_t kNewHeaderPointer = 0x3C;
constexpr std::string_view kWindowsHeader("PE\0\0", 4);
constexpr std::string_view kDosProgram =
    "{} is a DOS program, which 64-bit Windows cannot run: run \"{}\" in a DOS emulator first";

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           upper(text.substr(text.size() - ending.size())) == ending;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        std::string part(text.substr(start, end - start));
        std::erase(part, '"');
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string variable(const wchar_t* name) {
    std::array<wchar_t, 32768> value{};
    const DWORD length = GetEnvironmentVariableW(name, value.data(), value.size());
    if (length == 0 || length >= value.size()) return {};
    return utf8FromWide(std::wstring_view(value.data(), length));
}

// The file `path` names, as its folder spells it (names are found in any
// case); nothing when there is no such file.
std::optional<std::string> existingFile(const std::string& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wideFromUtf8(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        path.find_first_of("*?") != std::string::npos)
        return std::nullopt;
    const std::size_t leaf = path.find_last_of("\\/:") + 1;
    return path.substr(0, leaf) + utf8FromWide(found.cFileName);
}

// Where cmd.exe would find `word`: a name with a folder or a drive only
// there, any other in the current folder and then along PATH; in each,
// the name as written when it has an ending, then with each of PATHEXT.
std::optional<std::string> findAsCmdWould(const std::string& word) {
    std::vector<std::string> folders = {""};
    if (word.find_first_of("\\:") == std::string::npos)
        for (const std::string& folder : split(variable(L"PATH"), ';')) folders.push_back(folder);
    std::string endings = variable(L"PATHEXT");
    if (endings.empty()) endings = kDefaultEndings;
    const bool hasEnding = word.find('.', word.find_last_of('\\') + 1) != std::string::npos;
    for (const std::string& folder : folders) {
        const std::string base =
            folder.empty() ? word : folder + (folder.ends_with('\\') ? "" : "\\") + word;
        if (hasEnding)
            if (auto file = existingFile(base)) return file;
        for (const std::string& ending : split(endings, ';'))
            if (auto file = existingFile(base + ending)) return file;
    }
    return std::nullopt;
}

std::string readAt(HANDLE file, std::size_t offset, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    std::string bytes(size, '\0');
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(size), &got, &at)) got = 0;
    bytes.resize(got);
    return bytes;
}

bool fileIsDosImage(const std::string& path) {
    const OwnedHandle file(CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    const std::string start = readAt(file.get(), 0, kHeaderBytes);
    std::string atNewHeader;
    if (start.size() == kHeaderBytes && (start.starts_with("MZ") || start.starts_with("ZM"))) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, start.data() + kNewHeaderPointer, sizeof offset);
        atNewHeader = readAt(file.get(), offset, kWindowsHeader.size());
    }
    return isDosImage(path, start, atNewHeader);
}

// The line as the operator would type it in the emulator: without its
// redirection.
std::string withoutRedirection(std::string_view line) {
    const std::string_view kept = line.substr(0, line.find_first_of("<>|"));
    const std::size_t last = kept.find_last_not_of(" \t");
    return std::string(kept.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

}  // namespace

std::string commandWord(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t@");
    if (start == std::string_view::npos) return {};
    line.remove_prefix(start);
    if (line.starts_with('"')) return std::string(line.substr(1, line.find('"', 1) - 1));
    return std::string(line.substr(0, line.find_first_of(kWordEnds)));
}

bool isCmdBuiltin(std::string_view word) {
    const std::string name = upper(word);
    return std::find(std::begin(kBuiltins), std::end(kBuiltins), name) != std::end(kBuiltins);
}

bool isDosImage(std::string_view name, std::string_view start, std::string_view atNewHeader) {
    const bool com = endsWithIgnoreCase(name, ".COM");
    if (!com && !endsWithIgnoreCase(name, ".EXE")) return false;
    if (start.starts_with("MZ") || start.starts_with("ZM"))
        return !atNewHeader.starts_with(kWindowsHeader);
    return com;
}

std::optional<std::string> dosProgramRefusal(std::string_view interpreter, std::string_view line) {
    const std::string_view name = interpreter.substr(interpreter.find_last_of("\\/:") + 1);
    if (upper(name) != kCmd) return std::nullopt;
    const std::string word = commandWord(line);
    if (word.empty() || isCmdBuiltin(word)) return std::nullopt;
    const std::optional<std::string> found = findAsCmdWould(word);
    if (!found || !fileIsDosImage(*found)) return std::nullopt;
    const std::string program = found->substr(found->find_last_of("\\/:") + 1);
    return message(kDosProgram, {program, withoutRedirection(line)});
}

}  // namespace vorsk
