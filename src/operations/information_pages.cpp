#include "operations/information_pages.h"

#include <string_view>

#include "console/console.h"
#include "system/app_context.h"
#include "system/failure.h"

namespace vorsk {

namespace {
constexpr std::string_view kClosingBanner[] = {
    "Vorskaldreach v1.50 Util",
    "ZaRGoTHiK Softwarez...",
    "(C)opyright 1998 ZaRGoTHiK Softwarez Inc.",
};
}  // namespace

// The pages arrive with the line input; until then they lead straight back.
void showAboutScreen(AppContext&) {}
void showContactScreen(AppContext&) {}

void showClosingBanner(AppContext& app) {
    app.console.clearScreen();
    for (std::string_view line : kClosingBanner) app.console.printText(line, LineEnd::NewLine);
    endNormally();
}

}  // namespace vorsk
