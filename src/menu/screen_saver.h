#pragma once

namespace vorsk {

struct AppContext;
struct RandomSource;
class Console;

// Where, what and in which colour one caption shows.
struct SaverCycle {
    int row = 1;      // 1-19
    int column = 1;   // 1-69
    int caption = 1;  // 1-17
    int colour = 0;   // foreground 0-13, always on black
};

// Blanks the screen and shows captions at random places until a key is
// pressed; takes that key and returns with the screen cleared, 7 on 0.
void runScreenSaver(AppContext& app);

// The four draws of one cycle: row, column, caption, colour, in that order.
SaverCycle drawCycle(RandomSource& random);

// Prints the caption with a line end, so a caption too long for the rest of
// its row starts at column 1 of the next.
void showCaption(Console& console, const SaverCycle& cycle);

// Returns after the given seconds in timer ticks, or as soon as a key
// arrives that was not already waiting; reads no key.
void pauseForKey(Console& console, int seconds);

}  // namespace vorsk
