#pragma once
// Console key events in the key model: a character code, or code 0 and the
// PC's scan code, with the Shift, Ctrl and Alt forms taken from the event's
// control-key state rather than from the keyboard layout's character.
#include <windows.h>

#include <optional>
#include <vector>

#include "base/keys.h"

namespace vorsk {

// The key one press stands for; nothing for a press the key reads report as
// nothing (a modifier alone, keypad 5, an extended key outside the list).
std::optional<Key> keyForPress(const KEY_EVENT_RECORD& event);

// Appends the keys an event stands for: one per repeat of a press (a
// press the reads report as nothing as an unreported key, since it still
// ends a pause), and the code typed as Alt with keypad digits, which
// arrives with the Alt release.
void appendKeys(const KEY_EVENT_RECORD& event, std::vector<Key>& keys);

}  // namespace vorsk
