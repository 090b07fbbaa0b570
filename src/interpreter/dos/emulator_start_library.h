#pragma once
// A library the emulator's profile preloads (to shorten its start, to type
// on its keyboard), when it applies to the emulator found: opened once,
// trusted like a program, and kept open for the emulator, which loads it by
// that descriptor's name.
#include "interpreter/dos/emulator_profile.h"
#include "interpreter/externals.h"
#include "interpreter/session.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {

// Invalid when it does not apply (the emulator is not one it is made for,
// or the library is missing or refused by the trust rule): the emulator
// then does without it.
// `fits` says whether it applies to the emulator's bytes.
UniqueDescriptor openEmulatorLibrary(std::string_view library,
                                     bool (*fits)(std::string_view program),
                                     const ExternalProgram& emulator, const Session& session);

}  // namespace vorsk::cmd
