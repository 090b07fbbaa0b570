#pragma once
// What the DOS runner needs to know of the emulator that runs a DOS
// program: its name, how it is started, what configuration it reads and
// what environment it gets. Plain data: another emulator is another value.
#include <string>
#include <string_view>
#include <vector>

namespace vorsk::cmd {

// The folders of one run, as the emulator is to see them.
struct EmulatorFolders {
    std::string home;  // the emulator's own HOME, inside the private folder
    std::string game;  // drive C:, the current drive: the folder entered, as a descriptor's name
    std::string work;  // drive D:, with RUN.BAT and the program's copy
    std::string mirrorPort;  // COM1: the screen mirror's pseudo-terminal, "pts/N"
    // The libraries preloaded (the start library, the key feed's), as
    // descriptors' names joined with ':'; empty: none.
    std::string preload;
    std::string keyFeed;      // the descriptor the key feed's library reads; empty: none
    std::string keyboardMap;  // the emulator's key map, in the private folder
};

struct EmulatorProfile {
    std::string_view program;  // looked for along the search path; named in messages
    // What follows "X is a DOS program; " when it is not found: the way to
    // get it, written whole.
    std::string_view missingHint;
    std::string_view variable;           // an environment variable that names the program instead
    std::string_view configurationFile;  // written into the private folder
    std::string_view logFile;            // its standard output and error, in the private folder
    std::string_view shell;              // its DOS command shell, by absolute DOS name
    // A library of ours, preloaded to shorten the emulator's start, and
    // whether the emulator's file (its bytes) is one it is made for.
    std::string_view startLibrary;
    bool (*startLibraryFits)(std::string_view program);
    // A library of ours, preloaded to type on the emulator's own keyboard,
    // and whether the emulator is one it can do that in.
    std::string_view keyLibrary;
    bool (*keyLibraryFits)(std::string_view program);
    std::string_view keyboardFile;  // its key map, written into the private folder
    std::string (*keyboard)();      // the key map's text
    // The configuration: mounts C: and D:, runs D:\RUN.BAT and ends.
    std::string (*configuration)(const EmulatorFolders& folders);
    // The words it is started with, its own name first.
    std::vector<std::string> (*arguments)(std::string_view program,
                                          std::string_view configurationPath);
    // The inherited environment ("NAME=value" entries) as the emulator gets it.
    std::vector<std::string> (*environment)(const std::vector<std::string>& inherited,
                                            const EmulatorFolders& folders);
};

}  // namespace vorsk::cmd
