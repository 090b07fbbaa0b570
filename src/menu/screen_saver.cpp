#include "menu/screen_saver.h"

#include <algorithm>
#include <chrono>

#include "core/app_context.h"
#include "core/console.h"
#include "core/random_source.h"
#include "menu/captions.h"

namespace vorsk {

namespace {
constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

constexpr int kRowDraws = 20;     // 0 counts as row 1
constexpr int kColumnDraws = 70;  // 0 counts as column 1
constexpr int kColourDraws = 14;  // never yellow or white

// The hold and the pause run on the monotonic clock, so a saver running
// across midnight behaves like any other.
constexpr auto kHold = std::chrono::milliseconds(200);
constexpr int kPauseSeconds = 2;
constexpr double kTicksPerSecond = 18.2;  // the PC system timer

// The product is exact in double precision, so the cut sees the true value.
int drawBelow(RandomSource& random, int count) {
    return static_cast<int>(wholePart(static_cast<double>(random.nextRandom()) * count));
}

void enterSaver(Console& console, RandomSource& random) {
    console.setColor(kBlack, kBlack);
    console.clearScreen();
    console.selectTextMode();
    console.setColor(kBlack, kBlack);  // a mode switch resets the colours
    random.seedRandom(console.clockSeconds());
}
}  // namespace

SaverCycle drawCycle(RandomSource& random) {
    SaverCycle cycle;
    cycle.row = std::max(1, drawBelow(random, kRowDraws));
    cycle.column = std::max(1, drawBelow(random, kColumnDraws));
    cycle.caption = drawBelow(random, kCaptionCount) + 1;
    cycle.colour = drawBelow(random, kColourDraws);
    return cycle;
}

void showCaption(Console& console, const SaverCycle& cycle) {
    console.setColor(cycle.colour, kBlack);
    console.locate(cycle.row, cycle.column);
    console.printText(captionText(cycle.caption), LineEnd::NewLine);
}

void pauseForKey(Console& console, int seconds) {
    // seconds / 5 rounded to the nearest whole tick; for whole seconds it is
    // never a half. Integer arithmetic keeps the maths library out of the
    // binary, a third of a megabyte of resident pages for this one call.
    const long ticks = 18L * seconds + (seconds + 2) / 5;
    const std::chrono::duration<double> length(static_cast<double>(ticks) / kTicksPerSecond);
    console.waitForNewKeyUntil(console.now() + std::chrono::duration_cast<Duration>(length));
}

void runScreenSaver(AppContext& app) {
    Console& console = app.console;
    enterSaver(console, app.random);
    for (;;) {
        showCaption(console, drawCycle(app.random));
        console.sleepUntil(console.now() + kHold);
        pauseForKey(console, kPauseSeconds);
        console.clearScreen();
        if (!console.pollKey().empty()) break;  // the key is used up here
    }
    console.setColor(kLightGrey);
}

}  // namespace vorsk
