#include "menu/option_screen.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "core/app_context.h"
#include "core/console.h"
#include "menu/screen_saver.h"
#include "operations/information_pages.h"
#include "operations/maintenance.h"

namespace vorsk {

namespace {
constexpr int kIdleLimit = 60;

constexpr int kBlack = 0, kRed = 4, kLightGrey = 7, kLightRed = 12;

constexpr std::string_view kBanner =
    "                 Vorskaldreach Version 1.50. Option Screen                   ";
constexpr std::string_view kCountdownLabel = "ScrSaver:";
constexpr int kCountdownRow = 2;
constexpr int kEntryColumn = 30;

// One row per option: where it shows, what it says, the keys that choose
// it (one character each, capitals for letters) and what it does. Adding
// an option is one more row here and a name in MenuChoice.
struct Entry {
    MenuChoice choice;
    int row;
    std::string_view text;
    std::string_view keys;
    void (*action)(AppContext&);
};
constexpr Entry kEntries[] = {
    {MenuChoice::About, 7, "<A> About Author", "A", showAboutScreen},
    {MenuChoice::Uninstall, 9, "<B> Uninstall Vorskaldreach", "B", uninstall},
    {MenuChoice::Reindex, 11, "<C> Reindex files", "C", reindex},
    {MenuChoice::ResetQuest, 13, "<D> REST QUEST!", "D", resetQuest},
    {MenuChoice::Contact, 15, "<E> Reaching ZaRGoTHiK", "E", showContactScreen},
    {MenuChoice::Quit, 17, "<Q/ESC> QUiT", "Q\x1b", showClosingBanner},
};

// A little past the moment the whole-second count changes, so that the
// reading after the wait sees the new second.
constexpr auto kDeadlineMargin = std::chrono::milliseconds(5);

std::optional<MenuChoice> choiceFor(const std::string& key) {
    const std::string upper = Console::upperCase(key);
    if (upper.size() != 1) return std::nullopt;
    for (const Entry& entry : kEntries)
        if (entry.keys.find(upper.front()) != std::string_view::npos) return entry.choice;
    return std::nullopt;
}

// A wait held up past the limit (a missed second) still counts down to 0.
void showCountdown(Console& console, float elapsed) {
    console.setColor(kLightGrey);
    console.locate(kCountdownRow, 1);
    console.printText(kCountdownLabel, LineEnd::None);
    const float shown = std::min(elapsed, static_cast<float>(kIdleLimit));
    const float remaining = static_cast<float>(wholePart(static_cast<float>(kIdleLimit) - shown));
    console.printNumber(remaining, LineEnd::NewLine);
}

// The monotonic moment at which the count next changes.
MonoTime nextSecond(Console& console, float reading, float waitStart, float elapsed) {
    double untilChange = static_cast<double>(waitStart) + elapsed + 1.0 - reading;
    if (untilChange > kSecondsPerDay) untilChange -= kSecondsPerDay;  // across midnight
    if (untilChange < 0) untilChange = 0;
    return console.now() +
           std::chrono::duration_cast<Duration>(std::chrono::duration<double>(untilChange)) +
           kDeadlineMargin;
}
}  // namespace

float idleElapsed(float reading, float waitStart) {
    float difference = reading - waitStart;
    if (difference < 0) difference += static_cast<float>(kSecondsPerDay);
    return static_cast<float>(wholePart(difference));
}

void drawOptionScreen(Console& console) {
    console.clearScreen();
    console.locate(1, 1);
    console.setColor(kLightRed, kRed);
    console.printText(kBanner, LineEnd::NewLine);
    console.setColor(kLightGrey, kBlack);
    for (const auto& entry : kEntries) {
        console.locate(entry.row, kEntryColumn);
        console.printText(entry.text, LineEnd::NewLine);
    }
}

MenuChoice waitForChoice(Console& console) {
    for (;;) {
        console.pollKey();  // one typed-ahead key is thrown away
        float waitStart = console.clockSeconds();
        // Idle seconds counted before the too-small notice hid the screen:
        // nothing counts unseen, so the count stands while it shows and goes
        // on from there once the screen is seen.
        float counted = 0;
        for (;;) {
            const float reading = console.clockSeconds();
            const float measured = idleElapsed(reading, waitStart);
            const float elapsed = counted + measured;
            showCountdown(console, elapsed);
            if (console.screenHidden()) {
                console.waitWhileHidden();
                counted = elapsed;
                waitStart = console.clockSeconds();
            } else if (elapsed >= static_cast<float>(kIdleLimit)) {
                console.present();  // the 0 shows for an instant before the saver
                return MenuChoice::ScreenSaver;
            } else {
                console.waitForKeyUntil(nextSecond(console, reading, waitStart, measured));
            }
            const std::string key = console.pollKey();
            if (key.empty()) continue;
            if (auto choice = choiceFor(key)) return *choice;
            break;  // any other key restarts the wait
        }
    }
}

void runOptionScreen(AppContext& app) {
    for (;;) {
        drawOptionScreen(app.console);
        const MenuChoice choice = waitForChoice(app.console);
        if (choice == MenuChoice::ScreenSaver) {
            runScreenSaver(app);
            continue;
        }
        for (const Entry& entry : kEntries)
            if (entry.choice == choice) entry.action(app);
    }
}

}  // namespace vorsk
