/*
 * Checks saving, finding, copying and deleting by working on real files and reading the results
 * back. The fixture makes a temporary folder, points the library's documents directory at it and
 * puts the previous one back afterwards, so calls that name no base directory land in the test's
 * own folder. Tests that also compare messages hold a log capture while the calls run. The failure
 * cases run the restricted save or copy through a helper and then inspect the folder it worked on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"
#include "tests/support/failingWrite.h"
#include "tests/support/logCapture.h"

namespace fs = std::filesystem;
namespace tl = tarnwickLib;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random number keeps runs that overlap on one machine from sharing a folder.
        root_ = fs::temp_directory_path() / ("btw_files_" + std::to_string(std::random_device{}()));
        fs::create_directories(root_);
        // Must be read before the next line replaces it: the setting outlives the test, and
        // TearDown needs the old value.
        previousDocuments_ = tl::documentsDirectory();
        tl::setDocumentsDirectory(root_);
    }
    void TearDown() override {
        tl::setDocumentsDirectory(previousDocuments_);
        // With an error code, remove_all reports a failure there instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Reads with a plain stream, so the check does not lean on the library being tested. Binary
    // mode keeps the bytes unconverted. A file that cannot be opened gives an empty string, the
    // same as an empty file.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path root_;
    fs::path previousDocuments_;
};

}  // namespace

TEST_F(Files, SaveExistsAndDeleteUseTheDocumentsDirectoryByDefault) {
    btw_test::LogCapture log;
    EXPECT_FALSE(tl::fileExists({.filename = "a.json"}));
    EXPECT_TRUE(tl::fileSave({.filename = "a.json", .data = "first"}));
    EXPECT_TRUE(tl::fileSave({.filename = "a.json", .data = "{}"}));  // replaces the content
    EXPECT_EQ(read(root_ / "a.json"), "{}");
    EXPECT_TRUE(tl::fileExists({.filename = "a.json"}));
    // Naming root_ outright finds the same file, which shows where the save without a base
    // directory went.
    EXPECT_TRUE(tl::fileExists({.filename = "a.json", .baseDir = root_}));
    EXPECT_FALSE(tl::fileExists({.filename = "", .baseDir = root_}));  // a directory is no file

    EXPECT_TRUE(tl::fileDelete({.filename = "a.json"}));
    EXPECT_FALSE(tl::fileDelete({.filename = "a.json"}));
    EXPECT_FALSE(tl::fileExists({.filename = "a.json"}));
    // Only the two deletes log. The saves and the existence checks add no line, even where the
    // answer is false. The assertion stops the test before a missing line is indexed.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "INFO: tarnwickLib.cpp-fileDelete()-- File deleted: a.json");
    EXPECT_THAT(log.lines[1], HasSubstr("File does not exist: a.json - reason: No such file"));
}

TEST_F(Files, SaveIntoAMissingDirectoryWritesNothingAndDoesNotThrow) {
    // A save does not create its base directory; it returns false instead.
    EXPECT_FALSE(tl::fileSave({.filename = "x.txt", .baseDir = root_ / "missing", .data = "x"}));
    EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(Files, CopyFileCopiesBytesOrReportsItsFirstFailure) {
    btw_test::LogCapture log;
    fs::create_directories(root_ / "src");
    std::string bytes(20000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The step 7 is odd, so every run of 256 bytes holds all 256 values, among them zero and
        // the line-end bytes. A copy that stopped at a zero or converted line ends would differ.
        bytes[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(tl::fileSave({.filename = "in.bin", .baseDir = root_ / "src", .data = bytes}));
    // With std::nullopt the target goes to the documents directory, which is root_ here, as the
    // next check shows.
    EXPECT_TRUE(tl::copyFile("in.bin", root_ / "src", "out.bin", std::nullopt));
    EXPECT_EQ(read(root_ / "out.bin"), bytes);
    EXPECT_TRUE(log.lines.empty());

    // The first call lacks its source, the second has a source but no target directory, so each
    // reaches a different open error.
    EXPECT_FALSE(tl::copyFile("none.bin", root_, "out2.bin", root_));
    EXPECT_FALSE(tl::copyFile("in.bin", root_ / "src", "out.bin", root_ / "missing"));
    EXPECT_THAT(log.lines,
                ElementsAre("ERROR: readFileName open error!-tarnwickLib.cpp-- copyFile()",
                            "ERROR: writeFileName open error!-tarnwickLib.cpp-- copyFile()"));
    // The missing source is noticed before a target is made, so no empty out2.bin stays behind.
    EXPECT_FALSE(fs::exists(root_ / "out2.bin"));
}

TEST_F(Files, DeleteDirectoryRemovesTheTreeOrOnlyItsContents) {
    for (const bool contentsOnly : {false, true}) {
        const fs::path top = root_ / "tree";
        fs::create_directories(top / "a" / "b");
        tl::fileSave({.filename = "f1", .baseDir = top});
        // One file lies two levels below the top, so clearing the directory has to descend into
        // subfolders.
        tl::fileSave({.filename = "f2", .baseDir = top / "a" / "b"});
        tl::deleteDirectory({.directory = top, .deleteContentsOnly = contentsOnly});
        // With false the top directory goes too; with true it stays and only its contents go.
        EXPECT_EQ(fs::exists(top), contentsOnly);
        if (contentsOnly) {
            EXPECT_TRUE(fs::is_empty(top));
        }
        // Gives the next round a clean start. After the first round the path is already gone,
        // which remove_all accepts without an error.
        fs::remove_all(top);
    }
}

TEST_F(Files, DeleteDirectoryOfAMissingPathLogsAndCarriesOn) {
    btw_test::LogCapture log;
    EXPECT_NO_THROW(tl::deleteDirectory({.directory = root_ / "nope"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("ERROR: Error removing directory: "));
    // Only the start and the end of the line are compared; the text between them is left open.
    EXPECT_THAT(log.lines[0], HasSubstr(" -- directory: " + (root_ / "nope").string()));
}

TEST_F(Files, CloudSyncIsNotSupportedOnTheDesktop) {
    btw_test::LogCapture log;
    EXPECT_FALSE(tl::setCloudSync("a.json", false));
    EXPECT_THAT(
        log.lines,
        ElementsAre("INFO: tarnwickLib.cpp-setCloudSync()-- Not supported on this platform"));
}

// A save or copy that fails on the way (the disk is full, the folder cannot be written) leaves
// the old file byte for byte and no temporary file, and says which step failed.
TEST_F(Files, AFailedSaveOrCopyLeavesTheOldFileAndNoTemporary) {
    // One failure to provoke: the restriction, whether to copy or save, and the exact last log
    // line expected.
    struct Case {
        WriteRestriction restriction;
        bool copy;
        std::string log;
    };
    // Pairs both restrictions with both operations. "File too large" is the system's text for
    // passing a file size limit, so that is the error the full-disk save has to report.
    const std::vector<Case> cases = {
        {fullDisk(), false,
         "ERROR: Could not write file: old.bin - reason: File too large-tarnwickLib.cpp-- "
         "fileSave()"},
        {unwritableFolder(), false,
         "ERROR: Could not open file for writing: old.bin-tarnwickLib.cpp-- fileSave()"},
        {fullDisk(), true, "ERROR: write error!-tarnwickLib.cpp-- copyFile()"},
        {unwritableFolder(), true, "ERROR: writeFileName open error!-tarnwickLib.cpp-- copyFile()"},
    };
    // The old content has 300 varied bytes and the replacement 4096 equal ones, so even a partly
    // overwritten file differs from the old one.
    std::string old(300, '\0');
    for (std::size_t i = 0; i < old.size(); ++i) {
        old[i] = static_cast<char>(i * 13);
    }
    const std::string replacement(4096, 'n');
    const fs::path folder = root_ / "out";
    fs::create_directories(folder);
    // Saved once, before any restriction applies, and outside `folder`, so it does not count among
    // the entries checked below.
    ASSERT_TRUE(tl::fileSave({.filename = "new.bin", .data = replacement}));
    for (const Case& c : cases) {
        ASSERT_TRUE(tl::fileSave({.filename = "old.bin", .baseDir = folder, .data = old}));
        // The outcome comes back as a single bool, so the return value and the log line are judged
        // together inside the second function, where the log is captured.
        const bool failed = holdsInChild(
            [&] { c.restriction.apply(folder); },
            [&] {
                btw_test::LogCapture log;
                const bool ok =
                    c.copy ? tl::copyFile("new.bin", std::nullopt, "old.bin", folder)
                           : tl::fileSave(
                                 {.filename = "old.bin", .baseDir = folder, .data = replacement});
                // The empty check must come first, as back() on an empty vector is undefined. Only
                // the last line is compared, so earlier ones may differ.
                return !ok && !log.lines.empty() && log.lines.back() == c.log;
            });
        // Comes before the folder is read, counted and, in the next round, saved into again.
        restoreFolder(folder);
        EXPECT_TRUE(failed) << c.restriction.what << (c.copy ? ", copy" : ", save");
        EXPECT_EQ(read(folder / "old.bin"), old) << c.restriction.what;
        // The distance to a default-made iterator, which marks the end, counts the entries: 1
        // means old.bin alone.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << c.restriction.what << ": a temporary file was left";
    }
}

// An absolute name or one with ".." is refused by every file operation, so no outside input
// reaches a file beyond its folder.
TEST_F(Files, NamesThatLeaveTheirFolderAreRefused) {
    const fs::path inner = root_ / "inner";
    fs::create_directories(inner);
    const fs::path outside = root_ / "outside.txt";
    // All three names lead from `inner` to the same file one level up. The second goes down into
    // "a" and up twice; the absolute one would replace the base directory when the two paths are
    // joined.
    for (const std::string& name :
         {std::string("../outside.txt"), std::string("a/../../outside.txt"), outside.string()}) {
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // the calls below.
        std::ofstream(outside, std::ios::binary) << "kept";
        btw_test::LogCapture log;
        EXPECT_FALSE(tl::fileExists({.filename = name, .baseDir = inner})) << name;
        EXPECT_FALSE(tl::fileDelete({.filename = name, .baseDir = inner})) << name;
        EXPECT_FALSE(tl::fileSave({.filename = name, .baseDir = inner, .data = "x"})) << name;
        EXPECT_FALSE(tl::copyFile(name, inner, "copy.txt", inner)) << name;
        // A valid source, so the copy on the next line can fail only because of its target name.
        ASSERT_TRUE(tl::fileSave({.filename = "in.txt", .baseDir = inner, .data = "in"}));
        EXPECT_FALSE(tl::copyFile("in.txt", inner, name, inner)) << name;
        EXPECT_FALSE(twk_tableSerializer::saveTable(
            {.targetTable = nlohmann::json::object(), .filename = name, .baseDir = inner}))
            << name;
        EXPECT_FALSE(twk_tableSerializer::loadTable({.filename = name, .baseDir = inner})) << name;
        EXPECT_EQ(read(outside), "kept") << name;
        EXPECT_FALSE(fs::exists(inner / "copy.txt")) << name;
        // Expects one refusal from each of exists, delete, save, copy from, copy to, saveTable and
        // loadTable, which makes 7. The capture is new for each name, and other log lines are not
        // counted.
        EXPECT_EQ(
            std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& line) {
                              return line.find("Refused a file name that leaves its folder: ") !=
                                     std::string::npos;
                          }),
            7)
            << name;
    }
}
