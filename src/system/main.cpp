// vorskutil: the maintenance utility's entry point.
#include "console/clock.h"
#include "console/console.h"
#include "console/headless_port.h"
#include "system/app_context.h"
#include "system/start_up.h"

int main() {
    vorsk::SystemClock clock;
    vorsk::HeadlessPort port(clock);
    vorsk::Console console(port, clock);
    vorsk::AppContext app{console};
    return vorsk::runProgram(app);
}
