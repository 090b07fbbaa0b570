#include "interpreter/dos/dosbox_profile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <elf.h>
#include <link.h>

#include "interpreter/dos/dos_key_feed.h"
#include "interpreter/dos/dos_key_presses.h"
#include "interpreter/dos/dos_rules.h"

namespace vorsk::cmd {
namespace {

// Everything the emulator could otherwise take from the machine: no window,
// no sound, no ports, no joystick. A fixed pace from the first instruction:
// "max" starts at a few thousand cycles and takes half a second to speed
// up, which a short tool pays in full (5 million instructions: +0.4 s).
constexpr std::string_view kConfigurationHead =
    "[sdl]\n"
    "output=surface\n"
    "priority=normal,normal\n"
    // Keys typed in are known by their SDL numbers; the host's scan codes
    // would follow its own keyboard's layout.
    "usescancodes=false\n"
    "mapperfile=";
// Then [cpu] on.
constexpr std::string_view kConfigurationBody =
    "\n"
    "[cpu]\n"
    "cycles=fixed 100000\n"
    "[mixer]\n"
    "nosound=true\n"
    "[speaker]\n"
    "pcspeaker=false\n"
    "tandy=off\n"
    "disney=false\n"
    "[sblaster]\n"
    "sbtype=none\n"
    "oplmode=none\n"
    "[gus]\n"
    "gus=false\n"
    "[midi]\n"
    "mpu401=none\n"
    "mididevice=none\n"
    "[joystick]\n"
    "joysticktype=none\n"
    "[serial]\n";
// COM1 is the screen mirror's line; the other ports stay shut.
constexpr std::string_view kMirrorPort = "serial1=directserial realport:";
constexpr std::string_view kConfigurationTail =
    "\n"
    "serial2=disabled\n"
    "serial3=disabled\n"
    "serial4=disabled\n"
    "[ipx]\n"
    "ipx=false\n"
    "[autoexec]\n";

struct EnvironmentEntry {
    std::string_view name;
    std::string_view value;  // empty: the private HOME
};
constexpr std::array<EnvironmentEntry, 3> kEnvironment = {{
    {"HOME", ""},
    {"SDL_VIDEODRIVER", "dummy"},
    {"SDL_AUDIODRIVER", "dummy"},
}};

// The releases whose splash the library knows, by the version text the
// program holds on its own, and the SDL it must load at run time.
constexpr std::array<std::string_view, 3> kSplashVersions = {std::string_view("\0"
                                                                              "0.74\0",
                                                                              6),
                                                             std::string_view("\0"
                                                                              "0.74-2\0",
                                                                              8),
                                                             std::string_view("\0"
                                                                              "0.74-3\0",
                                                                              8)};
constexpr std::string_view kSdlLibrary("\0libSDL-1.2.so.0\0", 17);
constexpr std::string_view kPreloadVariable = "LD_PRELOAD";

// An executable of this program's class that names a loader: only such a
// one loads a preloaded library, and only of its own class.
constexpr unsigned char kOwnClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
bool isDynamicProgram(std::string_view program) {
    ElfW(Ehdr) header{};
    if (program.size() < sizeof header) return false;
    std::memcpy(&header, program.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kOwnClass || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        header.e_phoff > program.size())
        return false;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
        if (at > program.size() || program.size() - at < sizeof(ElfW(Phdr))) return false;
        ElfW(Phdr) entry{};
        std::memcpy(&entry, program.data() + at, sizeof entry);
        if (entry.p_type == PT_INTERP) return true;
    }
    return false;
}

std::vector<std::string> dosboxArguments(std::string_view program,
                                         std::string_view configurationPath) {
    return {std::string(program), "-conf", std::string(configurationPath)};
}

std::string mount(std::string_view drive, std::string_view folder) {
    return "MOUNT " + std::string(drive) + " \"" + std::string(folder) + "\"\n";
}

constexpr EmulatorProfile kDosbox = {
    .program = "dosbox",
    .missingHint = "install dosbox to run it",
    .variable = kEmulatorVariable,
    .configurationFile = "dosbox.conf",
    .logFile = "dosbox.log",
    // The shell lives on the emulator's own drive Z:.
    .shell = "Z:\\COMMAND.COM",
    .startLibrary = "dosbox-splash-skip.so",
    .startLibraryFits = fitsSplashSkip,
    .keyLibrary = "vkeyfeed.so",
    .keyLibraryFits = fitsKeyFeed,
    .keyboardFile = "keys.map",
    .keyboard = dosboxKeyboard,
    .configuration = dosboxConfiguration,
    .arguments = dosboxArguments,
    .environment = dosboxEnvironment,
};

}  // namespace

const EmulatorProfile& dosboxProfile() { return kDosbox; }

bool fitsSplashSkip(std::string_view program) {
    return isDynamicProgram(program) && program.find(kSdlLibrary) != std::string_view::npos &&
           std::any_of(kSplashVersions.begin(), kSplashVersions.end(),
                       [&](std::string_view version) {
                           return program.find(version) != std::string_view::npos;
                       });
}

bool fitsKeyFeed(std::string_view program) {
    return isDynamicProgram(program) && program.find(kSdlLibrary) != std::string_view::npos;
}

// Every key that is typed in, and nothing else: none of the emulator's own
// hot keys (Ctrl+F1 opens its key mapper, a window nobody sees, and waits;
// Ctrl+F9 ends it; Alt+Pause pauses it), which would take those keys from
// the tool.
std::string dosboxKeyboard() {
    std::string text;
    for (const NamedKey& key : pressableKeys())
        text += "key_" + std::string(key.name) + " \"key " + std::to_string(key.key) + "\"\n";
    return text;
}

std::string dosboxConfiguration(const EmulatorFolders& folders) {
    std::string text(kConfigurationHead);
    text += folders.keyboardMap + std::string(kConfigurationBody);
    text += std::string(kMirrorPort) + folders.mirrorPort + std::string(kConfigurationTail);
    text += mount("C", folders.game) + mount(kWorkDrive.substr(0, 1), folders.work);
    text += "C:\nCD \\\nCALL " + std::string(kWorkDrive) + "\\" + std::string(kRunBatchFile) +
            "\nEXIT\n";
    return text;
}

std::vector<std::string> dosboxEnvironment(const std::vector<std::string>& inherited,
                                           const EmulatorFolders& folders) {
    std::vector<std::string> environment;
    std::string preload = folders.preload;
    for (const std::string& entry : inherited) {
        const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
        const bool replaced =
            name == kKeyFeedVariable ||
            std::any_of(kEnvironment.begin(), kEnvironment.end(),
                        [&](const EnvironmentEntry& ours) { return ours.name == name; });
        if (name == kPreloadVariable && !preload.empty())
            preload += ":" + entry.substr(name.size() + 1);
        else if (!replaced)
            environment.push_back(entry);
    }
    for (const EnvironmentEntry& ours : kEnvironment) {
        environment.push_back(std::string(ours.name) + "=" +
                              std::string(ours.value.empty() ? folders.home : ours.value));
    }
    if (!preload.empty()) environment.push_back(std::string(kPreloadVariable) + "=" + preload);
    if (!folders.keyFeed.empty())
        environment.push_back(std::string(kKeyFeedVariable) + "=" + folders.keyFeed);
    return environment;
}

}  // namespace vorsk::cmd
