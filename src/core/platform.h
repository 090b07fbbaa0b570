#pragma once
// The few services that differ between operating systems and are needed
// above the ports. Each port folder has one implementation; the build picks
// the folder, so nothing here needs a conditional.
#include <string>

namespace vorsk {

// The process's environment, environ-style: ended by a null pointer.
const char* const* processEnvironment();

// The directory of the running executable, from the system's own record of
// it, never from PATH or the current directory; "" when it cannot be read.
std::string runningExecutableDirectory();

// Makes the directory `path` names current; false when it cannot be. Where
// the system has other local accounts, that is the directory itself, never
// a link left or swapped in at its name, and only when no other account
// could change it or a directory above it: then `refusal` (when given) says
// which directory and which account or group.
bool changeDirectory(const std::string& path, std::string* refusal = nullptr);

// Whether the user's locale (not only the one in force) speaks UTF-8.
bool localeIsUtf8();

}  // namespace vorsk
