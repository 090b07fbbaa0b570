#include "core/line_editor.h"

#include <algorithm>

namespace vorsk {

namespace {

enum class EditAction {
    Place,
    Accept,
    Backspace,
    Delete,
    EraseLine,
    EraseToEnd,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    ToggleInsert,
    Tab,
    ToggleFunctionKeyLine,
    ClearInsertOnly,  // does nothing but leave insert mode
    Break,
    Bell,
    Ignore,
};

// From here on every code, 127 (Ctrl+Backspace) included, is placed.
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::size_t kTabStop = 8;
constexpr std::uint8_t kEscape = 27;

// The meaning of each character code below 32. Code 0 only comes from a
// redirected file; it cannot live in a name, so it is kept as the mark of
// text that made no character.
constexpr EditAction kControlCodes[32] = {
    EditAction::Place,                  // 0
    EditAction::Place,                  // 1 Ctrl+A
    EditAction::WordLeft,               // 2 Ctrl+B
    EditAction::Break,                  // 3 Ctrl+C
    EditAction::Place,                  // 4 Ctrl+D
    EditAction::EraseToEnd,             // 5 Ctrl+E
    EditAction::WordRight,              // 6 Ctrl+F
    EditAction::Bell,                   // 7 Ctrl+G
    EditAction::Backspace,              // 8 Backspace, Ctrl+H
    EditAction::Tab,                    // 9 Tab, Ctrl+I
    EditAction::ClearInsertOnly,        // 10 Ctrl+J, Ctrl+Enter
    EditAction::Home,                   // 11 Ctrl+K
    EditAction::Bell,                   // 12 Ctrl+L
    EditAction::Accept,                 // 13 Enter, Ctrl+M
    EditAction::End,                    // 14 Ctrl+N
    EditAction::Place,                  // 15 Ctrl+O
    EditAction::Place,                  // 16 Ctrl+P
    EditAction::Place,                  // 17 Ctrl+Q
    EditAction::ToggleInsert,           // 18 Ctrl+R
    EditAction::Place,                  // 19 Ctrl+S
    EditAction::ToggleFunctionKeyLine,  // 20 Ctrl+T
    EditAction::EraseLine,              // 21 Ctrl+U
    EditAction::Place,                  // 22 Ctrl+V
    EditAction::Place,                  // 23 Ctrl+W
    EditAction::Place,                  // 24 Ctrl+X
    EditAction::Place,                  // 25 Ctrl+Y
    EditAction::Place,                  // 26 Ctrl+Z
    EditAction::EraseLine,              // 27 Esc
    EditAction::Right,                  // 28 Ctrl+Backslash
    EditAction::Left,                   // 29 Ctrl+]
    EditAction::Bell,                   // 30 Ctrl+6
    EditAction::Bell,                   // 31 Ctrl+minus
};

struct ScanAction {
    std::uint8_t first, last;
    EditAction action;
};

// Extended keys by scan code; any code not listed is ignored silently.
constexpr ScanAction kExtendedKeys[] = {
    {scan::CtrlBreak, scan::CtrlBreak, EditAction::Break},
    {scan::CtrlTwo, scan::CtrlTwo, EditAction::Bell},
    {scan::ShiftTab, scan::ShiftTab, EditAction::Bell},
    {16, 25, EditAction::Bell},  // Alt+Q to Alt+P
    {30, 38, EditAction::Bell},  // Alt+A to Alt+L
    {44, 50, EditAction::Bell},  // Alt+Z to Alt+M
    {scan::F1, scan::F1 + 9, EditAction::Ignore},
    {scan::Home, scan::Home, EditAction::Home},
    {scan::Up, scan::Up, EditAction::Bell},
    {scan::PgUp, scan::PgUp, EditAction::Bell},
    {scan::Left, scan::Left, EditAction::Left},
    {scan::Right, scan::Right, EditAction::Right},
    {scan::End, scan::End, EditAction::End},
    {scan::Down, scan::Down, EditAction::Bell},
    {scan::PgDn, scan::PgDn, EditAction::Bell},
    {scan::Ins, scan::Ins, EditAction::ToggleInsert},
    {scan::Del, scan::Del, EditAction::Delete},
    {scan::ShiftF1, scan::AltF1 + 9, EditAction::Bell},  // Shift, Ctrl, Alt with F1-F10
    {scan::CtrlPrtSc, scan::CtrlPrtSc, EditAction::Bell},
    {scan::CtrlLeft, scan::CtrlLeft, EditAction::WordLeft},
    {scan::CtrlRight, scan::CtrlRight, EditAction::WordRight},
    {scan::CtrlEnd, scan::CtrlEnd, EditAction::EraseToEnd},
    {scan::CtrlPgDn, scan::CtrlPgDn, EditAction::Bell},
    {scan::CtrlHome, scan::CtrlHome, EditAction::Bell},
    {scan::AltOne, scan::AltOne + 11, EditAction::Bell},  // Alt with digits, minus, equals
    {scan::CtrlPgUp, scan::CtrlPgUp, EditAction::Bell},
    {scan::F11, scan::F12, EditAction::Ignore},
    {scan::ShiftF11, scan::AltF12, EditAction::Bell},
};

EditAction actionFor(Key key) {
    switch (key.kind) {
        case KeyKind::Character: break;
        case KeyKind::Extended:
            for (const auto& range : kExtendedKeys)
                if (key.scan >= range.first && key.scan <= range.last) return range.action;
            return EditAction::Ignore;
        case KeyKind::Nothing:
        case KeyKind::Unreported: return EditAction::Ignore;
        case KeyKind::Beyond: return EditAction::Place;
    }
    if (key.code >= kFirstPrintable) return EditAction::Place;
    return kControlCodes[key.code];
}

bool clearsInsert(EditAction action) {
    switch (action) {
        case EditAction::Accept:
        case EditAction::EraseLine:
        case EditAction::EraseToEnd:
        case EditAction::Left:
        case EditAction::Right:
        case EditAction::Home:
        case EditAction::End:
        case EditAction::WordLeft:
        case EditAction::WordRight:
        case EditAction::ClearInsertOnly: return true;
        default: return false;
    }
}

bool isWordCharacter(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::size_t wordLeft(const TypedText& text, std::size_t cursor) {
    while (cursor > 0 && !isWordCharacter(text[cursor - 1])) --cursor;
    while (cursor > 0 && isWordCharacter(text[cursor - 1])) --cursor;
    return cursor;
}

std::size_t wordRight(const TypedText& text, std::size_t cursor) {
    while (cursor < text.size() && isWordCharacter(text[cursor])) ++cursor;
    while (cursor < text.size() && !isWordCharacter(text[cursor])) ++cursor;
    return cursor;
}

EditEffect removeAt(EditLine& line, std::size_t index) {
    line.text.erase(index, 1);
    return EditEffect{index, 1, 0, false, EditOutcome::Editing};
}

EditEffect backspace(EditLine& line) {
    if (line.text.empty()) return {};
    if (line.cursor == 0) return removeAt(line, 0);
    --line.cursor;
    return removeAt(line, line.cursor);
}

EditEffect eraseFrom(EditLine& line, std::size_t index) {
    const std::size_t removed = line.text.size() - index;
    line.text.resize(index);
    line.cursor = index;
    return EditEffect{index, removed, 0, false, EditOutcome::Editing};
}

EditEffect act(EditLine& line, EditAction action) {
    EditEffect effect;
    switch (action) {
        case EditAction::Place:  // typed characters go through placeGroup
        case EditAction::ClearInsertOnly:
        case EditAction::Ignore: break;
        case EditAction::Accept:
            effect.redrawFrom = line.cursor;
            effect.outcome = EditOutcome::Accepted;
            break;
        case EditAction::Backspace: return backspace(line);
        case EditAction::Delete:
            if (line.cursor < line.text.size()) return removeAt(line, line.cursor);
            break;
        case EditAction::EraseLine: return eraseFrom(line, 0);
        case EditAction::EraseToEnd: return eraseFrom(line, line.cursor);
        case EditAction::Left:
            if (line.cursor > 0) --line.cursor;
            break;
        case EditAction::Right:
            if (line.cursor == line.text.size()) return placeGroup(line, U" ");
            ++line.cursor;
            break;
        case EditAction::Home: line.cursor = 0; break;
        case EditAction::End: line.cursor = line.text.size(); break;
        case EditAction::WordLeft: line.cursor = wordLeft(line.text, line.cursor); break;
        case EditAction::WordRight: line.cursor = wordRight(line.text, line.cursor); break;
        case EditAction::ToggleInsert: line.insert = !line.insert; break;
        case EditAction::Tab:
            return placeGroup(line, TypedText(kTabStop - line.cursor % kTabStop, U' '));
        case EditAction::ToggleFunctionKeyLine: effect.toggleFunctionKeyLine = true; break;
        case EditAction::Break:
            effect = moveToEnd(line);
            effect.outcome = EditOutcome::Break;
            break;
        case EditAction::Bell: effect.bells = 1; break;
    }
    return effect;
}

// What a typed character puts into the line.
char32_t typedElement(Key key) {
    if (key.kind == KeyKind::Beyond) return key.typed;
    return key.code == 0 ? kUnkept : key.code;
}

}  // namespace

bool isTypedCharacter(Key key) { return actionFor(key) == EditAction::Place; }

Key promptKey(Key key) { return key.esc == EscPart::Leads ? Key::character(kEscape) : key; }

EditEffect placeGroup(EditLine& line, TypedTextView group) {
    EditEffect effect;
    if (group.empty()) return effect;
    const std::size_t length = line.insert ? line.text.size() + group.size()
                                           : std::max(line.text.size(), line.cursor + group.size());
    if (length > kMaxLineLength) {
        effect.bells = 1;
        return effect;
    }
    if (line.insert)
        line.text.insert(line.cursor, group);
    else
        line.text.replace(line.cursor, group.size(), group);
    effect.redrawFrom = line.cursor;
    line.cursor += group.size();
    return effect;
}

EditEffect applyKey(EditLine& line, Key key) {
    const EditAction action = actionFor(key);
    if (clearsInsert(action)) line.insert = false;
    return act(line, action);
}

EditEffect moveToEnd(EditLine& line) {
    EditEffect effect;
    effect.redrawFrom = line.cursor;
    line.cursor = line.text.size();
    return effect;
}

EditEffect LineEditor::feed(Key key, bool anotherKeyWaiting) {
    const std::size_t shownLength = line_.text.size();
    if (isTypedCharacter(key)) {
        pending_.push_back(typedElement(key));
        if (pending_.size() < kMaxPendingGroup && anotherKeyWaiting) return {};
    }
    EditEffect effect = placeGroup(line_, pending_);
    pending_.clear();
    if (isTypedCharacter(key)) return effect;

    const EditEffect keyEffect = applyKey(line_, key);
    if (keyEffect.redrawFrom)
        effect.redrawFrom =
            std::min(effect.redrawFrom.value_or(*keyEffect.redrawFrom), *keyEffect.redrawFrom);
    // Both steps are drawn at once, so the blanked tail is measured against
    // what the screen showed before either.
    effect.shrunk = shownLength > line_.text.size() ? shownLength - line_.text.size() : 0;
    effect.bells += keyEffect.bells;
    effect.toggleFunctionKeyLine = keyEffect.toggleFunctionKeyLine;
    effect.outcome = keyEffect.outcome;
    return effect;
}

}  // namespace vorsk
