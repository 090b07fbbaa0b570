#pragma once
// The key sequences of the operator's terminal, handed from the program to
// its bundled interpreter as the value of one environment variable, so
// that a DOS tool gets the keys the program itself reads. Entries are
// separated by one space, each
//   key bytes
// - key: the scan code of an extended key as two hexadecimal digits
//   (upper case), or "--" for a key that has no code;
// - bytes: the sequence after its leading ESC, at least one byte; a byte
//   from "!" to "~" other than "%" stands for itself, any other is "%" and
//   two hexadecimal digits.
// Ctrl+Home as rxvt-unicode sends it is "77[7^". Only what the decoder
// takes is handed: sequences of 2 to kLongestKeySequence bytes starting
// with ESC, for extended keys and keys without a code.
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"

namespace vorsk {

inline constexpr std::string_view kHandedKeysVariable = "VORSK_KEYS";

std::string encodeHandedKeys(const KeySequences& sequences);

// The entries of `text` in order; one that is malformed is skipped, and a
// text longer than any table encodes to gives none.
KeySequences decodeHandedKeys(std::string_view text);

}  // namespace vorsk
