#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "interpreter/dos_names.h"
#include "scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

using testing::LineResult;
using testing::runCaptured;
using testing::ScratchDirectory;
using testing::writeFile;

// The add-on's ten files as they might be stored, in cases of their own.
const std::vector<std::string> kAddOnFiles = {
    "VORSKL.IGM", "vorskl.ref", "Vorskl2.REF", "VORSKL1.idf", "vorskl2.IDF",
    "vorskl.dat", "VORSKL.SAV", "vorhot.ref",  "VORGOOD.IDF", "vorbath.idf",
};

// Near misses that no line names. VORSKL.DAT is a directory that shares its
// name with one of the files.
const std::vector<std::string> kDecoyFiles = {"Vorskl3.Idf", "Vorskl.Igm.bak", "Keep.txt",
                                              "Readme"};
// Differs from the file vorskl.dat only in case, so the fixture needs a file system that keeps
// such names apart.
constexpr const char* kDecoyDirectory = "VORSKL.DAT";

class DelCommand : public ::testing::Test {
protected:
    // Each file holds its own name as its text, so a later read can tell that it was neither
    // replaced nor rewritten. The two extra copies of Vorskl.Igm, below and above the game
    // directory, hold different texts and are checked by expectDecoysUntouched.
    void SetUp() override {
        for (const std::string& name : kAddOnFiles) writeFile(scratch_.game() / name, name);
        for (const std::string& name : kDecoyFiles) writeFile(scratch_.game() / name, name);
        fs::create_directory(scratch_.game() / kDecoyDirectory);
        writeFile(scratch_.game() / kDecoyDirectory / "Vorskl.Igm", "inside");
        writeFile(scratch_.root() / "Vorskl.Igm", "parent");
    }

    // The input is what the operator answers to DEL's question. Left empty it is at its end from
    // the start, which counts as a no, so a line that asks unexpectedly deletes nothing.
    LineResult run(std::string_view line, std::string_view input = "") {
        return runCaptured(line, session_, scratch_, input);
    }

    // Lists names exactly as stored, hidden files and directories included, but does not look
    // inside the directories.
    std::set<std::string> gameEntries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch_.game()))
            names.insert(entry.path().filename());
        return names;
    }

    // Starts from the 15 names that SetUp makes, 10 files, 4 decoys and the directory, and takes
    // out the removed ones. The names must match the stored case: "VORSKL.DAT" would take out the
    // directory and "vorskl.dat" the file.
    std::set<std::string> allBut(const std::vector<std::string>& removed) const {
        std::set<std::string> names(kAddOnFiles.begin(), kAddOnFiles.end());
        names.insert(kDecoyFiles.begin(), kDecoyFiles.end());
        names.insert(kDecoyDirectory);
        for (const std::string& name : removed) names.erase(name);
        return names;
    }

    void expectDecoysUntouched() const {
        EXPECT_TRUE(fs::is_directory(scratch_.game() / kDecoyDirectory));
        EXPECT_EQ(testing::readFile(scratch_.game() / kDecoyDirectory / "Vorskl.Igm"), "inside");
        EXPECT_EQ(testing::readFile(scratch_.root() / "Vorskl.Igm"), "parent");
    }

    // Searches from the scratch root down, because a redirection such as ">sub/nul" could leave
    // its file outside the game directory. Any spelling that counts as the null device fails the
    // check.
    void expectNoNulFileAnywhere() const {
        for (const auto& entry : fs::recursive_directory_iterator(scratch_.root())) {
            const std::string name = entry.path().filename();
            EXPECT_FALSE(isNulDevice(name)) << entry.path();
        }
    }

    ScratchDirectory scratch_;
    Session session_ = scratch_.session();
};

struct DelCase {
    std::string line;
    std::vector<std::string> removed;
};

void PrintTo(const DelCase& c, std::ostream* os) { *os << c.line; }

class DelLine : public DelCommand, public ::testing::WithParamInterface<DelCase> {};

TEST_P(DelLine, RemovesExactlyTheNamedFileWhateverItsCase) {
    const LineResult result = run(GetParam().line);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(gameEntries(), allBut(GetParam().removed));
    expectDecoysUntouched();
    expectNoNulFileAnywhere();
}

