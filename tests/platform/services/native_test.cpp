/*
 * Exercises the desktop native services (alerts, links, mail, sharing, clipboard, exit) and the
 * recording double that stands in for them in other tests. The free functions that build or judge
 * link text are checked with tables of input and expected output. The services themselves are made
 * with makeDesktopNativeServices, mostly headless, and judged by return values, callbacks and
 * captured log lines. Two tests touch real system state: one starts a small shell script as the
 * link opener, the other copies files into a temporary folder and fills the clipboard. Exit is
 * checked with a callback, with a live runtime and with neither, since each takes a different
 * route.
 */
#include "platform/native.h"

#include <SDL.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "tests/support/headlessRuntime.h"
#include "tests/support/logCapture.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/tempFolder.h"

using testsupport::NativeCall;

namespace {

TEST(MailtoUrl, EncodesFieldsAndLineBreaks) {
    struct Case {
        platform::MailMessage message;
        std::string expected;
    };
    // Each message lists address, subject and body in that order. The first field present follows
    // '?' and the next one '&', so a message with only a body gives "?body=" and an empty message
    // gives plain "mailto:".
    const std::vector<Case> cases = {
        {{"help@example.com", "Brisk Tile Words", "Hi"},
         "mailto:help@example.com?subject=Brisk%20Tile%20Words&body=Hi"},
        // Reserved characters of a query cannot end the field early.
        {{"a@b.c", "x&body=evil?#", "1+1=2 100%"},
         "mailto:a@b.c?subject=x%26body%3Devil%3F%23&body=1%2B1%3D2%20100%25"},
        // Every line-break style becomes CR LF; unreserved characters stay.
        {{"a@b.c", "", "one\ntwo\r\nthree\rfour-_.~"},
         "mailto:a@b.c?body=one%0D%0Atwo%0D%0Athree%0D%0Afour-_.~"},
        // UTF-8 is encoded byte by byte; empty fields are left out.
        {{"a@b.c", "caf\xC3\xA9", ""}, "mailto:a@b.c?subject=caf%C3%A9"},
        {{"", "", ""}, "mailto:"},
        // An address cannot smuggle in header fields either.
        {{"a@b.c?cc=x@y.z", "", ""}, "mailto:a@b.c%3Fcc%3Dx@y.z"},
    };
    // The trace prints the expected URL with a failure, which tells the rows of the table apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(platform::mailtoUrl(c.message), c.expected);
    }
}

// SDL reports macOS as "Mac OS X", the one name here that is rewritten; the others pass through
// unchanged. A null name is accepted and gives "Unknown".
TEST(PlatformName, OnlyAndroidIsCalledAndroid) {
    EXPECT_EQ(platform::desktopPlatformName("Mac OS X"), "macOS");
    EXPECT_EQ(platform::desktopPlatformName("Linux"), "Linux");
    EXPECT_EQ(platform::desktopPlatformName("Windows"), "Windows");
    EXPECT_EQ(platform::desktopPlatformName("Android"), "Android");
    EXPECT_EQ(platform::desktopPlatformName(nullptr), "Unknown");

    // The service must agree with the mapping applied to the host's own SDL name, so this holds on
    // whichever platform runs the test.
    auto services = platform::makeDesktopNativeServices({.headless = true, .onExit = {}});
    const std::string name = services.platform->platformName();
    EXPECT_EQ(name, platform::desktopPlatformName(SDL_GetPlatform()));
#ifndef __ANDROID__
    EXPECT_NE(name, "Android");
#endif
}

