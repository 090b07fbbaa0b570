#pragma once
// Telling the program that started us that a line's program cannot run on
// this host at all (base/host_report.h), so that it stops what it was doing
// before the lines that would remove what that program works on.
#include "interpreter/session.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {

// The pipe the environment names, taken over: it and the variable go no
// further, to nothing we start. Invalid when there is none, or when what it
// names is no pipe.
UniqueDescriptor takeHostReport();

void reportCannotRunHere(const Session& session);

}  // namespace vorsk::cmd
