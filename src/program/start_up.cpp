#include "program/start_up.h"

#include <cstdio>
#include <exception>
#include <new>

#include "core/app_context.h"
#include "core/console.h"
#include "menu/option_screen.h"
#include "program/endings.h"

namespace vorsk {

int runProgram(AppContext& app) {
    ProgramEnd end;
    try {
        runOptionScreen(app);
    } catch (const ProgramEnd& caught) {
        end = caught;
    } catch (const std::bad_alloc&) {
        end = ProgramEnd{
            EndingKind::FailureReport, FailureCode::OutOfMemory, FailureSite::StringSpace, {}};
    } catch (const std::exception& unexpected) {
        // A fault of the program itself: still give the terminal back first.
        app.console.restoreTerminal();
        // NOLINTNEXTLINE(cert-err33-c): standard error is the last place left to report to
        std::fprintf(stderr, "vorskutil: internal error: %s\n", unexpected.what());
        return 1;
    }
    return finishProgram(app.console, end);
}

}  // namespace vorsk