TEST(RecordingNativeServices, RecordsCallsInOrderAndAnswersAsScripted) {
    testsupport::RecordingNativeServices rec;
    platform::NativeServices& s = rec.services;

    std::vector<int> pressed;
    // One scripted reply is queued, so the first alert calls back with button 1 during showAlert
    // itself and uses the reply up.
    rec.alerts.replies = {1};
    s.alerts->showAlert({"Rate us", "Enjoying it?", {"Yes", "Later"}, 1},
                        [&](int i) { pressed.push_back(i); });
    // No scripted reply left: the alert waits for the test to answer it.
    s.alerts->showAlert({"Quit?", "", {"OK"}, 0}, [&](int i) { pressed.push_back(10 + i); });
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(rec.alerts.pendingCount(), 1u);
    // The argument is the index of the button pressed, so the waiting callback records 10 + 0.
    // Answering removes the alert, which is why the same call then returns false.
    EXPECT_TRUE(rec.alerts.answerPending(0));
    EXPECT_FALSE(rec.alerts.answerPending(0));
    EXPECT_EQ(pressed, (std::vector<int>{1, 10}));

    // An answer that comes after its owner is gone is dropped; a live owner still hears it.
    auto owner = std::make_unique<platform::Scope>();
    // The scope passed as the last argument decides whether a callback may still run. Ending it
    // does not remove the waiting alert, it only silences the callback.
    platform::Scope live;
    s.alerts->showAlert(
        {"Gone", "", {}, 0}, [&](int i) { pressed.push_back(20 + i); }, owner.get());
    s.alerts->showAlert(
        {"Live", "", {}, 0}, [&](int i) { pressed.push_back(30 + i); }, &live);
    owner.reset();
    // Both calls return true because two alerts were waiting, but just the live one records a
    // value: 30 + 1 = 31. A 21 in the list would mean that a callback ran after its owner had
    // gone.
    EXPECT_TRUE(rec.alerts.answerPending(1));
    EXPECT_TRUE(rec.alerts.answerPending(1));
    EXPECT_EQ(pressed, (std::vector<int>{1, 10, 31}));

    // The scripted result is what openUrl returns; the call is recorded all the same. Mail answers
    // true and sharing answers false without any scripting.
    rec.links.result = false;
    EXPECT_FALSE(s.links->openUrl("https://example.com/app"));
    EXPECT_TRUE(s.mail->compose({"a@b.c", "Hello", "Body"}));
    s.exit->requestExit();
    EXPECT_FALSE(s.share->show({{platform::ShareItem::Kind::Image, "shots/shot.png"},
                                {platform::ShareItem::Kind::Text, "I scored 12"}}));
    // A listed service accepts the post and reports it as sent before show returns. An unlisted
    // one returns false and must leave its callback alone, so that callback fails the test if it
    // runs.
    rec.social.availableServices = {"twitter"};
    bool sentResult = false;
    EXPECT_TRUE(s.social->show({"twitter", "12!", {}, {}}, [&](bool sent) { sentResult = sent; }));
    EXPECT_TRUE(sentResult);
    EXPECT_FALSE(s.social->show({"facebook", "12!", {}, {}}, [](bool) { FAIL(); }));
    rec.rating.available = true;
    EXPECT_TRUE(s.rating->show());

    // Calls to all the services land in one list, so order across services is checked too. Refused
    // calls appear as well, such as the facebook post. An alert is stored as title, message and
    // then its buttons, without the cancel index.
    const std::vector<NativeCall> expected = {
        {"alert", {"Rate us", "Enjoying it?", "Yes", "Later"}},
        {"alert", {"Quit?", "", "OK"}},
        {"alert", {"Gone", ""}},
        {"alert", {"Live", ""}},
        {"openUrl", {"https://example.com/app"}},
        {"mail", {"a@b.c", "Hello", "Body"}},
        {"exit", {}},
        {"share", {"image:shots/shot.png", "text:I scored 12"}},
        {"social", {"twitter", "12!"}},
        {"social", {"facebook", "12!"}},
        {"rating", {}},
    };
    EXPECT_EQ(rec.calls(), expected);
}

// Without a user to press a button or close a window, every service has to answer by itself; a
// call that waited for input would hang the test run.
TEST(DesktopNativeServices, HeadlessNeverBlocksAndOnlyTheShareSheetIsMissing) {
    btw_test::LogCapture log{btw_test::kPlatformLines};
    int exits = 0;
    auto s = platform::makeDesktopNativeServices({.headless = true, .onExit = [&] { ++exits; }});

    // A headless alert answers its cancel button at once; a bad cancel index falls back to 0.
    std::vector<int> pressed;
    s.alerts->showAlert({"T", "M", {"Yes", "No", "Later"}, 2},
                        [&](int i) { pressed.push_back(i); });
    // With no buttons the index 5 points at nothing, so the callback gets 0 and not an index out
    // of range.
    s.alerts->showAlert({"T", "M", {}, 5}, [&](int i) { pressed.push_back(i); });
    EXPECT_EQ(pressed, (std::vector<int>{2, 0}));

    // Nothing is launched headless; links and mail report that they were not opened.
    EXPECT_FALSE(s.links->openUrl("https://example.com"));
    EXPECT_FALSE(s.links->openUrl(""));
    EXPECT_FALSE(s.mail->compose({"a@b.c", "s", "b"}));
    // The mail was not opened, but the log shows the complete URL that would have been used.
    EXPECT_TRUE(log.has("mailto:a@b.c?subject=s&body=b"));

    EXPECT_FALSE(s.share->isAvailable());
    EXPECT_FALSE(s.share->show({{platform::ShareItem::Kind::Text, "x"}}));
    // The posting popup's stand-in: without a picture nothing counts as sent.
    EXPECT_TRUE(s.social->isAvailable("twitter"));
    // The two results mean different things: show returns true because the request was taken on,
    // while the callback gets false because nothing was sent.
    std::vector<bool> sent;
    EXPECT_TRUE(s.social->show({"twitter", "x", {}, {}}, [&](bool ok) { sent.push_back(ok); }));
    EXPECT_EQ(sent, std::vector<bool>{false});
    EXPECT_FALSE(s.rating->isAvailable());
    EXPECT_FALSE(s.rating->show());
    EXPECT_TRUE(log.has("not available"));

    // A supplied onExit receives the request, exactly once.
    s.exit->requestExit();
    EXPECT_EQ(exits, 1);
}

