#include "core/platform.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/environment_entries.h"
#include "platform/windows/text_conversion.h"

namespace vorsk {

namespace {
constexpr wchar_t kSystemInterpreter[] = L"\\cmd.exe";
constexpr char kDriveSeparator = ':';

std::string systemInterpreter() {
    wchar_t directory[MAX_PATH];
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return utf8FromWide(std::wstring(directory, length) + kSystemInterpreter);
}

std::vector<std::string> readEnvironment() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1)
        entries.push_back(utf8FromWide(entry));
    if (block) FreeEnvironmentStringsW(block);
    return environmentEntries(std::move(entries), systemInterpreter());
}
}  // namespace

const char* const* processEnvironment() {
    // Read once: the program never changes its environment.
    static const std::vector<std::string> entries = readEnvironment();
    static const std::vector<const char*> pointers = [] {
        std::vector<const char*> list;
        for (const std::string& entry : entries) list.push_back(entry.c_str());
        list.push_back(nullptr);
        return list;
    }();
    return pointers.data();
}

std::string runningExecutableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    return utf8FromWide(std::wstring_view(path).substr(0, separator == 2 ? 3 : separator));
}

// The drive part (the first two characters, "D:") becomes the current
// drive first, so that "D:" alone or "D:relative" use that drive's own
// current directory.
bool changeDirectory(const std::string& path, std::string* /*refusal*/) {
    const std::wstring wide = wideFromUtf8(path);
    if (wide.empty()) return false;
    if (wide.size() >= 2 && wide[1] == kDriveSeparator &&
        !SetCurrentDirectoryW(wide.substr(0, 2).c_str()))
        return false;
    return SetCurrentDirectoryW(wide.c_str()) != 0;
}

// Keys arrive as Unicode and are taken into the code page; an answer goes
// back to Unicode, through UTF-8, for the system's wide-character calls.
bool localeIsUtf8() { return true; }

}  // namespace vorsk