// Vorskl.Dat fits both the file and the directory of that name. Only the file goes, and the
// directory beside it does not turn the success into a failure.
INSTANTIATE_TEST_SUITE_P(UninstallLines, DelLine,
                         ::testing::Values(DelCase{"Del Vorskl.Igm >nul", {"VORSKL.IGM"}},
                                           DelCase{"Del Vorskl.Ref >nul", {"vorskl.ref"}},
                                           DelCase{"Del Vorskl2.Ref >nul", {"Vorskl2.REF"}},
                                           DelCase{"Del Vorskl1.Idf >nul", {"VORSKL1.idf"}},
                                           DelCase{"Del Vorskl2.Idf >nul", {"vorskl2.IDF"}},
                                           DelCase{"Del Vorskl.Dat >nul", {"vorskl.dat"}},
                                           DelCase{"Del Vorskl.Sav >nul", {"VORSKL.SAV"}},
                                           DelCase{"Del VorHot.Ref >Nul", {"vorhot.ref"}},
                                           DelCase{"Del VorGood.Idf >Nul", {"VORGOOD.IDF"}},
                                           DelCase{"Del VorBath.Idf >Nul", {"vorbath.idf"}}));

INSTANTIATE_TEST_SUITE_P(ResetQuestLines, DelLine,
                         ::testing::Values(DelCase{"DEL VORSKL1.IDF >NUL", {"VORSKL1.idf"}},
                                           DelCase{"DEL VORSKL2.IDF >NUL", {"vorskl2.IDF"}},
                                           DelCase{"DEL VORBATH.IDF >NUL", {"vorbath.idf"}},
                                           DelCase{"DEL VORGOOD.IDF >NUL", {"VORGOOD.IDF"}}));

// None of these patterns asks a question, since each one spares some files by its form. The star
// runs across dots, so "Vorskl.*" also takes Vorskl.Igm.bak. A dot at the end means no extension:
// "*." and "README." both find Readme.
INSTANTIATE_TEST_SUITE_P(
    OtherForms, DelLine,
    ::testing::Values(
        DelCase{"erase vorskl.igm", {"VORSKL.IGM"}}, DelCase{"dEl \"VorHot.Ref\"", {"vorhot.ref"}},
        DelCase{"Del Vorskl.Ref VorHot.Ref", {"vorskl.ref", "vorhot.ref"}},
        DelCase{"Del VORSKL?.IDF", {"VORSKL1.idf", "vorskl2.IDF", "Vorskl3.Idf"}},
        DelCase{"DEL *.IDF",
                {"VORSKL1.idf", "vorskl2.IDF", "Vorskl3.Idf", "VORGOOD.IDF", "vorbath.idf"}},
        DelCase{"Del Vorskl.*",
                {"VORSKL.IGM", "vorskl.ref", "vorskl.dat", "VORSKL.SAV", "Vorskl.Igm.bak"}},
        DelCase{"Del *.", {"Readme"}}, DelCase{"Del README.", {"Readme"}},
        DelCase{"Del ../game/Vorskl.Sav", {"VORSKL.SAV"}}));

constexpr std::string_view kWholeDirectoryQuestion =
    "All files in directory will be deleted!\nAre you sure (Y/N)?";

// One row for a line and the answers fed to it. When it does not remove, the directory must be
// complete and the status 1.
struct WholeDirectoryCase {
    std::string line;
    std::string input;
    bool removes;
    std::string err;  // the question and the echoed answers
};

void PrintTo(const WholeDirectoryCase& c, std::ostream* os) { *os << c.line << " <<" << c.input; }

class DelWholeDirectory : public DelCommand,
                          public ::testing::WithParamInterface<WholeDirectoryCase> {};

// Every file but no directory goes, and only after a yes.
TEST_P(DelWholeDirectory, AsksFirstAndDeletesOnlyOnYes) {
    const WholeDirectoryCase& c = GetParam();
    const LineResult result = run(c.line, c.input);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, c.removes ? 0 : 1);
    // After a yes only the directory is left, because DEL does not remove directories even when it
    // empties what surrounds them.
    EXPECT_EQ(gameEntries(), c.removes ? std::set<std::string>{kDecoyDirectory} : allBut({}));
    expectDecoysUntouched();
}

