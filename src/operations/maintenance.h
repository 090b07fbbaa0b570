#pragma once

namespace vorsk {

struct AppContext;

void uninstall(AppContext& app);
void reindex(AppContext& app);
void resetQuest(AppContext& app);

}  // namespace vorsk
