#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

// An empty piece: the ESC delay passes with no further byte.
const std::string pause;

Key chr(int code) { return Key::character(static_cast<std::uint8_t>(code)); }
Key ext(std::uint8_t scanCode) { return Key::extendedKey(scanCode); }
const Key none = Key::nothing();
const Key unkept = Key::unkept();
Key beyond(char32_t codePoint) { return Key::beyond(typedBeyond(codePoint)); }
// The Alt key an ESC with bytes that made no sequence stands for, and the
// keys of those bytes.
Key lead(Key key) {
    key.esc = EscPart::Leads;
    return key;
}
Key follow(Key key) {
    key.esc = EscPart::Follows;
    return key;
}

// Keys as text, so that a mismatch reads well: 'a', #27, [59], none,
// U+20AC, unkept; an Alt key that an ESC's bytes follow ends in *, each
// of those bytes' keys starts with +.
std::string describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys) {
        if (!text.empty()) text += ' ';
        if (key.esc == EscPart::Follows) text += '+';
        switch (key.kind) {
            case KeyKind::Extended: text += '[' + std::to_string(key.scan) + ']'; break;
            case KeyKind::Nothing: text += "none"; break;
            case KeyKind::Beyond:
                text += key.typed == kUnkept ? std::string("unkept")
                                             : "U+" + std::to_string(beyondCodePoint(key.typed));
                break;
            case KeyKind::Unreported: text += "unreported"; break;
            case KeyKind::Character:
                if (key.code > 32 && key.code < 127)
                    text += std::string("'") + static_cast<char>(key.code) + "'";
                else
                    text += '#' + std::to_string(key.code);
                break;
        }
        if (key.esc == EscPart::Leads) text += '*';
        const bool codeless = key.kind != KeyKind::Character && key.kind != KeyKind::Extended;
        if ((key.extended() || codeless) != (key.code == 0) || (!key.extended() && key.scan != 0))
            text += "(malformed)";
    }
    return text;
}

// Feeds the pieces, letting the ESC delay pass at each empty piece and once
// more at the end.
std::vector<Key> decode(const std::vector<std::string>& pieces,
                        const KeyDecoderConfig& config = {}) {
    KeyDecoder decoder(config);
    std::vector<Key> keys;
    for (const std::string& piece : pieces) {
        if (piece.empty())
            decoder.flushPending(keys);
        else
            decoder.feed(piece, keys);
    }
    decoder.flushPending(keys);
    return keys;
}

// The same bytes, one at a time, with the delay passing only where the
// pieces say so: how the keys arrive must not change what they are.
std::vector<Key> decodeBytewise(const std::vector<std::string>& pieces,
                                const KeyDecoderConfig& config = {}) {
    std::vector<std::string> bytes;
    for (const std::string& piece : pieces) {
        if (piece.empty()) bytes.push_back(pause);
        for (char c : piece) bytes.emplace_back(1, c);
    }
    return decode(bytes, config);
}

struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<Key> keys;
};

void checkCases(const std::vector<Case>& cases, const KeyDecoderConfig& config = {}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(decode(c.pieces, config)), describe(c.keys));
        EXPECT_EQ(describe(decodeBytewise(c.pieces, config)), describe(c.keys))
            << "fed byte by byte";
    }
}

TEST(KeyDecoder, PlainBytes) {
    checkCases({
        {"printable ASCII", {"aZ~ 9"}, {chr('a'), chr('Z'), chr('~'), chr(' '), chr('9')}},
        {"Enter, Tab, line feed", {"\r\t\n"}, {chr(13), chr(9), chr(10)}},
        {"Ctrl with letters, Ctrl+C among them", {"\x01\x03\x1a"}, {chr(1), chr(3), chr(26)}},
        {"Ctrl+\\ Ctrl+] Ctrl+6 Ctrl+minus",
         {"\x1c\x1d\x1e\x1f"},
         {chr(28), chr(29), chr(30), chr(31)}},
        {"NUL is Ctrl+2", {std::string(1, '\0')}, {ext(scan::CtrlTwo)}},
        {"the erase byte is Backspace", {"\x7f"}, {chr(8)}},
        {"Ctrl+H is Backspace too", {"\x08"}, {chr(8)}},
        {"pasted text is plain keys",
         {"dir c:\\lord2\r"},
         {chr('d'), chr('i'), chr('r'), chr(' '), chr('c'), chr(':'), chr('\\'), chr('l'), chr('o'),
          chr('r'), chr('d'), chr('2'), chr(13)}},
    });
}

