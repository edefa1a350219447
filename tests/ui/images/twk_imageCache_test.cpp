/*
 * Runs a cache of downloaded pictures against a local HTTP server and a temporary data folder,
 * then checks the files on disk, the state of the items and the log. A test queues items with
 * addItem, drives the HTTP client and the picture decoder by polling them in pump(), and looks at
 * the outcome. The tests rely on nothing completing between polls, which is why they can check the
 * state before a download ends. Two tests repeat their cases with offFrame off and on, so both
 * ways of checking a picture must give the same result. The name tests call static functions and
 * need neither server nor folder.
 */
#include "ui/twk_imageCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "lib/tarnwickLib.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/picture_decoder.h"
#include "tests/support/local_http_server.h"
#include "tests/support/pictureFiles.h"

namespace fs = std::filesystem;
using platform::Directory;
using ui::twk_imageCache;

namespace {

// Two small real pictures (PNG, 2x2 red and 1x1 blue), for the cache keeps only what decodes.
const std::string kPeekBody(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d"
    "\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0"
    "\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);
// The length is passed because a PNG holds zero bytes: built from the bare literal, the string
// would end after the eight-byte signature. It must match the literal, here four rows of 16 and
// one of 6, so 70.
const std::string kPortraitBody(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
    "\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x60\x68\xf8\xff"
    "\x1f\x00\x04\x82\x02\x7f\xe7\xd8\x5a\x6c\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82",
    70);

// Opened in binary so that the bytes compare exactly with the served body. A file that cannot be
// opened reads as an empty string, so a missing file shows up as a mismatch.
std::string readRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file below the folder, hidden ones included.
std::vector<fs::path> filesBelow(const fs::path& root) {
    // The order of a directory walk is unspecified, so callers compare the count or look at a
    // single remaining entry.
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the walk then ends
    // and the list holds what was found so far, which is nothing for a folder that does not exist.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file()) {
            out.push_back(it->path());
        }
    }
    return out;
}

