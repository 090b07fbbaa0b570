// Arbitrary key streams through the line editor, alone and on a console.
// Alone: the line keeps to its limits and every step reports what changed.
// On a console: after the stream the screen shows the prompt and exactly
// the line, with nothing left over from earlier, longer versions of it.
//
// Input: the first byte seeds how keys are grouped into bursts that arrive
// together; then each byte is a character, except 0, which makes the next
// byte the scan code of an extended key (253: a character the code page
// lacks, 254: a key without a code, 255: bytes that made no character).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "core/console.h"
#include "core/line_editor.h"
#include "core/line_input.h"
#include "core/screen.h"
#include "core/terminal_port.h"

namespace {

using vorsk::Key;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Burst {
    std::vector<Key> keys;
};

std::vector<Burst> decode(const std::uint8_t* data, std::size_t size) {
    std::vector<Burst> bursts;
    if (size == 0) return bursts;
    std::uint32_t state = data[0];
    for (std::size_t i = 1; i < size; ++i) {
        Key key = Key::character(data[i]);
        if (data[i] == 0 && i + 1 < size) {
            const std::uint8_t scan = data[++i];
            key = scan == 253   ? Key::beyond(vorsk::typedBeyond(0x0418))
                  : scan == 254 ? Key::nothing()
                  : scan == 255 ? Key::unkept()
                                : Key::extendedKey(scan);
        }
        state = state * 1664525u + 1013904223u;
        if (bursts.empty() || (state >> 28) < 8) bursts.emplace_back();
        bursts.back().keys.push_back(key);
    }
    return bursts;
}

bool endsThePrompt(Key key) {
    if (key.extended()) return key.scan == vorsk::scan::CtrlBreak;
    return key.code == 13 || key.code == 3;
}

// Every step of the editor alone; a finished line starts a fresh editor, as
// the next prompt would.
void checkEditor(const std::vector<Burst>& bursts) {
    vorsk::LineEditor editor;
    for (const Burst& burst : bursts) {
        for (std::size_t i = 0; i < burst.keys.size(); ++i) {
            const Key key = burst.keys[i];
            const bool another = vorsk::isTypedCharacter(key) && i + 1 < burst.keys.size();
            const vorsk::TypedText before = editor.line().text;
            const std::size_t cursorBefore = editor.line().cursor;
            const vorsk::EditEffect effect = editor.feed(key, another);
            const vorsk::EditLine& line = editor.line();

            check(line.text.size() <= vorsk::kMaxLineLength);
            check(line.cursor <= line.text.size());
            // A NUL is kept as the mark of text that made no character.
            check(line.text.find(U'\0') == vorsk::TypedText::npos);
            const std::size_t shrunk =
                before.size() > line.text.size() ? before.size() - line.text.size() : 0;
            if (effect.redrawFrom) {
                // Nothing before the first changed index changed.
                check(*effect.redrawFrom <= line.text.size());
                check(*effect.redrawFrom <= cursorBefore);
                check(line.text.compare(0, *effect.redrawFrom, before, 0, *effect.redrawFrom) == 0);
                check(effect.shrunk == shrunk);
            } else if (effect.outcome == vorsk::EditOutcome::Editing) {
                // A held key, or a plain cursor move.
                check(line.text == before);
            }
            if (effect.outcome != vorsk::EditOutcome::Editing) editor = vorsk::LineEditor();
        }
    }
}

class BurstPort final : public vorsk::TerminalPort, public vorsk::Clock {
public:
    explicit BurstPort(const std::vector<Burst>& bursts) : bursts_(bursts) {}
    void draw(const vorsk::Screen&, vorsk::CursorShape) override {}
    vorsk::InputResult waitInput(std::optional<vorsk::MonoTime> deadline,
                                 std::vector<Key>& keys) override {
        if (deadline) return {};
        if (next_ == bursts_.size()) return vorsk::InputResult{true};
        keys = bursts_[next_++].keys;
        return {};
    }
    void discardInput() override {}
    void bell() override {}
    bool inputIsConsole() const override { return false; }
    bool outputIsConsole() const override { return true; }
    void writeRedirectedOutput(std::string_view) override {}
    void restore(const vorsk::Screen&) override {}
    vorsk::TimeOfDay timeOfDay() const override { return {}; }
    vorsk::MonoTime now() const override { return vorsk::MonoTime{0}; }

private:
    const std::vector<Burst>& bursts_;
    std::size_t next_ = 0;
};

// One prompt on the console, without the keys that would end it, run until
// the input runs out; the screen must match the editor's line.
void checkScreen(std::vector<Burst> bursts, int startRow) {
    vorsk::LineEditor model;
    for (Burst& burst : bursts) {
        std::erase_if(burst.keys, endsThePrompt);
        for (std::size_t i = 0; i < burst.keys.size(); ++i)
            model.feed(burst.keys[i],
                       vorsk::isTypedCharacter(burst.keys[i]) && i + 1 < burst.keys.size());
    }
    BurstPort port(bursts);
    vorsk::Console console(port, port);
    console.clearScreen();
    console.locate(startRow, 1);
    try {
        vorsk::LineInput(console, "->");
        check(false);
    } catch (const vorsk::ProgramEnd& end) {
        check(end.kind == vorsk::EndingKind::FailureReport &&
              end.code == vorsk::FailureCode::InputPastEndOfFile);
    }
    // One cell a character; beyond the code page, the cell's stand-in code.
    std::string shown = "->";
    for (char32_t c : model.line().text)
        shown.push_back(static_cast<char>(vorsk::isCodePageCode(c) ? c : vorsk::kBeyondCode));
    const vorsk::Screen& screen = console.screen();
    check(screen.column() <= vorsk::kColumns);  // never left in the pending wrap
    const int end = (screen.row() - 1) * vorsk::kColumns + screen.column() - 1;
    const int start = end - static_cast<int>(shown.size());
    check(start >= 0);
    for (int cell = 0; cell < vorsk::kWindowBottom * vorsk::kColumns; ++cell) {
        const int offset = cell - start;
        const char expected = offset >= 0 && offset < static_cast<int>(shown.size())
                                  ? shown[static_cast<std::size_t>(offset)]
                                  : ' ';
        check(static_cast<char>(
                  screen.at(cell / vorsk::kColumns + 1, cell % vorsk::kColumns + 1).code) ==
              expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Burst> bursts = decode(data, size);
    checkEditor(bursts);
    checkScreen(bursts, size > 0 && (data[0] & 1) ? vorsk::kWindowBottom : 1);
    return 0;
}