const std::string kAsked(kWholeDirectoryQuestion);
// An unclear answer repeats only this line, without the warning above it.
const std::string kAskedAgain = "Are you sure (Y/N)?";

// Blanks around the answer and its case do not matter, and a last answer without a newline gets
// one in the echo. The question goes to the error stream, so ">nul" does not hide it. In the last
// row "maybe" and the empty line each bring the question again, and the third answer settles it.
INSTANTIATE_TEST_SUITE_P(
    Yes, DelWholeDirectory,
    ::testing::Values(WholeDirectoryCase{"Del *.*", "Y\n", true, kAsked + "Y\n"},
                      WholeDirectoryCase{"del *", "y\n", true, kAsked + "y\n"},
                      WholeDirectoryCase{"DEL .", " yes \r\n", true, kAsked + " yes \r\n"},
                      WholeDirectoryCase{"Del ../game/*.*", "y", true, kAsked + "y\n"},
                      WholeDirectoryCase{"Del *?", "y\n", true, kAsked + "y\n"},
                      WholeDirectoryCase{"Del ?*", "y\n", true, kAsked + "y\n"},
                      WholeDirectoryCase{
                          "Del *.* >nul", "maybe\n\nY\n", true,
                          kAsked + "maybe\n" + kAskedAgain + "\n" + kAskedAgain + "Y\n"}));

// The end of input counts as a no, and a newline closes the open question. The first clear answer
// decides, so the Y after "n" changes nothing. "yy" is no yes: it is asked again, and the input
// then ends. Patterns such as "*.**" and eight question marks, a dot and three more also ask,
// although they are not written as "*.*".
INSTANTIATE_TEST_SUITE_P(
    NotYes, DelWholeDirectory,
    ::testing::Values(WholeDirectoryCase{"Del *.*", "", false, kAsked + "\n"},
                      WholeDirectoryCase{"Del *.*", "n\nY\n", false, kAsked + "n\n"},
                      WholeDirectoryCase{"del *", "No\n", false, kAsked + "No\n"},
                      WholeDirectoryCase{"DEL .", "yy\n", false,
                                         kAsked + "yy\n" + kAskedAgain + "\n"},
                      WholeDirectoryCase{"Del *.**", "n\n", false, kAsked + "n\n"},
                      WholeDirectoryCase{"Del ????????.???", "n\n", false, kAsked + "n\n"},
                      WholeDirectoryCase{"Del *.* >nul", "\n\n", false,
                                         kAsked + "\n" + kAskedAgain + "\n" + kAskedAgain + "\n"}));

