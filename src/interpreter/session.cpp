#include "interpreter/session.h"

namespace vorsk::cmd {

std::filesystem::path resolvePath(const Session& session, std::string_view name) {
    if (name.empty()) return session.currentDirectory;
    const std::filesystem::path typed{std::string(name)};
    return typed.is_absolute() ? typed : session.currentDirectory / typed;
}

}  // namespace vorsk::cmd
