#pragma once
// The prompt's line editor as pure state: the edit line, its cursor and the
// insert flag, changed one key at a time. It knows nothing of the screen; it
// reports what must be redrawn and leaves the drawing to the caller.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/keys.h"

namespace vorsk {

inline constexpr std::size_t kMaxLineLength = 255;
// Typed characters already waiting are placed together, this many at most.
inline constexpr std::size_t kMaxPendingGroup = 16;

struct EditLine {
    std::string text;        // bytes 1-255, at most kMaxLineLength of them
    std::size_t cursor = 0;  // 0 (before the first character) to text.size()
    bool insert = false;     // overwrite mode at the start of every prompt
    // A typed character was refused since the line was last erased whole
    // (one the code page lacks, a NUL, one past the length limit): the text
    // is not what the operator typed.
    bool lossy = false;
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
EditEffect placeGroup(EditLine& line, std::string_view group);

// Acts on one key that is not a typed character; a refused character rings
// and marks the line lossy.
EditEffect applyKey(EditLine& line, Key key);

// Moves the cursor to the end of the text, writing the tail again.
EditEffect moveToEnd(EditLine& line);

// What becomes of the line once accepted: a pause throws it away, a
// directory answer names something.
enum class AnswerUse { Discarded, Named };

// Whether the key may be an Esc that arrived together with the character
// typed after it, and so stands for a character lost from the line: a key
// that reads as nothing (Esc with punctuation or a character beyond ASCII),
// or Alt with a letter, digit, minus or equals.
bool mayHideTypedCharacter(Key key);

// The editor with its pending group: typed characters are held while more
// keys wait, and placed before anything else happens. Where the answer is
// named, a key that may hide a typed character is refused like one.
class LineEditor {
public:
    explicit LineEditor(AnswerUse use = AnswerUse::Discarded) : use_(use) {}

    // Takes one key from the keyboard. `anotherKeyWaiting` tells whether a
    // further key is already waiting; it matters only for typed characters.
    EditEffect feed(Key key, bool anotherKeyWaiting);

    const EditLine& line() const { return line_; }
    EditLine& line() { return line_; }

private:
    AnswerUse use_;
    EditLine line_;
    std::string pending_;
};

}  // namespace vorsk