// One question for each name that takes a whole directory, none for others.
TEST_F(DelCommand, WholeDirectoryQuestionOnlyForThoseNames) {
    // The no skips only the pattern it was asked for: the names before and after it are still
    // deleted, though the status becomes 1.
    const LineResult result = run("Del Vorskl.Igm *.* Keep.txt", "n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, kAsked + "n\n");
    EXPECT_EQ(gameEntries(), allBut({"VORSKL.IGM", "Keep.txt"}));
    // With no such directory there is nothing to empty, so no question is asked.
    EXPECT_EQ(run("Del NoSuchDir/*.*").err, "");
}

// After the yes, only what the pattern itself matches goes: *.** leaves
// the file without an extension.
TEST_F(DelCommand, QuestionedPatternStillDeletesOnlyItsMatches) {
    const LineResult result = run("Del *.**", "y\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, kAsked + "y\n");
    EXPECT_EQ(gameEntries(), (std::set<std::string>{"Readme", kDecoyDirectory}));
    expectDecoysUntouched();
}

// A directory part moves the search there and nowhere else. The game directory has a VORSKL.IGM of
// its own, which must survive both deletions, as the complete listing at the end confirms.
TEST_F(DelCommand, DirectoryPartIsSearchedOnItsOwn) {
    EXPECT_EQ(run("Del ../VORSKL.IGM").status, 0);
    EXPECT_FALSE(fs::exists(scratch_.root() / "Vorskl.Igm"));
    EXPECT_EQ(run("Del VORSKL.DAT/vorskl.igm").status, 0);
    EXPECT_FALSE(fs::exists(scratch_.game() / kDecoyDirectory / "Vorskl.Igm"));
    EXPECT_TRUE(fs::is_directory(scratch_.game() / kDecoyDirectory));
    EXPECT_EQ(gameEntries(), allBut({}));
}

struct NotFoundCase {
    std::string line;
    std::string out;
};

void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.line; }

class DelNothing : public DelCommand, public ::testing::WithParamInterface<NotFoundCase> {};

// Nothing removable matched: the message goes where standard output goes, so
// NUL in any spelling swallows it and never becomes a file.
TEST_P(DelNothing, SaysFileNotFoundAndTouchesNothing) {
    const LineResult result = run(GetParam().line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(gameEntries(), allBut({}));
    expectDecoysUntouched();
    expectNoNulFileAnywhere();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DelNothing,
    ::testing::Values(
        NotFoundCase{"Del Missing.Igm", "File not found\n"},
        NotFoundCase{"Del Missing.Igm >nul", ""}, NotFoundCase{"Del Missing.Igm >NUL", ""},
        NotFoundCase{"Del Missing.Igm >Nul", ""}, NotFoundCase{"Del Missing.Igm >NUL:", ""},
        NotFoundCase{"Del Missing.Igm>nul", ""}, NotFoundCase{"Del Missing.Igm >> nul", ""},
        NotFoundCase{"Del Missing.Igm >sub/nul", ""}, NotFoundCase{"DEL MISSING.IDF >NUL", ""},
        NotFoundCase{"Del *.xyz", "File not found\n"},
        NotFoundCase{"Del NoSuchDir/Vorskl.Igm", "File not found\n"},
        NotFoundCase{"Del Vorskl.", "File not found\n"}, NotFoundCase{"Del ..", "File not found\n"},
        NotFoundCase{"Del", "Required parameter missing\n"}, NotFoundCase{"Del >nul", ""},
        NotFoundCase{"Del " + std::string(5000, 'V'), "File not found\n"},
        NotFoundCase{"Del \"\x01\xff\t*\" ", "File not found\n"}));

TEST_F(DelCommand, DirectoryOfTheSameNameIsLeftAlone) {
    // With the file gone, only the directory still fits the name, and it is reported like a name
    // that does not exist.
    fs::remove(scratch_.game() / "vorskl.dat");
    const LineResult result = run("Del Vorskl.Dat");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "File not found\n");
    expectDecoysUntouched();
}

// Names are handled one by one: the missing one in the middle gives one message and the status 1,
// but does not stop the name after it.
TEST_F(DelCommand, SomeNamesMissingStillRemovesTheOthers) {
    const LineResult result = run("Del Vorskl.Igm Missing.Igm vorskl.ref");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "File not found\n");
    EXPECT_EQ(gameEntries(), allBut({"VORSKL.IGM", "vorskl.ref"}));
}

TEST_F(DelCommand, UnlinksLinksNeverTheirTargets) {
    writeFile(scratch_.root() / "target.txt", "target");
    fs::create_directory(scratch_.root() / "linked");
    writeFile(scratch_.root() / "linked" / "inner.txt", "inner");
    fs::create_symlink(scratch_.root() / "target.txt", scratch_.game() / "FileLink.Sav");
    fs::create_symlink(scratch_.root() / "linked", scratch_.game() / "DirLink.Sav");
    fs::create_symlink(scratch_.root() / "gone", scratch_.game() / "Dangling.Sav");

    EXPECT_EQ(run("Del filelink.sav").status, 0);
    // The link's target does not exist, so DEL must judge the link itself; a check that followed
    // it would report the file as missing.
    EXPECT_EQ(run("Del DANGLING.SAV").status, 0);
    // A link to a directory is treated as a directory and stays, even though unlinking it would
    // not touch what it leads to.
    const LineResult dirLink = run("Del dirlink.sav");
    EXPECT_EQ(dirLink.status, 1);
    EXPECT_EQ(dirLink.out, "File not found\n");

    // Asks for the status of the link itself. A plain exists() follows links and would call the
    // dangling one gone even while it is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.game() / "FileLink.Sav")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch_.game() / "Dangling.Sav")));
    EXPECT_TRUE(fs::is_symlink(scratch_.game() / "DirLink.Sav"));
    EXPECT_EQ(testing::readFile(scratch_.root() / "target.txt"), "target");
    EXPECT_TRUE(fs::is_directory(scratch_.root() / "linked"));
    EXPECT_EQ(testing::readFile(scratch_.root() / "linked" / "inner.txt"), "inner");
}

