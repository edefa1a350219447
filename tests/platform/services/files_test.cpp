/*
 * Exercises file access inside a temporary folder: where the directories are found, which names
 * and targets are refused, and what is left after a failed write or a removal. Most tests build a
 * Files object over a fake environment, whose construction creates the data folders, then act
 * through it and check the result with plain reads that bypass it. Refusals are checked twice, by
 * the return value and by the logged text. The tests at the end plant symbolic links and make sure
 * that what they point to stays as it was.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/failingWrite.h"
#include "tests/support/logCapture.h"
#include "tests/support/tempFolder.h"

namespace fs = std::filesystem;
using platform::Directory;
using platform::Files;

namespace {

// Goes round the class under test and creates missing parent folders, so tests can put files where
// Files itself would refuse to write.
void writeRaw(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so comparing with known content also proves that the
// file is still there.
std::string readRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Options over a fake environment, so the real one is neither read nor changed.
Files::Options optionsWithEnv(std::map<std::string, std::string> env) {
    Files::Options options;
    // The map moves into the function, so the options can be copied and used after this call has
    // returned. A name not in the map counts as unset.
    options.getEnv = [env = std::move(env)](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) {
            return std::nullopt;
        }
        return it->second;
    };
    return options;
}

// Keeps resources and user data in two sibling folders below one temporary folder. Neither exists
// until a test or the construction of Files creates it.
class FilesTest : public ::testing::Test {
  protected:
    TempFolder tmp;
    fs::path resources() const { return tmp.path / "build"; }
    fs::path data() const { return tmp.path / "data"; }

    Files makeFiles() const {
        Files::Options options = optionsWithEnv({});
        options.resourceDir = resources();
        options.dataDir = data();
        return Files(options);
    }
};

TEST_F(FilesTest, DirectoriesComeFromFlagThenEnvironmentThenExecutable) {
    const fs::path root = tmp.path;
    // A build folder with assets/, whose test executables sit two levels below it.
    fs::create_directories(root / "build" / "assets");
    fs::create_directories(root / "build" / "tests" / "unit");
    fs::create_directories(root / "bare" / "bin");
    // Installed as Debian lays out games: the program in <prefix>/games, its resources in
    // <prefix>/share/games/brisk-tile-words; and a prefix whose resource folder lacks assets/.
    fs::create_directories(root / "usr" / "games");
    fs::create_directories(root / "usr" / "share" / "games" / "brisk-tile-words" / "assets");
    fs::create_directories(root / "opt" / "games");
    fs::create_directories(root / "opt" / "share" / "games" / "brisk-tile-words");

    // One row is one start of the program. An absent optional means that the flag or variable was
    // not given at all, which differs from one given with an empty value.
    struct Case {
        const char* name;
        std::optional<std::string> resourceFlag, resourceEnv, dataFlag, dataEnv;
        fs::path executableDir;
        fs::path expectedResource, expectedData;
    };
    // Two levels below the folder with assets/, so finding "build" proves that the search climbs
    // from the executable's folder through its parents.
    const fs::path exe = root / "build" / "tests" / "unit";
    const std::vector<Case> cases = {
        {"flags win", "flagRes", "envRes", "flagData", "envData", exe, "flagRes", "flagData"},
        {"environment next", std::nullopt, "envRes", std::nullopt, "envData", exe, "envRes",
         "envData"},
        {"empty values count as absent", "", "", "", "envData", exe, root / "build", "envData"},
        {"nearest folder with assets", std::nullopt, std::nullopt, "d", std::nullopt, exe,
         root / "build", "d"},
        {"executable folder without assets", std::nullopt, std::nullopt, "d", std::nullopt,
         root / "bare" / "bin", root / "bare" / "bin", "d"},
        {"installed resources beside the program", std::nullopt, std::nullopt, "d", std::nullopt,
         root / "usr" / "games", root / "usr" / "share" / "games" / "brisk-tile-words", "d"},
        {"installed folder without assets", std::nullopt, std::nullopt, "d", std::nullopt,
         root / "opt" / "games", root / "opt" / "games", "d"},
        {"the flag wins over an installed folder", "flagRes", std::nullopt, "d", std::nullopt,
         root / "usr" / "games", "flagRes", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> env;
        // Resource folders are passed on as they are, relative ones included, since they are only
        // looked up. Data folders get created, so the relative ones are placed below the temporary
        // folder first.
        if (c.resourceEnv) {
            env["BTW_RESOURCE_DIR"] = *c.resourceEnv;
        }
        if (c.dataEnv) {
            env["BTW_DATA_DIR"] = (root / *c.dataEnv).string();
        }
        Files::Options options = optionsWithEnv(env);
        if (c.resourceFlag) {
            options.resourceDir = fs::path(*c.resourceFlag);
        }
        if (c.dataFlag) {
            // An empty flag must stay an empty path: joining it to the root would give the root
            // itself, a value that counts as present. The row with empty values then falls through
            // to envData.
            options.dataDir = c.dataFlag->empty() ? fs::path() : root / *c.dataFlag;
        }
        // Used only when neither flag nor environment gives a resource folder. From opt/games no
        // assets/ is found, neither above nor in the installed place, so the executable's own
        // folder is the answer.
        options.executableDir = c.executableDir;
        Files files(options);
        EXPECT_TRUE(files.ok());
        // A relative folder is made absolute from the working folder.
        EXPECT_EQ(fs::path(files.path(Directory::Resource)).lexically_normal(),
                  fs::absolute(c.expectedResource).lexically_normal());
        const fs::path dataRoot = root / c.expectedData;
        EXPECT_EQ(files.dataRoot(), dataRoot);
        EXPECT_EQ(files.path(Directory::Documents), dataRoot / "documents");
        EXPECT_EQ(files.path(Directory::Caches), dataRoot / "caches");
        EXPECT_EQ(files.path(Directory::Temporary), dataRoot / "tmp");
        // Constructing the object is enough to create the three user folders; nothing has been
        // written yet.
        for (Directory dir : {Directory::Documents, Directory::Caches, Directory::Temporary}) {
            EXPECT_TRUE(fs::is_directory(files.path(dir))) << platform::directoryName(dir);
        }
    }
}

// A relative data folder (flag or environment) is taken from the working folder once, at the
// start: its paths are absolute, so a reader that resolves relative paths against the resource
// folder (the image reader) finds the files in it, and a later change of the working folder
// changes nothing.
TEST_F(FilesTest, ARelativeDataFolderIsMadeAbsoluteOnce) {
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end; otherwise later tests would start in a temporary folder that is gone.
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path);
    for (const bool viaEnvironment : {false, true}) {
        SCOPED_TRACE(viaEnvironment ? "environment" : "flag");
        std::map<std::string, std::string> env;
        if (viaEnvironment) {
            env["BTW_DATA_DIR"] = "relative/data";
        }
        Files::Options options = optionsWithEnv(env);
        if (!viaEnvironment) {
            options.dataDir = fs::path("relative") / "data";
        }
        Files files(options);
        EXPECT_TRUE(files.ok());
        // Moved away before the checks: a path still relative, or resolved only on use, would now
        // point somewhere else.
        fs::current_path(before);
        EXPECT_TRUE(files.dataRoot().is_absolute()) << files.dataRoot();
        EXPECT_EQ(files.dataRoot().lexically_normal(),
                  (tmp.path / "relative" / "data").lexically_normal());
        EXPECT_TRUE(files.path(Directory::Documents).is_absolute());
        EXPECT_TRUE(fs::is_directory(files.path(Directory::Documents)));
        // The second round must again be constructed from the temporary folder.
        fs::current_path(tmp.path);
    }
    // Always reached after a failed check, since the loop uses EXPECT, which carries on, and not
    // ASSERT.
    fs::current_path(before);
}

TEST_F(FilesTest, DataRootThatCannotBeCreatedIsReported) {
    // A plain file under the name of the data folder makes creating that folder impossible.
    writeRaw(data(), "a file where the folder should be");
    // Must be in place before the object is made, because the message comes from its construction.
    btw_test::LogCapture log{btw_test::kPlatformLines};
    Files files = makeFiles();
    EXPECT_FALSE(files.ok());
    EXPECT_TRUE(log.has("cannot create"));
}

TEST_F(FilesTest, NamesMayNotLeaveTheirDirectory) {
    Files files = makeFiles();
    // An empty name stands for the directory itself. Several later checks rely on this to name the
    // directory where a file is expected.
    EXPECT_EQ(files.pathFor("", Directory::Documents), data() / "documents");
    // Subfolders are allowed in a name, and they need not exist for the path to be formed.
    EXPECT_EQ(files.pathFor("a/b.json", Directory::Caches), data() / "caches" / "a" / "b.json");

    btw_test::LogCapture log{btw_test::kPlatformLines};
    // Four forms are refused: climbing out at the start, climbing out from the middle, an absolute
    // path, and "x/..", which would end up in the directory itself but still contains a step
    // upwards. Joining an absolute path with the / operator would discard the directory in front
    // of it, so that form needs refusing as well.
    for (const char* bad : {"../escape.json", "a/../../b", "/etc/passwd", "x/.."}) {
        SCOPED_TRACE(bad);
        // A refusal is an empty path, which callers must check for before using it.
        EXPECT_TRUE(files.pathFor(bad, Directory::Documents).empty());
        EXPECT_FALSE(files.writeFile(bad, Directory::Documents, "x"));
    }
    // The place where "../escape.json" would land when taken from data/documents.
    EXPECT_FALSE(fs::exists(data() / "escape.json"));
    EXPECT_TRUE(log.has("refused"));
}

TEST_F(FilesTest, WriteReplacesWholeContentAndReadsBack) {
    Files files = makeFiles();
    ASSERT_TRUE(files.writeFile("vault.json", Directory::Documents, "{\"a\":1,\"long\":true}"));
    // Shorter than the first content, so a write over the old bytes without cutting them off would
    // leave a visible tail.
    ASSERT_TRUE(files.writeFile("vault.json", Directory::Documents, "{}"));
    EXPECT_EQ(files.readFile("vault.json", Directory::Documents), "{}");
    // Binary content survives, and no temporary file is left beside the target.
    const std::string binary("\0\x01\xff\n\r\n", 6);
    // The string was built with its length of 6 because it begins with a zero byte, at which a
    // plain C string would end. The bytes after it, line ends included, must come back unchanged.
    ASSERT_TRUE(files.writeFile("blob.bin", Directory::Caches, binary));
    EXPECT_EQ(files.readFile("blob.bin", Directory::Caches), binary);
    EXPECT_EQ(files.list("", Directory::Documents), std::vector<std::string>{"vault.json"});

    // A missing file gives no value, which keeps it apart from an existing file that is empty.
    EXPECT_EQ(files.readFile("missing.json", Directory::Documents), std::nullopt);
    EXPECT_EQ(files.readFile("", Directory::Documents), std::nullopt);  // a directory
}

TEST_F(FilesTest, FailedWritesChangeNothingAndLeaveNoPartialFile) {
    Files files = makeFiles();
    btw_test::LogCapture log{btw_test::kPlatformLines};
    // Missing parent folders are not created by a write; the caller has to create them first.
    EXPECT_FALSE(files.writeFile("no/such/folder/x.json", Directory::Documents, "x"));
    EXPECT_TRUE(log.has("x.json"));

    // The new content is written beside the target and moved over it; when the move fails
    // (here a folder stands at the target) the target is untouched and no partial file stays.
    const fs::path docs = files.path(Directory::Documents);
    // A folder with a file in it stands under the target's name, so the final move cannot replace
    // it.
    writeRaw(docs / "taken" / "inner.txt", "inner");
    EXPECT_FALSE(files.writeFile("taken", Directory::Documents, "new"));
    EXPECT_EQ(readRaw(docs / "taken" / "inner.txt"), "inner");
    EXPECT_EQ(files.list("", Directory::Documents), std::vector<std::string>{"taken"});

    // A write that fails half way (a full disk) or cannot start (an unwritable folder) leaves
    // the old file byte for byte.
    const std::string old = "{\"score\":7,\"name\":\"old\"}";
    // Each restriction is paired with the text its failure must log, so that a write failing for
    // some other reason does not pass.
    for (const auto& [restriction, logged] : {std::pair{fullDisk(), "write error: "},
                                              std::pair{unwritableFolder(), "Could not open"}}) {
        // Written anew in each round, before the restriction applies, so that there is an old file
        // to lose.
        ASSERT_TRUE(files.writeFile("stats.json", Directory::Caches, old));
        const fs::path caches = files.path(Directory::Caches);
        // The first function puts the restriction on the folder; the second makes the write and
        // says whether it failed in the expected way.
        const bool failed = holdsInChild(
            [&] { restriction.apply(caches); },
            [&] {
                // The log is captured inside the function that writes, since only its true or
                // false comes back to the test.
                btw_test::LogCapture childLog{btw_test::kPlatformLines};
                // 4096 bytes against the 24 of the old file, so even a part of the new content
                // reaching the target would show.
                return !files.writeFile("stats.json", Directory::Caches, std::string(4096, 'n')) &&
                       childLog.has(logged);
            });
        // Comes before the checks and before the next round, which both need normal access to the
        // folder.
        restoreFolder(caches);
        EXPECT_TRUE(failed) << restriction.what;
        EXPECT_EQ(files.readFile("stats.json", Directory::Caches), old) << restriction.what;
        EXPECT_EQ(files.list("", Directory::Caches), std::vector<std::string>{"stats.json"})
            << restriction.what;
    }
}

TEST_F(FilesTest, ResourceDirectoryIsNeverWritten) {
    writeRaw(resources() / "assets" / "data" / "words.txt", "original");
    Files::Options options = optionsWithEnv({});
    options.resourceDir = resources();
    // The user folders lie inside the resource folder here, so refusing everything below it would
    // be too much: the write to documents further down has to succeed.
    options.dataDir = resources() / "user";  // per-user folders inside it stay writable
    Files files(options);
    btw_test::LogCapture log{btw_test::kPlatformLines};

    const fs::path words = resources() / "assets" / "data" / "words.txt";
    EXPECT_FALSE(files.writeFile("assets/data/words.txt", Directory::Resource, "changed"));
    // The calls that take a full path go through the same check; it does not depend on the caller
    // naming the resource directory.
    EXPECT_FALSE(files.writeFileAt(words, "changed"));
    EXPECT_FALSE(files.removeFileAt(words));
    EXPECT_FALSE(files.removeDirectoryTreeAt(resources() / "assets", false));
    // The detour through ".." leads back to assets, so the check has to compare where a path leads
    // and not how it is spelled.
    EXPECT_FALSE(files.removeFilesInAt(resources() / "assets" / ".." / "assets"));
    EXPECT_FALSE(files.createDirectory("assets/new", Directory::Resource));
    // Read directly from the disk: after six refused calls the one file is unchanged.
    EXPECT_EQ(readRaw(words), "original");
    EXPECT_FALSE(fs::exists(resources() / "assets" / "new"));
    EXPECT_TRUE(log.has("read-only resource directory"));

    EXPECT_TRUE(files.writeFile("ok.json", Directory::Documents, "{}"));
    EXPECT_EQ(files.readFile("assets/data/words.txt", Directory::Resource), "original");
}

TEST_F(FilesTest, RemovingTreesAndFiles) {
    Files files = makeFiles();
    const fs::path root = files.path(Directory::Documents) / "cross_promotion";
    // Each removal below uses up the tree, so it is built again before the next. It has files on
    // three levels, to tell removing files from removing folders.
    auto populate = [&] {
        writeRaw(root / "descriptors.json", "{}");
        writeRaw(root / "v2" / "peek.png", "png");
        writeRaw(root / "v2" / "deep" / "x.png", "png");
    };

    populate();
    // Refused while the folder still holds something, and nothing in it is touched.
    EXPECT_FALSE(files.removeEmptyDirectory("cross_promotion", Directory::Documents));
    EXPECT_TRUE(fs::exists(root / "descriptors.json"));

    // Works through all levels but takes only files: peek.png and descriptors.json go, while the
    // empty v2/deep stays.
    EXPECT_TRUE(files.removeFilesIn("cross_promotion", Directory::Documents));
    EXPECT_TRUE(fs::is_directory(root / "v2" / "deep"));
    EXPECT_FALSE(fs::exists(root / "v2" / "peek.png"));
    EXPECT_FALSE(fs::exists(root / "descriptors.json"));

    populate();
    // With true the content goes and the folder itself stays, now empty, so that
    // removeEmptyDirectory can take it afterwards. With false, as further down, the folder goes
    // too.
    EXPECT_TRUE(files.removeDirectoryTree("cross_promotion", Directory::Documents, true));
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(files.list("cross_promotion", Directory::Documents).empty());
    EXPECT_TRUE(files.removeEmptyDirectory("cross_promotion", Directory::Documents));
    EXPECT_FALSE(fs::exists(root));

    populate();
    EXPECT_TRUE(files.removeDirectoryTree("cross_promotion", Directory::Documents, false));
    EXPECT_FALSE(fs::exists(root));

    btw_test::LogCapture log{btw_test::kPlatformLines};
    // Removing what is not there is reported as a failure, for a file and for a tree alike.
    EXPECT_FALSE(files.removeFile("gone.json", Directory::Documents));
    EXPECT_TRUE(log.has("File does not exist"));
    EXPECT_FALSE(files.removeDirectoryTree("gone", Directory::Documents, false));
    // The empty name leads to documents itself, which must not be removed as if it were a file.
    EXPECT_FALSE(files.removeFile("", Directory::Documents));  // a directory, not a file
    EXPECT_TRUE(fs::is_directory(files.path(Directory::Documents)));
}

TEST_F(FilesTest, DesktopHasNoCloudBackupSetting) {
    Files files = makeFiles();
    ASSERT_TRUE(files.writeFile("a.json", Directory::Documents, "{}"));
    btw_test::LogCapture log{btw_test::kPlatformLines};
    // Switching the setting on and switching it off both fail with the same reason, so a caller
    // cannot take either for done.
    for (bool excluded : {true, false}) {
        std::string reason;
        EXPECT_FALSE(files.setExcludedFromBackup(files.pathFor("a.json", Directory::Documents),
                                                 excluded, &reason));
        EXPECT_EQ(reason, "Not supported on this platform");
    }
    // One line for each of the two calls, and none besides.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.has("Not supported on this platform"));
}

}  // namespace

// Links placed in the data folder by someone else: no operation may reach what they point to.
// Each case links one name inside documents/ to a folder outside the data root (holding one
// file), runs one operation, and checks that the outside folder is untouched and that the
// operation's own file landed inside the data root or nowhere.
TEST_F(FilesTest, NothingIsRemovedOrWrittenThroughALink) {
    struct Case {
        const char* what;
        const char* link;  // below documents/, linked to the outside folder
        std::function<void(const Files&)> run;
        bool saysSo = true;  // a log line names the link (a link met inside a walk is just removed)
    };
    const std::vector<Case> cases = {
        {"clearing a linked folder, keeping it", "cache",
         [](const Files& f) { f.removeDirectoryTree("cache", Directory::Documents, true); }},
        {"removing a linked folder", "cache",
         [](const Files& f) { f.removeDirectoryTree("cache", Directory::Documents, false); }},
        {"removing files in a linked folder", "cache",
         [](const Files& f) { f.removeFilesIn("cache", Directory::Documents); }},
        {"removing a file below a linked folder", "cache",
         [](const Files& f) { f.removeFile("cache/keep.txt", Directory::Documents); }},
        {"removing a tree below a linked folder", "cache",
         [](const Files& f) { f.removeDirectoryTree("cache/sub", Directory::Documents, false); }},
        {"writing below a linked folder", "cache",
         [](const Files& f) { f.writeFile("cache/new.txt", Directory::Documents, "x"); }},
        {"clearing the parent of a linked folder", "cache",
         [](const Files& f) { f.removeDirectoryTree("", Directory::Documents, true); }, false},
        {"writing after creating a linked folder", "cache/v1",
         [](const Files& f) {
             // The link already stands at this name. Creating the folder must not accept it as an
             // existing folder that the following write may then use.
             f.createDirectory("cache/v1", Directory::Documents);
             f.writeFile("cache/v1/new.txt", Directory::Documents, "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing. remove_all deletes a link itself and does not follow it,
        // and the helpers below create the temporary folder again.
        fs::remove_all(tmp.path);
        const fs::path outside = tmp.path / "elsewhere";
        writeRaw(outside / "keep.txt", "theirs");
        writeRaw(outside / "sub" / "deep.txt", "theirs too");
        // Made after the clearing, because its construction creates the documents folder in which
        // the link is placed.
        const Files files = makeFiles();
        const fs::path link = files.path(Directory::Documents) / c.link;
        // Needed for "cache/v1", where cache is a real folder and only v1 is the link; for "cache"
        // the parent already exists.
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(outside, link);
        // Opened after the set-up, so only lines from the operation under test count.
        btw_test::LogCapture log({.lib = false, .platform = true});

        c.run(files);

        EXPECT_EQ(readRaw(outside / "keep.txt"), "theirs");
        EXPECT_EQ(readRaw(outside / "sub" / "deep.txt"), "theirs too");
        // Where the two writing cases would have put their file had the link been followed.
        EXPECT_FALSE(fs::exists(outside / "new.txt"));
        EXPECT_FALSE(fs::exists(outside / "v1"));
        // Compared for equality, so the case that clears the parent must also stay silent about
        // the link it removes on the way.
        EXPECT_EQ(log.has("symbolic link"), c.saysSo);
    }
}

TEST_F(FilesTest, LinkedDataFoldersAreReplacedAndLowLevelWritesRefuseLinkedFolders) {
    const fs::path outside = tmp.path / "elsewhere";
    writeRaw(outside / "keep.txt", "theirs");
    fs::create_directories(data());
    // Planted before Files is constructed, in the place of a folder that the construction would
    // otherwise create.
    fs::create_directory_symlink(outside, data() / "documents");
    {
        btw_test::LogCapture log({.lib = false, .platform = true});
        const Files files = makeFiles();
        EXPECT_TRUE(files.ok());
        // The link has given way to a real folder, so later writes to documents stay inside the
        // data root.
        EXPECT_FALSE(fs::is_symlink(data() / "documents"));
        EXPECT_TRUE(fs::is_directory(data() / "documents"));
        EXPECT_TRUE(log.has("symbolic link"));
    }
    EXPECT_EQ(readRaw(outside / "keep.txt"), "theirs");

    // The writer the vaults and the library use, bounded by the folder it was handed.
    fs::create_directory_symlink(outside, data() / "documents" / "linked");
    // The last argument is the folder the write may not leave. Here the link is a folder on the
    // way to the target, and a file keep.txt does exist behind it, so following the link would
    // overwrite it.
    const auto refused = platform::writeFileSafely(data() / "documents" / "linked" / "keep.txt",
                                                   "ours", data() / "documents");
    EXPECT_EQ(refused.failure, platform::WriteResult::Failure::link);
    EXPECT_EQ(readRaw(outside / "keep.txt"), "theirs");
    // A link at the target itself is replaced by the file, never written through.
    fs::create_symlink(outside / "keep.txt", data() / "documents" / "file.json");
    // Here the link is the target itself, not a folder on the way, so the write succeeds: the new
    // file takes the link's place.
    EXPECT_TRUE(platform::writeFileSafely(data() / "documents" / "file.json", "ours",
                                          data() / "documents"));
    EXPECT_FALSE(fs::is_symlink(data() / "documents" / "file.json"));
    EXPECT_EQ(readRaw(data() / "documents" / "file.json"), "ours");
    // The replaced link pointed at this very file, so its old content proves that the write did
    // not go through.
    EXPECT_EQ(readRaw(outside / "keep.txt"), "theirs");
}