TEST(KeyDecoder, EscapeAndAlt) {
    checkCases({
        {"ESC alone is Esc once the delay passes", {"\x1b"}, {chr(27)}},
        {"ESC, delay, letter", {"\x1b", pause, "x"}, {chr(27), chr('x')}},
        {"ESC ESC: the first is Esc, the second starts anew",
         {"\x1b\x1b", pause},
         {chr(27), chr(27)}},
        {"ESC ESC then a cursor key", {"\x1b\x1b[A"}, {chr(27), ext(scan::Up)}},
        {"Alt with letters of each row, either case",
         {"\x1bq\x1bP\x1b"
          "a\x1bL\x1bz\x1bM"},
         {lead(ext(16)), follow(chr('q')), lead(ext(25)), follow(chr('P')), lead(ext(30)),
          follow(chr('a')), lead(ext(38)), follow(chr('L')), lead(ext(44)), follow(chr('z')),
          lead(ext(50)), follow(chr('M'))}},
        {"Alt with digits, minus and equals",
         {"\x1b"
          "1\x1b"
          "9\x1b"
          "0\x1b-\x1b="},
         {lead(ext(120)), follow(chr('1')), lead(ext(128)), follow(chr('9')), lead(ext(129)),
          follow(chr('0')), lead(ext(130)), follow(chr('-')), lead(ext(131)), follow(chr('='))}},
        // Keys without a code still count as key presses; the bytes are
        // read on their own as they would be typed.
        {"Alt with punctuation, Enter, Tab, Space or Backspace has no code",
         {"\x1b,\x1b\r\x1b\t\x1b \x1b\x7f"
          "a"},
         {lead(none), follow(chr(',')), lead(none), follow(chr(13)), lead(none), follow(chr(9)),
          lead(none), follow(chr(' ')), lead(none), follow(chr(8)), chr('a')}},
        {"ESC O alone is Alt+O", {"\x1bO"}, {lead(ext(24)), follow(chr('O'))}},
        {"ESC O before a control byte", {"\x1bO\r"}, {lead(ext(24)), follow(chr('O')), chr(13)}},
        {"ESC [ alone is Alt+[, which has no code", {"\x1b["}, {lead(none), follow(chr('['))}},
        {"ESC [ before a control byte", {"\x1b[\r"}, {lead(none), follow(chr('[')), chr(13)}},
    });
}

// ESC with bytes that make no key sequence is the Alt key, then those
// bytes on their own; a whole sequence that a terminal sends for one key
// is that key, and one with parameters that is no key is dropped.
TEST(KeyDecoder, TheBytesThatCameWithAnEscFollowIt) {
    checkCases({
        {"ESC [ and a letter that is no key",
         {"\x1b[x"},
         {lead(none), follow(chr('[')), follow(chr('x'))}},
        {"ESC [ I, a focus report nobody asked for",
         {"\x1b[I"},
         {lead(none), follow(chr('[')), follow(chr('I'))}},
        {"ESC O and a final that is no key",
         {"\x1bOld"},
         {lead(ext(24)), follow(chr('O')), follow(chr('l')), chr('d')}},
        {"ESC O M is keypad Enter", {"\x1bOM"}, {chr(13)}},
        {"rxvt-unicode's Ctrl and Shift arrows",
         {"\x1bOd\x1bOc\x1bOa\x1b[b"},
         {ext(scan::CtrlLeft), ext(scan::CtrlRight), none, ext(scan::Down)}},
        {"complete sequences", {"\x1b[1;5A\x1bOE\x1b[25~"}, {none, none, none}},
        {"Esc, the delay, a letter", {"\x1b", pause, "f"}, {chr(27), chr('f')}},
        {"Esc before a sequence", {"\x1b\x1b[A"}, {chr(27), ext(scan::Up)}},
        {"Esc with a character the code page lacks",
         {"\x1b\xe2\x82\xac"},
         {lead(none), follow(beyond(0x20AC))}},
    });
}

