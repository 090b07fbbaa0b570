#include "core/line_input.h"

#include <new>

#include "base/failure.h"
#include "core/answer_reader.h"
#include "core/console.h"
#include "core/line_editor.h"

namespace vorsk {

namespace {
constexpr std::string_view kRedoFromStart = "Redo from start";

TypedText copyAnswer(TypedTextView answer) { return TypedText(answer); }

void writeText(Console& console, std::string_view text) {
    for (char c : text) console.writeChar(static_cast<std::uint8_t>(c));
}

void writeTyped(Console& console, TypedTextView text) {
    for (char32_t c : text) console.writeTyped(c);
}

// The visible cursor stands where the next character goes, never in the
// pending-wrap column.
void settleCursor(Console& console) {
    if (console.screen().column() > kColumns) console.newLine();
}

// Moves the print position from one index of the shown line to another:
// back cell by cell, forward by writing the unchanged cells again.
void moveAlong(Console& console, TypedTextView text, std::size_t from, std::size_t to) {
    for (; from > to; --from) console.stepBack();
    if (to > from) writeTyped(console, text.substr(from, to - from));
}

// Brings the screen up to date after an edit; the print position starts at
// the index the cursor was shown at.
void show(Console& console, const EditLine& line, std::size_t shownCursor,
          const EditEffect& effect) {
    std::size_t at = shownCursor;
    if (effect.redrawFrom) {
        moveAlong(console, line.text, at, *effect.redrawFrom);
        writeTyped(console, TypedTextView(line.text).substr(*effect.redrawFrom));
        for (std::size_t i = 0; i < effect.shrunk; ++i) console.writeChar(' ');
        at = line.text.size() + effect.shrunk;
    }
    moveAlong(console, line.text, at, line.cursor);
    settleCursor(console);
    for (int i = 0; i < effect.bells; ++i) console.bell();
    if (effect.toggleFunctionKeyLine) console.toggleFunctionKeyLine();
}

[[noreturn]] void stopAtEndOfInput(Console& console, EditLine& line) {
    const std::size_t shownCursor = line.cursor;
    show(console, line, shownCursor, moveToEnd(line));
    raiseFailure(FailureCode::InputPastEndOfFile, FailureSite::InputPastEnd);
}

Key waitKey(Console& console, EditLine& line) {
    console.setCursorShape(line.insert ? CursorShape::HalfBlock : CursorShape::Underline);
    const std::optional<Key> key = console.waitKey();
    console.setCursorShape(CursorShape::Hidden);
    if (!key) stopAtEndOfInput(console, line);
    return *key;
}

// One key through the editor, drawn; true once the line is accepted, with
// the print position at column 1 of the row below the cursor's row. Looking
// for a further key shows nothing, so that a key makes one frame.
bool edit(Console& console, LineEditor& editor, Key key) {
    const std::size_t shownCursor = editor.line().cursor;
    const bool anotherKeyWaiting = isTypedCharacter(key) && console.keyWaiting(Console::Shown::Not);
    const EditEffect effect = editor.feed(key, anotherKeyWaiting);
    show(console, editor.line(), shownCursor, effect);
    if (effect.outcome == EditOutcome::Break) endOnBreak();
    if (effect.outcome != EditOutcome::Accepted) return false;
    console.newLine();
    return true;
}

// Shows the prompt and edits one line until Enter.
EditLine editLine(Console& console, std::string_view prompt) {
    console.setCursorShape(CursorShape::Hidden);
    writeText(console, prompt);
    settleCursor(console);
    LineEditor editor;
    for (;;) {
        if (edit(console, editor, promptKey(waitKey(console, editor.line())))) return editor.line();
    }
}

TypedText ask(Console& console, std::string_view prompt, StoreAnswer store) {
    for (;;) {
        const EditLine line = editLine(console, prompt);
        if (const std::optional<TypedTextView> answer = readAnswer(line.text)) {
            try {
                return store(*answer);
            } catch (const std::bad_alloc&) {
                console.newLine();
                console.printText(failureMessage(FailureCode::OutOfStringSpace), LineEnd::None);
            }
        }
        console.newLine();
        console.printText(kRedoFromStart, LineEnd::NewLine);
    }
}
}  // namespace

TypedText LineInput(Console& console, std::string_view prompt) {
    return LineInput(console, prompt, copyAnswer);
}

TypedText LineInput(Console& console, std::string_view prompt, StoreAnswer store) {
    return ask(console, prompt, store);
}

}  // namespace vorsk
