#include "core/command_executor.h"

namespace vorsk {

namespace {
class NoCommandExecutor final : public CommandExecutor {
public:
    StartResult execute(const std::string&, const std::vector<std::string>&, Console&,
                        TypedAhead) override {
        return StartResult::Failed;
    }
};
}  // namespace

CommandExecutor& noCommandExecutor() {
    static NoCommandExecutor executor;
    return executor;
}

}  // namespace vorsk
