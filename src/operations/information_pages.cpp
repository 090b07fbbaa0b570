#include "operations/information_pages.h"

#include <span>
#include <string_view>

#include "base/failure.h"
#include "base/product.h"
#include "core/app_context.h"
#include "core/console.h"
#include "core/line_input.h"

namespace vorsk {

namespace {
struct Page {
    std::span<const std::string_view> lines;  // printed from row 1, one a row
    std::string_view prompt;                  // on the row below the last line
};

constexpr std::string_view kAboutLines[] = {
    " ZaRGoTHiK 98:",
    "",
    "  I started out writing little add-ons for door games back in 1995, and",
    " I still run The DarkKeep at 716.555.0163 most nights from eight till dawn.",
    " Vorskaldreach is the biggest thing I have put together yet.",
    "",
    " The quest took me most of a year to write and debug. A few good players on",
    " the board walked through every room of it and told me what broke, so it should",
    " all work now. If it does not, please do tell me so.",
    "",
    " This little util is here so that you never have to go hunting in",
    " your game directory for my files. It removes the whole add-on cleanly,",
    " rebuilds the module index, or resets the quest so that players begin",
    " again.",
    "",
    " News, fixes and new add-ons show up on the board first, and on the",
    " web a few days later. Drop by sometime: www.zarg-softz.example",
    "",
    "",
    "Basicly thats it!.. Cya",
};

constexpr std::string_view kContactLines[] = {
    "Reaching Me?",
    "",
    "zargothik@example.net",
    "zargoth2@example.org",
    "",
    "The DarkKeep 716.555.0163",
    "",
    "Web SiTe! www.zarg-softz.example",
    "",
};

constexpr Page kAboutPage{kAboutLines, "Wack me!"};
constexpr Page kContactPage{kContactLines, "Press a Key"};

constexpr std::string_view kClosingBanner[] = {
    "Vorskaldreach v1.50 Util",
    "ZaRGoTHiK Softwarez...",
    kRightsNotice,
};

// The answer only ends the page; it is not kept.
void showPage(Console& console, const Page& page) {
    console.clearScreen();
    for (std::string_view line : page.lines) console.printText(line, LineEnd::NewLine);
    LineInput(console, page.prompt);
}
}  // namespace

void showAboutScreen(AppContext& app) { showPage(app.console, kAboutPage); }
void showContactScreen(AppContext& app) { showPage(app.console, kContactPage); }

void showClosingBanner(AppContext& app) {
    app.console.clearScreen();
    for (std::string_view line : kClosingBanner) app.console.printText(line, LineEnd::NewLine);
    endNormally();
}

}  // namespace vorsk
