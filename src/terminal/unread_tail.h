#pragma once
// Which of the keys passed to a command it left unread, as they were typed.
// The command's terminal edits what waits in it (a line's erase key takes
// a character out, Enter becomes a line feed), so what is left there is
// matched from its end against the record of what was passed on: the
// unread tail of that record, with its times, is what was typed. Pure.
#include <string_view>
#include <vector>

#include "core/terminal_port.h"

namespace vorsk {

// `passed`: every chunk passed on, in order, with the time it was typed.
// `left`: what the command's terminal still held, and after it what was
// never passed on. Where `left` cannot be matched, it is returned as it
// stands, at the time of the last chunk.
std::vector<TypedBytes> unreadTail(const std::vector<TypedBytes>& passed, std::string_view left);

}  // namespace vorsk
