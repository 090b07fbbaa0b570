#pragma once

namespace vorsk {

struct AppContext;

void showAboutScreen(AppContext& app);
void showContactScreen(AppContext& app);
// Shows the banner and ends the program.
[[noreturn]] void showClosingBanner(AppContext& app);

}  // namespace vorsk
