#pragma once
// A port with no terminal: the screen model runs on, nothing is shown, and
// no key ever arrives.
#include <thread>

#include "core/terminal_port.h"

namespace vorsk {

class HeadlessPort final : public TerminalPort {
public:
    explicit HeadlessPort(const Clock& clock) : clock_(clock) {}
    void draw(const Screen&, CursorShape) override {}
    InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>&) override;
    void discardInput() override {}
    void bell() override {}
    bool inputIsConsole() const override { return false; }
    bool outputIsConsole() const override { return false; }
    void writeRedirectedOutput(std::string_view) override {}
    void restore(const Screen&) override {}

private:
    const Clock& clock_;
};

}  // namespace vorsk
