/*
 * Runs the option screen and turns its ending, a plain return or a thrown ProgramEnd, into the
 * status main returns.
 */
#include "system/start_up.h"

#include <new>

#include "console/console.h"
#include "menu/option_screen.h"
#include "system/app_context.h"
#include "system/endings.h"

namespace vorsk {

int runProgram(AppContext& app) {
    ProgramEnd end;
    try {
        runOptionScreen(app);
    } catch (const ProgramEnd& caught) {
        end = caught;
    } catch (const std::bad_alloc&) {
        end = ProgramEnd{EndingKind::FailureReport, FailureCode::OutOfMemory,
                         FailureSite::StringSpace, {}};
    }
    // Exceptions other than the two caught above skip this.
    return finishProgram(app.console, end);
}

}  // namespace vorsk