// With an empty onExit and no runtime in the options, the service still finds the live runtime and
// asks it to quit.
TEST(DesktopNativeServices, ExitAsksTheRuntimeToQuit) {
    btw_test::HeadlessRuntime h;
    auto s = platform::makeDesktopNativeServices({.headless = true, .onExit = {}});
    EXPECT_FALSE(h.runtime.quitRequested());
    s.exit->requestExit();
    EXPECT_TRUE(h.runtime.quitRequested());
}

// No runtime is alive here, so the request has to end up as an SDL_QUIT event in SDL's queue.
TEST(DesktopNativeServices, ExitWithoutRuntimePostsQuit) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left in the queue by earlier activity are thrown away, or an old SDL_QUIT could
    // satisfy the check below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto s = platform::makeDesktopNativeServices({.headless = true, .onExit = {}});
    s.exit->requestExit();
    SDL_PumpEvents();
    SDL_Event event;
    // SDL_GETEVENT takes the event out of the queue, and the equal bounds limit the search to
    // SDL_QUIT. The return value is the number of events taken.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(DesktopNativeServices, StoreLinksOpenAsTheirWebPagesAndOtherSchemesAreRefused) {
    struct Case {
        std::string url;
        std::optional<std::string> page;
    };
    const Case cases[] = {
        {"https://example.com/a", "https://example.com/a"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"market://details?id=com.example.app",
         "https://play.google.com/store/apps/details?id=com.example.app"},
        {"market://search?q=pub:Example", "https://play.google.com/store/search?q=pub:Example"},
        {"amzn://apps/android?s=Example", "https://www.amazon.com/gp/mas/dl/android?s=Example"},
        {"itms-apps://apps.apple.com/app/id1", "https://apps.apple.com/app/id1"},
        {"samsungapps://ProductDetail/com.example",
         "https://galaxystore.samsung.com/detail/com.example"},
        {"market://launch?id=x", std::nullopt},
        {"instagram://library?AssetPath=1", std::nullopt},
        {"zune://navigate/?phoneAppID=1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::desktopLinkFor(c.url), c.page) << c.url;
    }
    // Headless, openUrl returns false for a refused link and for a translated one alike, so the
    // log is what tells the two cases apart.
    btw_test::LogCapture log{btw_test::kPlatformLines};
    auto s = platform::makeDesktopNativeServices({.headless = true, .onExit = {}});
    EXPECT_FALSE(s.links->openUrl("zune://navigate/?phoneAppID=1"));
    EXPECT_TRUE(log.has("refusing zune://"));
    EXPECT_FALSE(s.links->openUrl("market://details?id=a"));
    EXPECT_TRUE(log.has("opens as https://play.google.com/store/apps/details?id=a"));
}

