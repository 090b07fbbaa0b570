#pragma once
// The prompt's line editor as pure state: the edit line, its cursor and the
// insert flag, changed one key at a time. It knows nothing of the screen; it
// reports what must be redrawn and leaves the drawing to the caller.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "base/typed_text.h"

namespace vorsk {

inline constexpr std::size_t kMaxLineLength = 255;
// Typed characters already waiting are placed together, this many at most.
inline constexpr std::size_t kMaxPendingGroup = 16;

struct EditLine {
    TypedText text;          // at most kMaxLineLength characters
    std::size_t cursor = 0;  // 0 (before the first character) to text.size()
    bool insert = false;     // overwrite mode at the start of every prompt
};

enum class EditOutcome { Editing, Accepted, Break };

// What a step did, for the caller to show.
struct EditEffect {
    // Every cell from this index to the end of the line must be written again.
    std::optional<std::size_t> redrawFrom;
    // Cells past the new end that still show the old tail and must be blanked.
    std::size_t shrunk = 0;
    int bells = 0;
    bool toggleFunctionKeyLine = false;
    EditOutcome outcome = EditOutcome::Editing;
};

// Whether the key is a character that is placed into the line (and so joins
// the pending group) rather than an editing key.
bool isTypedCharacter(Key key);

// Places a group of typed characters at the cursor; a group that would take
// the line past its limit is refused whole with one bell.
EditEffect placeGroup(EditLine& line, TypedTextView group);

// Acts on one key that is not a typed character; a refused character rings.
EditEffect applyKey(EditLine& line, Key key);

// Moves the cursor to the end of the text, writing the tail again.
EditEffect moveToEnd(EditLine& line);

// The key a prompt reads for a key from the keyboard: an Alt key that came
// as ESC with bytes that made no key sequence is Esc (the bytes follow as
// keys of their own), as the same bytes typed fast would be; any other key
// is itself.
Key promptKey(Key key);

// The editor with its pending group: typed characters are held while more
// keys wait, and placed before anything else happens.
class LineEditor {
public:
    // Takes one key from the keyboard. `anotherKeyWaiting` tells whether a
    // further key is already waiting; it matters only for typed characters.
    EditEffect feed(Key key, bool anotherKeyWaiting);

    const EditLine& line() const { return line_; }
    EditLine& line() { return line_; }

private:
    EditLine line_;
    TypedText pending_;
};

}  // namespace vorsk
