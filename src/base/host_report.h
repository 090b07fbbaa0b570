#pragma once
// The bundled interpreter's word back to the program that started it, on a
// pipe whose write end this variable names, as records one after another,
// each starting with a line that names its kind:
// - "cannot run here": the line's program cannot run on this host at all
//   (a DOS program and no emulator), where on the PC it would have run. The
//   interpreter has already said on the screen what is missing; the program
//   stops the operation before its next line.
// - "unread keys N", then N bytes: the keys a DOS tool left unread when it
//   ended, as typed, for the program's next prompt, ahead of whatever still
//   waits in the interpreter's terminal (typed after them).
#include <cstddef>
#include <string>
#include <string_view>

namespace vorsk {

inline constexpr std::string_view kHostReportVariable = "VORSK_HOST_REPORT";
inline constexpr std::string_view kCannotRunHere = "cannot run here\n";

// More than a run's reports take: what comes past it is dropped. A record
// of keys holds at most a quarter of it, the keys typed first.
inline constexpr std::size_t kHostReportLimit = 4096;

struct HostReport {
    bool cannotRunHere = false;
    std::string unreadKeys;  // of every record of them, in order
};

std::string unreadKeysRecord(std::string_view keys);

// What `bytes` report, up to the first that is no whole record.
HostReport parseHostReport(std::string_view bytes);

}  // namespace vorsk
