#pragma once
// Picks the terminal's answers to the program's own queries out of the bytes
// typed at it, so that they never read as keys: palette colours
// (OSC 4 ; index ; colour BEL or ST), capability answers (DCS 1 + r
// name=value ST, DCS 0 + r name ST) and the primary device attributes
// (CSI ? params c), the secondary device attributes (CSI > params c) and
// setting reports (DCS 1 $ r setting ST, DCS 0 $ r ST). Everything else is passed on unchanged and
// in order. Pure: the caller owns the clock and decides when a held start of a reply has waited
// long enough to be typed bytes after all.
#include <string>
#include <string_view>
#include <vector>

namespace vorsk {

struct TerminalReply {
    enum class Kind { PaletteColour, Capability, DeviceAttributes, Identity, Setting };
    Kind kind = Kind::Capability;
    bool known = false;  // a palette entry, capability or setting the terminal has
    std::string name;    // the palette index, or the capability's name decoded
    std::string value;   // the colour, the capability's value decoded (empty for
                         // a flag), the identity's parameters, or the setting
};

class ReplyRecogniser {
public:
    // Bytes that just arrived: appends to `passOn` those that are no reply
    // and to `replies` the replies that are complete. The start of a reply
    // is held until it completes or turns out to be something else.
    void feed(std::string_view bytes, std::string& passOn, std::vector<TerminalReply>& replies);
    bool holding() const { return !held_.empty(); }
    // Gives up the held bytes, as typed after all.
    std::string release();

private:
    void take(char byte, std::string& passOn, std::vector<TerminalReply>& replies);

    std::string held_;
};

}  // namespace vorsk
