#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "interpreter/dos/dos_program_kind.h"
#include "interpreter/scratch_directory.h"

namespace vorsk::cmd {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

// An MZ header whose pointer at 0x3C leads to `signature` right after it.
std::string withNewHeader(std::string_view magic, std::string_view signature) {
    std::string bytes(kHeaderBytes, '\0');
    bytes.replace(0, magic.size(), magic);
    bytes[0x3C] = static_cast<char>(kHeaderBytes);
    return bytes + std::string(signature) + std::string(16, '\0');
}

// A pointer that leads past the end of the file, as in many old DOS programs
// whose bytes there are code.
std::string pointingAway() {
    std::string bytes = withNewHeader("MZ", "");
    bytes[0x3D] = '\x7f';
    return bytes;
}

struct KindCase {
    std::string name;
    std::string bytes;
    ProgramKind expected;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name << " " << ::testing::PrintToString(c.bytes.substr(0, 4));
}

class ProgramKindOfFile : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProgramKindOfFile, IsReadFromTheOpenFile) {
    const ScratchDirectory scratch;
    const KindCase& c = GetParam();
    const auto path = scratch.game() / c.name;
    writeFile(path, c.bytes);
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    EXPECT_EQ(readProgramKind(file, c.name), c.expected);
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), 0) << "the file's offset moved";
    ::close(file);
}

const std::string kComCode = "\xb4\x09\xba\x0c\x01\xcd\x21\xb8\x00\x4c\xcd\x21";

INSTANTIATE_TEST_SUITE_P(
    Headers, ProgramKindOfFile,
    ::testing::Values(KindCase{"IGM.COM", kComCode, ProgramKind::DosExecutable},
                      KindCase{"igm.Com", kComCode, ProgramKind::DosExecutable},
                      KindCase{"EMPTY.COM", "", ProgramKind::DosExecutable},
                      KindCase{"tool.com", "#!/bin/sh\necho native\n", ProgramKind::Native},
                      KindCase{"tool.com",
                               "\x7f"
                               "ELF\x02\x01\x01",
                               ProgramKind::Native},
                      KindCase{"IGM.EXE", withNewHeader("MZ", "XY"), ProgramKind::DosExecutable},
                      KindCase{"Igm.exe", withNewHeader("ZM", "XY"), ProgramKind::DosExecutable},
                      KindCase{"SHORT.EXE", "MZ\x10\x00\x01\x00", ProgramKind::DosExecutable},
                      KindCase{"AWAY.EXE", pointingAway(), ProgramKind::DosExecutable},
                      KindCase{"WIN.EXE", withNewHeader("MZ", std::string("PE\0\0", 4)),
                               ProgramKind::Native},
                      KindCase{"WIN16.EXE", withNewHeader("MZ", "NE"), ProgramKind::Native},
                      KindCase{"VXD.EXE", withNewHeader("MZ", "LE"), ProgramKind::Native},
                      KindCase{"OS2.EXE", withNewHeader("MZ", "LX"), ProgramKind::Native},
                      KindCase{"ALMOST.EXE", withNewHeader("MZ", std::string("PEX\0", 4)),
                               ProgramKind::DosExecutable},
                      KindCase{"ELF.EXE",
                               "\x7f"
                               "ELF\x02\x01\x01",
                               ProgramKind::Native},
                      KindCase{"NOTHING.EXE", "", ProgramKind::Native},
                      KindCase{"RUN.BAT", "@ECHO OFF\r\nIGM VORSKL\r\n", ProgramKind::DosBatch},
                      KindCase{"run.bat", "#!/bin/sh\necho native\n", ProgramKind::Native},
                      KindCase{"Igm", withNewHeader("MZ", "XY"), ProgramKind::Native},
                      KindCase{"igm.exe.txt", withNewHeader("MZ", "XY"), ProgramKind::Native}));

TEST(NewHeaderOffset, IsTheLittleEndianPointerOfAnMzHeaderOnly) {
    std::string header(kHeaderBytes, '\0');
    header.replace(0, 2, "MZ");
    header.replace(0x3C, 4, std::string("\x80\x01\x00\x00", 4));
    EXPECT_EQ(newHeaderOffset(header), 0x180u);
    EXPECT_EQ(newHeaderOffset(header.substr(0, 0x3F)), std::nullopt)
        << "too short to hold the pointer";
    header[0] = 'X';
    EXPECT_EQ(newHeaderOffset(header), std::nullopt) << "no MZ header";
}

}  // namespace
}  // namespace vorsk::cmd
