#pragma once

namespace vorsk {

struct AppContext;

// Runs the program from the option screen to one of its endings and returns
// the exit status.
int runProgram(AppContext& app);

}  // namespace vorsk