TEST(DesktopNativeServices, OnlyPlainHttpsAndMailLinksAreHandedToTheOpener) {
    const std::string longest = "https://example.com/" + std::string(2048 - 20, 'a');
    // For https the host must be present, may carry a port, and may neither start with '-' nor
    // contain '_'. Spaces, quotes, backticks, ';', '$', line breaks and raw non-ASCII bytes are
    // refused anywhere, though percent-encoded forms such as %20 pass. A mailto link needs a
    // single '@' with text on both sides. Store schemes are refused here, since desktopLinkFor has
    // to turn them into web pages first.
    const struct {
        std::string link;
        bool launched;
    } cases[] = {
        {"https://example.com", true},
        {"https://play.google.com/store/search?q=pub:Example%20Publisher", true},
        {"https://example.com:8443/a/b?c=d&e=f+g#h,i~j", true},
        {"mailto:support@example.invalid?subject=Brisk%20Tile%20Words&body=a%0D%0Ab", true},
        {"mailto:a.b-c@d.e", true},
        {longest, true},
        {longest + "a", false},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=a", false},
        {"https://", false},
        {"https:///path", false},
        {"https://-o.example", false},
        {"https://ex_ample.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/a;b", false},
        {"https://example.com/'x'", false},
        {"https://example.com/\"x\"", false},
        {"https://example.com/`x`", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/\xc3\xa9", false},
        {"mailto:", false},
        {"mailto:nobody", false},
        {"mailto:@example.com", false},
        {"mailto:a@", false},
        {"mailto:a@b@c", false},
        {"mailto:a@b.c,d@e.f", false},
        {"mailto:a@b/c", false},
        {" https://example.com", false},
        {"-https://example.com", false},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> launched = platform::launchableLink(c.link);
        EXPECT_EQ(launched.has_value(), c.launched) << c.link;
        // An accepted link comes back byte for byte; nothing is repaired or re-encoded on the way.
        if (launched) {
            EXPECT_EQ(*launched, c.link);
        }
    }
}

// A browser started in the foreground keeps its opener running: once the wait is over the link
// counts as shown, and the opener's failure later brings no notice.
TEST(DesktopNativeServices, AnOpenerStillRunningAfterTheWaitCountsAsHavingOpenedTheLink) {
    btw_test::HeadlessRuntime h;
    btw_test::LogCapture log{btw_test::kPlatformLines};
    TempFolder folder;
    const std::filesystem::path gate = folder / "gate";
    // Opening a FIFO for reading blocks until somebody opens it for writing. The script therefore
    // stays alive for as long as the test wants, without any sleep, and then exits with status 3.
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    folder.write("opener", "#!/bin/sh\nread line < '" + gate.string() + "'\nexit 3\n");
    std::filesystem::permissions(folder / "opener", std::filesystem::perms::owner_all);
    platform::DesktopNativeOptions options;
    // Headless alone launches nothing; launchLinks turns the launch back on, and linkOpener makes
    // it run the script and not the system's opener.
    options.headless = true;
    options.runtime = &h.runtime;
    options.launchLinks = true;
    options.linkOpener = {(folder / "opener").string()};
    options.linkOpenerWaitMs = 5000;
    auto s = platform::makeDesktopNativeServices(options);

    EXPECT_TRUE(s.links->openUrl("https://example.com/page"));
    // The wait is 5000 ms of the runtime's time. At 4800 the opener is still being watched; 400
    // more makes 5200, past the limit, and the link counts as opened.
    h.runtime.advanceMs(4800);
    EXPECT_FALSE(log.has("counted as opened"));
    h.runtime.advanceMs(400);
    EXPECT_TRUE(log.has("still runs: counted as opened"));
    // The opener ends with a failure after all: reaped, no notice.
    std::ofstream(gate) << "go\n";
    // Writing to the FIFO has let the script go on. WNOWAIT waits until the child has ended but
    // leaves its status in place, so the service can still collect it. Without that flag the test
    // would take the status 3 the service is expected to log.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    // More runtime has to pass before the service looks at the opener again. The failure is
    // logged, but the notice with "Visit this page" must not appear, because the link already
    // counted as opened.
    h.runtime.advanceMs(1100);
    EXPECT_TRUE(log.has("could not open https://example.com/page (status 3)"));
    EXPECT_FALSE(log.has("Visit this page"));
}

TEST(DesktopNativeServices, ASharedPictureIsCopiedUnderAFreeNameWithTheTextOnTheClipboard) {
    btw_test::HeadlessRuntime h;
    btw_test::LogCapture log{btw_test::kPlatformLines};
    // The process id keeps test processes running at the same time apart, and the removal clears
    // what an aborted run with the same id may have left.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("btw-share-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "tmp");
    const std::filesystem::path picture = folder / "tmp" / "shot.png";
    std::ofstream(picture) << "picture bytes";

    platform::DesktopNativeOptions options{.headless = true, .onExit = {}};
    // Only "tmp" was created above, so the service has to create the Pictures folder itself.
    options.picturesDirectory = folder / "Pictures";
    auto s = platform::makeDesktopNativeServices(options);
    std::vector<bool> sent;
    // The same picture is shared twice. The first copy takes "shot.png"; the second finds that
    // name in use and becomes "shot-2.png", leaving the first in place.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(s.social->show({"share", "Beat me", {picture.string()}, {"https://x.y/z"}},
                                   [&](bool ok) { sent.push_back(ok); }));
    }
    EXPECT_EQ(sent, (std::vector<bool>{true, true}));
    EXPECT_TRUE(std::filesystem::exists(folder / "Pictures" / "shot.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Pictures" / "shot-2.png"));
    std::ifstream copy(folder / "Pictures" / "shot-2.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "picture bytes");
    EXPECT_TRUE(log.has("Picture saved"));
    // SDL hands over ownership of the returned text, hence the SDL_free. The message and the link
    // are joined by a line break.
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "Beat me\nhttps://x.y/z");
    SDL_free(clip);

    // A picture that is not there is not shared.
    EXPECT_TRUE(s.social->show({"share", "m", {(folder / "none.png").string()}, {}},
                               [&](bool ok) { sent.push_back(ok); }));
    // As with the post without a picture, show accepts the request and the failure arrives through
    // the callback.
    EXPECT_FALSE(sent.back());
    std::filesystem::remove_all(folder);
}

}  // namespace
