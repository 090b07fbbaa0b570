#pragma once
#include "base/failure.h"

namespace vorsk {

class Console;

// Carries out an ending: the report or "*Break*", the prompt for a key when
// both standard input and output are the terminal, and the terminal given
// back. Returns the process's exit status.
int finishProgram(Console& console, const ProgramEnd& end);

// The report line of a failure, without its line ends.
std::string failureReportLine(FailureCode code, FailureSite site);

}  // namespace vorsk