// Gives each test its own data folder, HTTP client, decoder and server, and gathers the log lines
// of both the library and the platform in one list. Both sinks are process-wide and capture this,
// so the fixture has to take them back before it goes.
class ImageCacheTest : public ::testing::Test {
  protected:
    ImageCacheTest() : files(filesOptions()) {
        tarnwickLib::setLoggingEnabled(true);
        tarnwickLib::setLogSink([this](std::string_view line) { logs.emplace_back(line); });
        platform::setLogSink(
            [this](platform::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    // The sinks are replaced first, while logs still exists; a line logged after the members are
    // gone would otherwise be appended to a destroyed vector. The folder is removed with an
    // error_code because a destructor must not throw.
    ~ImageCacheTest() override {
        tarnwickLib::setLogSink({});
        platform::setLogSink({});
        tarnwickLib::setLoggingEnabled(false);
        std::error_code ignored;
        fs::remove_all(dataDir, ignored);
    }
    // Called from the initialiser of files, and sets dataDir on the way. The random suffix keeps
    // test processes running side by side out of each other's folders, and getEnv reports every
    // variable as unset so that the machine's environment has no say.
    platform::Files::Options filesOptions() {
        std::random_device seed;
        dataDir = fs::temp_directory_path() / ("btw-image-cache-" + std::to_string(seed()));
        platform::Files::Options o;
        o.dataDir = dataDir;
        o.resourceDir = dataDir / "resources";
        o.getEnv = [](const char*) { return std::nullopt; };
        return o;
    }
    // Polls as the frame loop would until nothing is pending, within a bound.
    void pump() {
        // Both queues are watched because a finished download can put a check into the decoder:
        // HTTP is polled first, so that check can be served in the same round. The limit of 500
        // rounds lets a stuck request end in a failed expectation instead of a hanging test.
        for (int i = 0; i < 500 && (http.pendingCount() > 0 || decoder.pendingCount() > 0); ++i) {
            http.poll(10);
            decoder.poll(10);
        }
    }
    // The cache's options; with offFrame, downloads are checked by the picture decoder.
    twk_imageCache::Options cacheOptions() const {
        // A null decoder makes the cache check a picture while it handles the reply; a set one
        // moves the check to the decoder, and the item then waits for a second step.
        return {.http = &http, .files = &files, .decoder = offFrame ? &decoder : nullptr};
    }
    // Empties the documents folder, for a case run once on the frame and once off it.
    void clearDocuments() {
        // The folder itself is removed with its content and made again, so that the next case
        // starts with an empty folder and not with none.
        fs::remove_all(files.path(Directory::Documents));
        fs::create_directories(files.path(Directory::Documents));
    }
    // Looks for a part of a line, so tests need not know the full wording or which of the two
    // sinks received it.
    bool logged(const std::string& part) const {
        for (const auto& l : logs) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Leaves the size limits and the download flag at their defaults; tests that need others
    // change the returned options before adding them.
    twk_imageCache::AddItemOptions item(const std::string& key, const std::string& path,
                                        const std::string& local) {
        return {.key = key, .localFilename = local, .remoteUrl = server.url(path)};
    }
    fs::path documents(const std::string& name) const {
        return files.path(Directory::Documents) / name;
    }

    // Must stay declared before files: members are built in declaration order, and filesOptions()
    // assigns this path while files is being initialised.
    fs::path dataDir;
    platform::Files files;
    // Mutable, like the decoder, so that the const cacheOptions() can hand out pointers through
    // which the cache changes them.
    mutable platform::HttpClient http;
    mutable platform::PictureDecoder decoder;
    bool offFrame = false;
    // Each path stands for one kind of reply. The cut picture keeps its first 40 bytes, which
    // cover the PNG signature and the header chunk (8 + 25 = 33), so its size is readable but its
    // pixels are missing. The wide one is a single pixel over the limit of 64 used below.
    testsupport::LocalServer server{{
        {"/peek.png", {200, kPeekBody, ""}},
        {"/portrait.png", {200, kPortraitBody, ""}},
        {"/page.png", {200, "<html><body>Sign in to continue</body></html>", ""}},
        {"/cut.png", {200, kPeekBody.substr(0, 40), ""}},
        {"/no-content.png", {204, "", ""}},
        {"/nowhere.png", {302, "moved", ""}},
        {"/empty.png", {200, "", ""}},
        {"/broken.png", {500, "server trouble", ""}},
        {"/wide.png", {200, btw_test::encodedPicture(65, 2), ""}},
        {"/bomb.png", {200, btw_test::pngHeaderClaiming(16384, 16384), ""}},
    }};
    std::vector<std::string> logs;
};

TEST_F(ImageCacheTest, FirstUseDownloadsLaterUsesReadTheLocalFile) {
    twk_imageCache cache({.http = &http, .files = &files});
    EXPECT_FALSE(cache.isFullyCached());  // empty
    EXPECT_FALSE(cache.getItem("peek.png"));

    ASSERT_TRUE(cache.addItem(item("peek.png", "/peek.png", "cross_promotion/3/peek.png")));
    ASSERT_TRUE(cache.addItem(item("portrait.png", "/portrait.png", "cross_promotion/3/p.png")));
    // The item exists as soon as it is added, before its file does; isCached is what tells the two
    // states apart.
    EXPECT_FALSE(cache.getItem("peek.png")->isCached);
    EXPECT_FALSE(cache.isFullyCached());
    EXPECT_EQ(cache.pendingDownloads(), 2u);

    pump();
    const auto peek = cache.getItem("peek.png");
    ASSERT_TRUE(peek);
    EXPECT_TRUE(peek->isCached);
    EXPECT_EQ(peek->localFilename, "cross_promotion/3/peek.png");
    EXPECT_EQ(peek->remoteUrl, server.url("/peek.png"));
    EXPECT_EQ(readRaw(documents("cross_promotion/3/peek.png")), kPeekBody);
    EXPECT_TRUE(cache.isFullyCached());
    EXPECT_EQ(cache.pendingDownloads(), 0u);
    EXPECT_TRUE(logged("Download succeeded: cross_promotion/3/peek.png"));
    // One request for each item. The count belongs to the server and not to a cache, so it can be
    // compared again after the second cache below.
    EXPECT_EQ(server.requestCount(), 2);

    // A new cache (the next start) finds the files: cached at once, nothing fetched.
    twk_imageCache again({.http = &http, .files = &files});
    ASSERT_TRUE(again.addItem(item("peek.png", "/peek.png", "cross_promotion/3/peek.png")));
    EXPECT_TRUE(again.getItem("peek.png")->isCached);
    EXPECT_TRUE(again.isFullyCached());
    EXPECT_EQ(http.pendingCount(), 0u);
    // Polling once more gives a request that was queued by mistake the chance to reach the server
    // before the count is compared.
    pump();
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(ImageCacheTest, AFailedDownloadLeavesNoFileAndTheItemNotCached) {
    struct Case {
        // Most cases fail in transport and share the default log line; a case that names its own
        // line gets past that stage and fails as a picture.
        const char* name;
        std::string url;
        std::string log = "Network error!";
    };
    // A reply counts as a network error not only by its status: 204, a redirect that leads nowhere
    // and a 200 with an empty body end the same way. The last two cases arrive with status 200 and
    // a body, and are refused only when that body is examined.
    const Case cases[] = {
        {"server error", server.url("/broken.png")},
        {"not found", server.url("/missing.png")},
        {"no connection", "http://127.0.0.1:1/peek.png"},
        {"not a link", "::nothing::"},
        {"scheme not allowed", "file://" + (dataDir / "resources" / "x.png").string()},
        // Replies that are not the picture asked for used to be kept as it for good.
        {"no content", server.url("/no-content.png")},
        {"redirect without a location", server.url("/nowhere.png")},
        {"empty body", server.url("/empty.png")},
        {"a page instead of a picture", server.url("/page.png"),
         "Downloaded file is not an image, discarded: sub/bad.png"},
        {"a cut-off picture", server.url("/cut.png"),
         "Downloaded file is not an image, discarded: sub/bad.png"},
    };
    for (const bool off : {false, true})
        for (const Case& c : cases) {
            offFrame = off;
            SCOPED_TRACE(std::string(c.name) + (off ? ", checked off the frame" : ""));
            logs.clear();
            twk_imageCache cache(cacheOptions());
            // A good item travels with each bad one, which shows that a failure leaves its
            // neighbour alone and that the cache as a whole is still not fully cached.
            ASSERT_TRUE(cache.addItem(item("ok", "/portrait.png", "ok.png")));
            // The result is not asserted, since the table mixes links that cannot be requested at
            // all with ones that fail only after a reply.
            cache.addItem({.key = "bad", .localFilename = "sub/bad.png", .remoteUrl = c.url});
            pump();
            EXPECT_TRUE(cache.getItem("ok")->isCached);
            EXPECT_FALSE(cache.getItem("bad")->isCached);
            EXPECT_FALSE(cache.isFullyCached());
            EXPECT_TRUE(logged(c.log));
            EXPECT_FALSE(logged("Download succeeded: sub/bad.png"));
            // Walks the whole documents tree and not just sub/bad.png, so a partial file under
            // another name would be counted too. A leftover empty folder does not matter, because
            // only regular files are listed.
            const auto left = filesBelow(files.path(Directory::Documents));
            ASSERT_EQ(left.size(), 1u);  // the good file alone: no partial file either
            EXPECT_EQ(left[0].filename(), "ok.png");
            // Without this the next case would find ok.png on disk and count it as cached without
            // a download.
            fs::remove(left[0]);
        }
}

TEST_F(ImageCacheTest, ItemsWithoutADownloadStayUncachedUntilTheirFileExists) {
    twk_imageCache cache({.http = &http, .files = &files});
    auto quiet = item("peek.png", "/peek.png", "peek.png");
    quiet.doDownload = false;
    // The flag passed in is only a claim: addItem looks for the file itself and stores what it
    // finds.
    quiet.isCached = true;  // said, but the file is not there
    ASSERT_TRUE(cache.addItem(quiet));
    EXPECT_FALSE(cache.getItem("peek.png")->isCached);
    EXPECT_EQ(http.pendingCount(), 0u);

    // The stored bytes are those of the other picture, not the ones the item's link serves, so the
    // comparison below can tell a kept local file from a fetched one.
    ASSERT_TRUE(files.writeFile("peek.png", Directory::Documents, kPortraitBody));
    // Adding the same key again makes the cache look at the disk anew; a file that merely appears
    // is picked up this way even though downloads are off.
    ASSERT_TRUE(cache.addItem(quiet));
    EXPECT_TRUE(cache.isFullyCached());
    EXPECT_EQ(readRaw(documents("peek.png")), kPortraitBody);  // not fetched over the local file
    pump();
    EXPECT_EQ(server.requestCount(), 0);

    // Without a client or directories nothing is fetched and nothing is claimed.
    twk_imageCache noClient({.http = nullptr, .files = &files});
    EXPECT_FALSE(noClient.addItem(item("p", "/portrait.png", "p.png")));
    EXPECT_FALSE(noClient.isFullyCached());
    twk_imageCache noFiles({.http = &http, .files = nullptr});
    EXPECT_FALSE(noFiles.addItem(item("p", "/portrait.png", "p.png")));
    EXPECT_EQ(http.pendingCount(), 0u);
}

TEST_F(ImageCacheTest, ReplacingAnItemDropsTheOlderDownload) {
    twk_imageCache cache({.http = &http, .files = &files});
    ASSERT_TRUE(cache.addItem(item("peek", "/peek.png", "old/peek.png")));
    ASSERT_TRUE(cache.addItem(item("peek", "/portrait.png", "new/peek.png")));
    // One and not two: the first download stops counting as soon as its item is replaced, before
    // any reply is handled.
    EXPECT_EQ(cache.pendingDownloads(), 1u);
    pump();
    const auto now = cache.getItem("peek");
    EXPECT_EQ(now->localFilename, "new/peek.png");
    EXPECT_TRUE(now->isCached);
    EXPECT_EQ(readRaw(documents("new/peek.png")), kPortraitBody);
    // The older reply must not write its file either, or the folder would collect pictures that no
    // item refers to.
    EXPECT_FALSE(fs::exists(documents("old/peek.png")));

    // A pending download replaced by an item whose file never comes does not mark it cached.
    ASSERT_TRUE(cache.addItem(item("slow", "/peek.png", "slow.png")));
    ASSERT_TRUE(cache.addItem(item("slow", "/broken.png", "other.png")));
    pump();
    EXPECT_FALSE(cache.getItem("slow")->isCached);
    EXPECT_FALSE(fs::exists(documents("slow.png")));
}

TEST_F(ImageCacheTest, RepliesAfterTheCacheIsGoneDoNothing) {
    // Held by pointer so that it can be destroyed while both downloads are pending. The options
    // are given by position here, so the client and the files have to remain their first two
    // members.
    auto cache = std::make_unique<twk_imageCache>(twk_imageCache::Options{&http, &files});
    ASSERT_TRUE(cache->addItem(item("hang", "/silent", "hang.png")));
    ASSERT_TRUE(cache->addItem(item("peek", "/peek.png", "peek.png")));
    cache.reset();
    // The replies are handled after the cache has been destroyed; a callback that still reached
    // for it would do so here.
    pump();
    EXPECT_EQ(http.pendingCount(), 0u);
    EXPECT_FALSE(logged("Download succeeded"));
    EXPECT_FALSE(fs::exists(documents("hang.png")));

    // destroy(): the items stay, their downloads end quietly; a second call is harmless.
    twk_imageCache kept({.http = &http, .files = &files});
    ASSERT_TRUE(kept.addItem(item("hang", "/silent", "hang.png")));
    // Unlike the destructor, destroy() leaves an object that can still be asked: no downloads are
    // pending, the item can be found, and it stays uncached.
    kept.destroy();
    kept.destroy();
    pump();
    EXPECT_EQ(http.pendingCount(), 0u);
    EXPECT_EQ(kept.pendingDownloads(), 0u);
    ASSERT_TRUE(kept.getItem("hang"));
    EXPECT_FALSE(kept.getItem("hang")->isCached);
}

// A picture is judged by its header against the item's size before its pixels are decoded:
// too large a download is removed; too large or headerless a stored file is removed at start
// and fetched again; a file found damaged later is discarded for the next start.
TEST_F(ImageCacheTest, PicturesLargerThanTheirItemAllowsAreRefusedAndDamagedOnesFetchedAgain) {
    for (const bool off : {false, true}) {
        offFrame = off;
        SCOPED_TRACE(off ? "checked off the frame" : "checked on the frame");
        // The first pass leaves good files behind; without clearing them the second pass would
        // find wide.png stored and never fetch the oversized picture.
        clearDocuments();
        logs.clear();
        {
            twk_imageCache cache(cacheOptions());
            // Only the width breaks the limit, 65 against 64, while the height of 2 fits easily:
            // one side too large is enough for a refusal.
            auto wide = item("wide", "/wide.png", "wide.png");
            wide.maxWidth = 64;
            wide.maxHeight = 64;
            ASSERT_TRUE(cache.addItem(wide));
            // No limit is set on this item, so the log line shows the default of 4096 on each side
            // at work. The served header claims 16384 x 16384, and the refusal has to come before
            // memory for that many pixels is asked for.
            ASSERT_TRUE(cache.addItem(item("bomb", "/bomb.png", "bomb.png")));
            pump();
            EXPECT_FALSE(cache.getItem("wide")->isCached);
            EXPECT_FALSE(cache.getItem("bomb")->isCached);
            EXPECT_TRUE(logged("65 x 2 pixels, more than 64 x 64"));
            EXPECT_TRUE(logged("16384 x 16384 pixels, more than 4096 x 4096"));
            EXPECT_TRUE(filesBelow(files.path(Directory::Documents)).empty());
        }
        // Stored files from an earlier run: too large for the item, or no picture at all.
        ASSERT_TRUE(
            files.writeFile("wide.png", Directory::Documents, btw_test::encodedPicture(65, 2)));
        // Text under a picture's name: the file exists, but having no picture header it must not
        // count as cached.
        ASSERT_TRUE(files.writeFile("peek.png", Directory::Documents, "damaged"));
        {
            twk_imageCache cache(cacheOptions());
            // The link now leads to a 1 x 1 picture, which fits the limit. The item can therefore
            // become cached only if the stored 65 x 2 file is dropped and the new one fetched in
            // its place.
            auto wide = item("wide", "/portrait.png", "wide.png");
            wide.maxWidth = 64;
            ASSERT_TRUE(cache.addItem(wide));
            ASSERT_TRUE(cache.addItem(item("peek", "/peek.png", "peek.png")));
            pump();
            EXPECT_TRUE(cache.isFullyCached());
            EXPECT_EQ(readRaw(documents("wide.png")), kPortraitBody);
            EXPECT_EQ(readRaw(documents("peek.png")), kPeekBody);
            // Taken as a starting point because the server lives through both passes; a fixed
            // number would hold for just one of them.
            const int fetched = server.requestCount();

            // Found damaged when shown: gone, and fetched again by the next run's addItem.
            cache.discard("peek");
            EXPECT_FALSE(cache.getItem("peek")->isCached);
            EXPECT_FALSE(fs::exists(documents("peek.png")));
            twk_imageCache next(cacheOptions());
            ASSERT_TRUE(next.addItem(item("peek", "/peek.png", "peek.png")));
            pump();
            EXPECT_TRUE(next.getItem("peek")->isCached);
            EXPECT_EQ(server.requestCount(), fetched + 1);
        }
    }
}

// Off the frame, a download counts as cached only once the decoder has decoded its pixels: the
// HTTP reply alone (handled inside a frame) decodes nothing.
TEST_F(ImageCacheTest, OffTheFrameADownloadIsCachedOnlyOnceItsPixelsDecoded) {
    offFrame = true;
    twk_imageCache cache(cacheOptions());
    ASSERT_TRUE(cache.addItem(item("peek", "/peek.png", "peek.png")));
    // Polls HTTP alone and leaves the decoder untouched, which stops the download half way: the
    // reply has been handled, the pixels have not been checked.
    for (int i = 0; i < 500 && http.pendingCount() > 0; ++i) {
        http.poll(10);
    }
    // The file is already in place while the item is still uncached, so the presence of the file
    // must not be taken as proof that the picture is good. The item goes on counting as a pending
    // download until the decoder has answered.
    EXPECT_TRUE(fs::exists(documents("peek.png")));
    EXPECT_FALSE(cache.getItem("peek")->isCached);
    EXPECT_EQ(cache.pendingDownloads(), 1u);
    EXPECT_EQ(decoder.pendingCount(), 1u);
    pump();
    EXPECT_TRUE(cache.getItem("peek")->isCached);
    EXPECT_EQ(cache.pendingDownloads(), 0u);

    // A cache gone while its check runs hears nothing of it.
    auto gone = std::make_unique<twk_imageCache>(cacheOptions());
    ASSERT_TRUE(gone->addItem(item("portrait", "/portrait.png", "portrait.png")));
    for (int i = 0; i < 500 && http.pendingCount() > 0; ++i) {
        http.poll(10);
    }
    // Destroyed with the check still queued in the decoder, which outlives the cache. The queue
    // must drain without calling back into it.
    gone.reset();
    pump();
    EXPECT_EQ(decoder.pendingCount(), 0u);
}

TEST(ImageCacheNames, PlainNamesAreKeptOthersRewrittenInsideTheirFolder) {
    struct Case {
        const char* name;
        const char* kept;  // the expected result when the name is kept as it is
    };
    // A name without a match must change. Empty and single-dot components and a leading slash are
    // simply dropped, so "./a//b.png" becomes "a/b.png"; parent steps, leading dots, backslashes,
    // spaces and non-ASCII bytes force a rewrite.
    const Case cases[] = {
        {"peek.png", "peek.png"},
        {"cross_promotion/3/word-orchard_peek-1.png", "cross_promotion/3/word-orchard_peek-1.png"},
        {"./a//b.png", "a/b.png"},
        {"/absolute/x.png", "absolute/x.png"},
        {"../../escape.png", nullptr},
        {"cross_promotion/../../../x.png", nullptr},
        {"..\\..\\x.png", nullptr},
        {"..", nullptr},
        {".hidden.png", nullptr},
        {"C:\\Windows\\x.png", nullptr},
        {"a b?.png", nullptr},
        {"n\xc3\xa4me.png", nullptr},
        {"", ""},
    };
    const fs::path base = "/base";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string safe = twk_imageCache::safeLocalFilename(c.name);
        // Tests the pointer and not the text: the empty name expects an empty result and belongs
        // in this branch.
        if (c.kept) {
            EXPECT_EQ(safe, c.kept);
        } else {
            EXPECT_NE(safe, c.name);
            EXPECT_FALSE(safe.empty());
        }
        // Every component is a plain name that cannot leave, hide or climb.
        for (const auto& part : fs::path(safe)) {
            const std::string s = part.string();
            EXPECT_FALSE(s.empty());
            EXPECT_NE(s.front(), '.') << s;
            EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789._-"),
                      std::string::npos)
                << s;
        }
        // Joining an absolute path would replace the base altogether, and parent steps are folded
        // away by lexically_normal without touching the disk. Either kind of escape would
        // therefore lose the "/base" prefix, which rfind looks for at position 0 only.
        const fs::path full = (base / safe).lexically_normal();
        EXPECT_EQ(full.string().rfind("/base", 0), 0u) << full;
    }
    // Rewritten names keep the extension and stay distinct from each other and from plain ones.
    const std::string spaced = twk_imageCache::safeLocalFilename("a b.png");
    EXPECT_NE(spaced, twk_imageCache::safeLocalFilename("a_b.png"));
    EXPECT_NE(spaced, twk_imageCache::safeLocalFilename("a?b.png"));
    EXPECT_EQ(fs::path(spaced).extension(), ".png");
}

// Single folder names (a remote version, say): one plain component whatever the text.
TEST(ImageCacheNames, ComponentNamesAreOnePlainEntry) {
    EXPECT_EQ(twk_imageCache::safeComponentName("7"), "7");
    EXPECT_EQ(twk_imageCache::safeComponentName("v1.2-beta_3"), "v1.2-beta_3");
    std::vector<std::string> seen;
    // None of these may be returned as it is. The empty text too must yield a name, because a
    // folder has to be called something, whereas safeLocalFilename keeps it empty.
    for (const char* name : {"", ".", "..", "../..", "/tmp/x", "a/b", "a\\b", ".hidden"}) {
        SCOPED_TRACE(name);
        const std::string safe = twk_imageCache::safeComponentName(name);
        EXPECT_FALSE(safe.empty());
        EXPECT_NE(safe.front(), '.');
        EXPECT_EQ(safe.find_first_of("/\\"), std::string::npos);
        // Compared with the results so far: two inputs with the same result would put their
        // content into one folder.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), safe), 0);
        seen.push_back(safe);
    }
}

// The owner hears of each item that arrives, and only of those.
TEST_F(ImageCacheTest, TheOwnerIsToldOfEachItemThatArrives) {
    // Declared before the cache, so that it is still there for as long as the callback that refers
    // to it can be called.
    std::vector<std::string> arrived;
    twk_imageCache cache(
        {.http = &http, .files = &files, .onItemCached = [&](const ui::twk_imageCacheItem& item) {
             arrived.push_back(item.key);
         }});
    ASSERT_TRUE(cache.addItem(item("peek", "/peek.png", "c/peek.png")));
    ASSERT_TRUE(cache.addItem(item("broken", "/broken.png", "c/broken.png")));
    ASSERT_TRUE(cache.addItem(item("page", "/page.png", "c/page.png")));
    pump();
    // One success, one server error and one page that is no picture: the callback fires after the
    // check, so the page is not reported although its download went through.
    EXPECT_EQ(arrived, std::vector<std::string>({"peek"}));
}

TEST_F(ImageCacheTest, AnEscapingNameIsDownloadedInsideTheBaseDirectory) {
    twk_imageCache cache({.http = &http, .files = &files});
    ASSERT_TRUE(cache.addItem(item("x", "/portrait.png", "../../escape.png")));
    pump();
    const auto x = cache.getItem("x");
    EXPECT_TRUE(x->isCached);
    // The item carries the rewritten name, not the one asked for, and callers have to use it to
    // find the file.
    EXPECT_EQ(readRaw(documents(x->localFilename)), kPortraitBody);
    EXPECT_FALSE(fs::exists(dataDir / "escape.png"));
    EXPECT_FALSE(fs::exists(dataDir.parent_path() / "escape.png"));
    // Counts the whole data folder, so a copy outside the documents folder or a leftover partial
    // file would show as well.
    EXPECT_EQ(filesBelow(dataDir).size(), 1u);
}

}  // namespace