// A file the operator may not write is DOS's read-only file: it stays, with
// "Access denied", which >nul hides; the writable ones matched beside it go.
TEST_F(DelCommand, ReadOnlyFileStaysWithAccessDenied) {
    struct Case {
        std::string line;
        std::string out;
        std::vector<std::string> removed;
    };
    const Case cases[] = {
        {"Del Vorskl.Igm", "Access denied\n", {}},
        {"Del Vorskl.Igm >nul", "", {}},
        {"Del *.IGM vorskl.ref", "Access denied\n", {"vorskl.ref"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Written afresh for each case, so that no case depends on what an earlier one deleted.
        writeFile(scratch_.game() / "vorskl.ref", "vorskl.ref");
        // On POSIX systems removing a name needs write permission on its directory, not on the
        // file, so these bits alone would not stop an unlink. The refusal has to come from DEL.
        fs::permissions(scratch_.game() / "VORSKL.IGM",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const LineResult result = run(c.line);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(gameEntries(), allBut(c.removed));
        EXPECT_EQ(testing::readFile(scratch_.game() / "VORSKL.IGM"), "VORSKL.IGM");
    }
    // With the write permission back the same line succeeds, so the mode was the only obstacle.
    // vorskl.ref is missing as well because the last case above removed it.
    fs::permissions(scratch_.game() / "VORSKL.IGM", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run("Del Vorskl.Igm").status, 0);
    EXPECT_EQ(gameEntries(), allBut({"VORSKL.IGM", "vorskl.ref"}));
}

// Names beginning with a dot are none that DOS could have: no wildcard takes
// them, and .* is *.*, with its question.
TEST_F(DelCommand, NoWildcardTakesADotName) {
    const std::vector<std::string> dotNames = {".bashrc", ".profile", ".netrc"};
    for (const std::string& name : dotNames) writeFile(scratch_.game() / name, name);
    auto withDotNames = [&](std::set<std::string> names) {
        names.insert(dotNames.begin(), dotNames.end());
        return names;
    };
    const LineResult refused = run("Del .*", "n\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, kAsked + "n\n");
    EXPECT_EQ(gameEntries(), withDotNames(allBut({})));

    EXPECT_EQ(run("Del .q*").out, "File not found\n");
    EXPECT_EQ(run("Del ?bashrc").out, "File not found\n");
    EXPECT_EQ(gameEntries(), withDotNames(allBut({})));

    const LineResult confirmed = run("Del .*", "y\n");
    EXPECT_EQ(confirmed.status, 0);
    EXPECT_EQ(gameEntries(), withDotNames({kDecoyDirectory}));

    EXPECT_EQ(run("Del .BASHRC").status, 0);
    EXPECT_EQ(gameEntries(), (std::set<std::string>{".profile", ".netrc", kDecoyDirectory}));
}

// A path ending in a slash names every file of that directory.
TEST_F(DelCommand, EmptyLastPartAsksForItsDirectory) {
    const LineResult refused = run("Del VORSKL.DAT/", "n\n");
    EXPECT_EQ(refused.err, kAsked + "n\n");
    EXPECT_TRUE(fs::exists(scratch_.game() / kDecoyDirectory / "Vorskl.Igm"));
    EXPECT_EQ(run("Del VORSKL.DAT/", "y\n").status, 0);
    EXPECT_FALSE(fs::exists(scratch_.game() / kDecoyDirectory / "Vorskl.Igm"));
    EXPECT_EQ(gameEntries(), allBut({}));
}

struct SwitchCase {
    std::string line;
    std::string outStart;
    int status;
};

// A word starting with / is a switch, as on DOS, never a path: /? answers
// with the command's help, any other is refused, and nothing is deleted.
TEST_F(DelCommand, SlashStartsASwitch) {
    const SwitchCase cases[] = {
        {"del /?", "Deletes one or more files.\n", 0},
        {"DEL/?", "Deletes one or more files.\n", 0},
        {"erase Vorskl.Igm /?", "Deletes one or more files.\n", 0},
        {"del /x", "Invalid switch - /X\n", 1},
        {"Del Vorskl.Igm /p", "Invalid switch - /P\n", 1},
        {"del/s *.*", "Invalid switch - /S\n", 1},
        {"del /", "Invalid switch - /\n", 1},
        {"dir /?", "Lists the files in a directory.\n", 0},
        {"Dir/w", "Invalid switch - /W\n", 1},
    };
    for (const SwitchCase& c : cases) {
        const LineResult result = run(c.line, "y\n");
        EXPECT_TRUE(result.out.starts_with(c.outStart)) << c.line << ": " << result.out;
        EXPECT_EQ(result.status, c.status) << c.line;
        EXPECT_EQ(result.err, "") << c.line;
    }
    EXPECT_EQ(gameEntries(), allBut({}));
    expectDecoysUntouched();
}

// Files named like devices stand for the devices: no DEL removes them, by
// name or by wildcard.
const std::vector<std::string> kDeviceFiles = {"nul",      "NUL",  "Nul.Txt", "con",
                                               "CON.DAT",  "aux",  "prn.log", "COM1",
                                               "com9.idf", "LPT1", "lpt9.sav"};

struct DeviceDelCase {
    std::string line;
    std::string input;
    std::string out;
    std::vector<std::string> removed;
    // Replaces the list in removed for the row that clears the directory: only the decoy directory
    // and the device files are then expected.
    bool everyFile = false;  // every other file goes
};

void PrintTo(const DeviceDelCase& c, std::ostream* os) { *os << c.line; }

class DelDevice : public DelCommand, public ::testing::WithParamInterface<DeviceDelCase> {
protected:
    void SetUp() override {
        // The override replaces the base version, so the usual files have to be laid out by
        // calling it here.
        DelCommand::SetUp();
        for (const std::string& name : kDeviceFiles) writeFile(scratch_.game() / name, name);
    }
};

TEST_P(DelDevice, LeavesFilesNamedLikeDevices) {
    const DeviceDelCase& c = GetParam();
    const LineResult result = run(c.line, c.input);
    EXPECT_EQ(result.out, c.out);
    std::set<std::string> expected =
        c.everyFile ? std::set<std::string>{kDecoyDirectory} : allBut(c.removed);
    // Added in every case, since no line may remove a device file; the loop below also checks that
    // their text is unchanged.
    expected.insert(kDeviceFiles.begin(), kDeviceFiles.end());
    EXPECT_EQ(gameEntries(), expected);
    for (const std::string& name : kDeviceFiles)
        EXPECT_EQ(testing::readFile(scratch_.game() / name), name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DelDevice,
    ::testing::Values(DeviceDelCase{"del nul", "", "Access denied\n", {}},
                      DeviceDelCase{"DEL NUL:", "", "Access denied\n", {}},
                      DeviceDelCase{"Del nul.txt", "", "Access denied\n", {}},
                      DeviceDelCase{"del con.dat lpt1 Com1 aux",
                                    "",
                                    "Access denied\nAccess denied\nAccess denied\nAccess denied\n",
                                    {}},
                      DeviceDelCase{"Del ../game/PRN.LOG", "", "Access denied\n", {}},
                      DeviceDelCase{"Del *.idf",
                                    "",
                                    "",
                                    {"VORSKL1.idf", "vorskl2.IDF", "Vorskl3.Idf", "VORGOOD.IDF",
                                     "vorbath.idf"}},
                      DeviceDelCase{"Del ???", "y\n", "File not found\n", {}},
                      DeviceDelCase{"Del *.", "", "", {"Readme"}},
                      DeviceDelCase{"Del *.*", "y\n", "", {}, true}));

}  // namespace
}  // namespace vorsk::cmd