TEST(KeyDecoder, CursorBlock) {
    checkCases({
        {"arrows, normal mode",
         {"\x1b[A\x1b[B\x1b[C\x1b[D"},
         {ext(scan::Up), ext(scan::Down), ext(scan::Right), ext(scan::Left)}},
        {"arrows, application mode",
         {"\x1bOA\x1bOB\x1bOC\x1bOD"},
         {ext(scan::Up), ext(scan::Down), ext(scan::Right), ext(scan::Left)}},
        {"Home and End, every form",
         {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
         {ext(scan::Home), ext(scan::End), ext(scan::Home), ext(scan::End), ext(scan::Home),
          ext(scan::End), ext(scan::Home), ext(scan::End)}},
        {"Ins Del PgUp PgDn",
         {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         {ext(scan::Ins), ext(scan::Del), ext(scan::PgUp), ext(scan::PgDn)}},
        {"Ctrl combinations",
         {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~\x1b[4;5~\x1b[1;5~"},
         {ext(scan::CtrlLeft), ext(scan::CtrlRight), ext(scan::CtrlEnd), ext(scan::CtrlPgDn),
          ext(scan::CtrlHome), ext(scan::CtrlPgUp), ext(scan::CtrlEnd), ext(scan::CtrlHome)}},
        {"Ctrl in the old application form", {"\x1bO5D"}, {ext(scan::CtrlLeft)}},
        {"Shift leaves cursor keys as they are",
         {"\x1b[1;2A\x1b[1;2H\x1b[3;2~"},
         {ext(scan::Up), ext(scan::Home), ext(scan::Del)}},
        {"Shift+Tab", {"\x1b[Z"}, {ext(scan::ShiftTab)}},
        {"no code: Ctrl+Up, Ctrl+Down, Ctrl+Ins, Ctrl+Del",
         {"\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~x"},
         {none, none, none, none, chr('x')}},
        {"no code: Alt and Ctrl+Shift with cursor keys",
         {"\x1b[1;3D\x1b[1;3H\x1b[5;3~\x1b[1;6D\x1bO3A"
          "x"},
         {none, none, none, none, none, chr('x')}},
        {"no code: keypad 5 and Ctrl+Shift+Tab",
         {"\x1b[E\x1b[G\x1bOE\x1b[1;5E\x1b[1;5Z"
          "x"},
         {none, none, none, none, none, chr('x')}},
        {"no code: a modified application keypad key",
         {"\x1bO5k"
          "x"},
         {none, chr('x')}},
    });
}

// What st and its kin send outside keypad mode, for a terminal that was
// never switched or was switched back by another program.
TEST(KeyDecoder, EditingKeysOutsideKeypadMode) {
    checkCases({
        {"Delete and Shift+Delete", {"\x1b[P\x1b[2K"}, {ext(scan::Del), ext(scan::Del)}},
        {"Insert and Shift+Insert", {"\x1b[4h\x1b[4l"}, {ext(scan::Ins), ext(scan::Ins)}},
        {"Shift+End, Ctrl+End, Shift+Home",
         {"\x1b[K\x1b[J\x1b[2J"},
         {ext(scan::End), ext(scan::CtrlEnd), ext(scan::Home)}},
        {"split across reads", {"\x1b[", "4", "h", "\x1b", "[P"}, {ext(scan::Ins), ext(scan::Del)}},
        {"with modifiers P is still F1", {"\x1b[1;2P\x1b[1;5P"}, {ext(84), ext(94)}},
        {"other numbers before h, l, K, J are no keys",
         {"\x1b[3h\x1b[?4h\x1b[1K\x1b[3J\x1b[1;4h"
          "x"},
         {chr('x')}},
    });
}

TEST(KeyDecoder, FunctionKeys) {
    checkCases({
        {"F1-F4, application form",
         {"\x1bOP\x1bOQ\x1bOR\x1bOS"},
         {ext(59), ext(60), ext(61), ext(62)}},
        {"F1-F5, tilde form",
         {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
         {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        {"F6-F12",
         {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
         {ext(64), ext(65), ext(66), ext(67), ext(68), ext(scan::F11), ext(scan::F12)}},
        {"F1-F5, Linux console",
         {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
         {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        {"Shift, Ctrl, Alt with F1-F4",
         {"\x1b[1;2P\x1b[1;5Q\x1b[1;3S\x1bO2P"},
         {ext(84), ext(95), ext(107), ext(84)}},
        {"Shift, Ctrl, Alt with F5-F10",
         {"\x1b[15;2~\x1b[21;5~\x1b[17;3~\x1b[21;2~"},
         {ext(88), ext(103), ext(109), ext(93)}},
        {"Shift, Ctrl, Alt with F11 and F12",
         {"\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~"},
         {ext(135), ext(136), ext(137), ext(138), ext(139), ext(140)}},
        {"no code: Ctrl+Shift and Meta",
         {"\x1b[1;6P\x1b[15;6~\x1b[24;9~x"},
         {none, none, none, chr('x')}},
        {"no code: F13 to F20, Help and Do",
         {"\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34;2~"},
         {none, none, none, none, none, none}},
    });
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
    const std::string longSequence = "\x1b[" + std::string(200, '1') + "~";
    checkCases({
        {"an unknown key number", {"\x1b[99~a"}, {chr('a')}},
        {"bracketed-paste markers", {"\x1b[200~hi\x1b[201~"}, {chr('h'), chr('i')}},
        {"a terminal report",
         {"\x1b[?1;2c\x1b[12;40R"
          "a"},
         {chr('a')}},
        {"a mouse report in the SGR form",
         {"\x1b[<0;12;5M"
          "a"},
         {chr('a')}},
        {"a Linux console final that is no F-key", {"\x1b[[Fa"}, {chr('a')}},
        {"a control byte cuts a sequence short and counts itself", {"\x1b[1;\r"}, {chr(13)}},
        {"ESC cuts a sequence short", {"\x1b[1;5\x1b[A"}, {ext(scan::Up)}},
        {"an unfinished sequence is dropped at the delay", {"\x1b[1;5", pause, "a"}, {chr('a')}},
        {"an over-long sequence, to its end", {longSequence + "x"}, {chr('x')}},
        {"an over-long sequence split up",
         {"\x1b[", std::string(100, '2'), std::string(100, ';'), "~x"},
         {chr('x')}},
    });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    checkCases({
        {"Ctrl+Left in four reads", {"\x1b", "[", "1;5", "D"}, {ext(scan::CtrlLeft)}},
        {"F12 in two reads", {"\x1b[2", "4~"}, {ext(scan::F12)}},
        {"e acute in two reads", {"\xc3", "\xa9"}, {chr(130)}},
        {"a key, then the start of the next", {"a\x1b", "OP"}, {chr('a'), ext(59)}},
    });
}

TEST(KeyDecoder, Utf8Input) {
    checkCases({
        {"characters of the code page",
         {"\xc3\xa9\xc2\xa3\xc3\xbc\xe2\x96\x88"},
         {chr(130), chr(156), chr(129), chr(219)}},
        {"no-break space", {"\xc2\xa0"}, {chr(255)}},
        // What the code page lacks is kept as the character typed; a
        // typed picture of a control code is text, never the control.
        {"pictures of control codes are text",
         {"a\xe2\x98\xba\xe2\x99\xaa\xe2\x8c\x82"
          "b"},
         {chr('a'), beyond(0x263A), beyond(0x266A), beyond(0x2302), chr('b')}},
        {"check mark, euro sign, a with macron, Cyrillic, CJK",
         {"/\xe2\x9c\x93/\xe2\x82\xac\xc4\x81\xd0\x98\xe9\x81\x8a"},
         {chr('/'), beyond(0x2713), chr('/'), beyond(0x20AC), beyond(0x0101), beyond(0x0418),
          beyond(0x904A)}},
        {"a decomposed accent: the letter, then the mark",
         {"e\xcc\x81t"},
         {chr('e'), beyond(0x0301), chr('t')}},
        {"four-byte characters",
         {"\xf0\x9f\x98\x80"
          "a"},
         {beyond(0x1F600), chr('a')}},
        {"C1 controls",
         {"\xc2\x80\xc2\x9f"
          "a"},
         {beyond(0x80), beyond(0x9F), chr('a')}},
        // Bytes that make no character: the mark of one, each time.
        {"a stray continuation byte",
         {"\xa9"
          "a"},
         {unkept, chr('a')}},
        {"a lead byte cut short by an ASCII byte", {"\xc3x"}, {unkept, chr('x')}},
        {"a lead byte cut short by ESC", {"\xe2\x82\x1bOP"}, {unkept, ext(59)}},
        {"an overlong form, byte by byte",
         {"\xc0\x80"
          "a"},
         {unkept, unkept, chr('a')}},
        {"a surrogate: the lead, then each stray byte",
         {"\xed\xa0\x80"
          "a"},
         {unkept, unkept, unkept, chr('a')}},
        {"bytes that never lead",
         {"\xf5\xff\xfe"
          "a"},
         {unkept, unkept, unkept, chr('a')}},
        {"a lead byte left alone at the delay", {"\xc3", pause, "a"}, {unkept, chr('a')}},
        {"Alt with a non-ASCII letter has no code",
         {"\x1b\xc3\xa9"
          "a"},
         {lead(none), follow(chr(130)), chr('a')}},
        {"Alt with a four-byte character",
         {"\x1b\xf0\x9f\x98\x80"
          "a"},
         {lead(none), follow(beyond(0x1F600)), chr('a')}},
    });
}

TEST(KeyDecoder, EightBitInputWithoutUtf8) {
    KeyDecoderConfig config;
    config.utf8 = false;
    checkCases(
        {
            {"bytes 128-255 are codes", {"\x82\xe9\xff"}, {chr(0x82), chr(0xe9), chr(0xff)}},
            {"a UTF-8 pair is two codes", {"\xc3\xa9"}, {chr(0xc3), chr(0xa9)}},
            {"sequences still work", {"\x1b[A\x82"}, {ext(scan::Up), chr(0x82)}},
            {"Alt with a byte beyond ASCII has no code",
             {"\x1b\xe9"
              "a"},
             {lead(none), follow(chr(0xe9)), chr('a')}},
        },
        config);
}

TEST(KeyDecoder, EraseByteVariants) {
    struct Variant {
        std::uint8_t erase;
        std::vector<Key> fromDelete;    // what byte 127 gives
        std::vector<Key> fromControlH;  // what byte 8 gives
        std::vector<Key> fromHash;      // what '#' gives
    };
    const Variant variants[] = {
        {127, {chr(8)}, {chr(8)}, {chr('#')}},
        {8, {chr(127)}, {chr(8)}, {chr('#')}},    // DEL is then Ctrl+Backspace
        {'#', {chr(127)}, {chr(8)}, {chr('#')}},  // a printable erase byte stays a character
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(static_cast<int>(v.erase));
        KeyDecoderConfig config;
        config.eraseByte = v.erase;
        EXPECT_EQ(describe(decode({"\x7f"}, config)), describe(v.fromDelete));
        EXPECT_EQ(describe(decode({"\x08"}, config)), describe(v.fromControlH));
        EXPECT_EQ(describe(decode({"#"}, config)), describe(v.fromHash));
    }
}

TEST(KeyDecoder, ConfiguredSequences) {
    KeyDecoderConfig config;
    config.sequences = {
        {"\x1b[11^", ext(scan::CtrlF1)},  // a sequence the built-ins drop
        {"\x1b[A", ext(scan::Down)},      // overrides a built-in
        {"\x1bZZ", ext(60)},              // longer than the built-in Alt+Z
        {"\x08", ext(scan::Left)},        // single bytes keep their meaning
        {"", ext(59)},
    };
    checkCases(
        {
            {"a configured sequence", {"\x1b[11^"}, {ext(scan::CtrlF1)}},
            {"configured before built-in", {"\x1b[A\x1b[B"}, {ext(scan::Down), ext(scan::Down)}},
            {"a prefix waits for the configured sequence", {"\x1bZ", "Z"}, {ext(60)}},
            {"the built-in meaning when the configured one does not follow",
             {"\x1bZa"},
             {lead(ext(44)), follow(chr('Z')), chr('a')}},
            {"the built-in meaning at the delay", {"\x1bZ"}, {lead(ext(44)), follow(chr('Z'))}},
            {"a single byte is not taken from the configuration", {"\x08"}, {chr(8)}},
        },
        config);
}

TEST(KeyDecoder, PendingUntilASequenceEnds) {
    struct PendingCase {
        const char* name;
        std::string bytes;
        bool pending;
    };
    const PendingCase cases[] = {
        {"nothing fed", "", false},
        {"a lone ESC", "\x1b", true},
        {"an open control sequence", "\x1b[1;5", true},
        {"an open UTF-8 character", "\xe2\x82", true},
        {"inside an over-long sequence", "\x1b[" + std::string(100, '1'), true},
        {"a complete key", "\x1b[1;5D", false},
        {"a dropped sequence", "\x1b[99~", false},
        {"the end of an over-long sequence", "\x1b[" + std::string(100, '1') + "~", false},
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        std::vector<Key> keys;
        decoder.feed(c.bytes, keys);
        EXPECT_EQ(decoder.hasPending(), c.pending);
        decoder.flushPending(keys);
        EXPECT_FALSE(decoder.hasPending());
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("a\x1b", keys);
    EXPECT_EQ(describe(keys), "'a'");  // Esc may still start a sequence
    decoder.flushPending(keys);
    EXPECT_EQ(describe(keys), "'a' #27");
    decoder.flushPending(keys);
    EXPECT_EQ(describe(keys), "'a' #27");  // a second delay adds nothing
}

}  // namespace
}  // namespace vorsk
