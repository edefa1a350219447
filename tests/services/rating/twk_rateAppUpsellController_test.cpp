/*
 * Checks when the rating prompt may appear, using a virtual calendar and a temporary folder so
 * that a limit can be met or missed by one second. A test may write rate.json first, then builds a
 * controller through Fixture::make(), moves Fixture::now and calls the controller. It compares the
 * returned bool, the prompts recorded in shown, and the saved data in memory and in the file. A
 * prepared file has to exist before make(), because the loaded state is read straight after
 * construction.
 */
#include "services/twk_rateAppUpsellController.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "tests/support/tempFolder.h"

namespace {

using nlohmann::json;

constexpr std::int64_t kStart = 1'700'000'000;

// The app's timing values, a virtual calendar and a record of every prompt shown.
struct Fixture {
    // Keeps a reference to the folder, so the TempFolder must be declared before the Fixture and
    // outlive it.
    explicit Fixture(TempFolder& folder, std::int64_t start = kStart) : dir(folder), now(start) {}
    TempFolder& dir;
    // The controller reads this through a callback, so assigning to it moves the time for a
    // controller that already exists.
    std::int64_t now;
    // One entry per prompt: false for the opening question, true for the screen that follows a
    // "yes" answer.
    std::vector<bool> shown;

    // Both callbacks capture this, so the Fixture must outlive the controller and stay at the same
    // address. A second call builds another controller on the same file, which is how a restart is
    // simulated.
    services::twk_rateAppUpsellController make() {
        return services::twk_rateAppUpsellController(
            {.dataFilename = "rate.json",
             .amountOfTimeBeforeFirstUpsell = 1800,
             .minimumTimeBetweenUpsells = 600,
             .minimumNumberOfRequestsBetweenUpsells = 6,
             .baseDir = dir.path,
             .calendarSeconds = [this] { return now; },
             .showOverlay = [this](bool onLike) { shown.push_back(onLike); }});
    }
    // Parsing throws on invalid JSON, so reading the file back also proves that it is well formed.
    json file() const { return json::parse(dir.read("rate.json")); }
};

TEST(RateAppUpsellController, FirstStartWritesTheInitialValues) {
    TempFolder dir;
    Fixture f{dir};
    auto controller = f.make();
    // No request has been made yet, so construction alone must write the file. Comparing the whole
    // object also catches an extra or missing key.
    const json expected = {{"installTime", kStart},         {"lastUpsellTime", kStart},
                           {"numberOfRequests", 0},         {"indicatedDoesNotLikeApp", false},
                           {"indicatedDoesLikeApp", false}, {"hasRatedApp", false}};
    EXPECT_EQ(f.file(), expected);
}

TEST(RateAppUpsellController, StoredFieldsWinMissingOrMistypedOnesKeepTheirInitialValue) {
    TempFolder dir;
    // Each bad field fails differently: 1e300 is a number but far outside the 64-bit integer
    // range, "many" is text, and hasRatedApp is a number where a bool belongs. One bad field must
    // not discard its good neighbours.
    dir.write(
        "rate.json",
        R"({"installTime":100,"lastUpsellTime":1e300,"numberOfRequests":"many","hasRatedApp":1,)"
        R"("indicatedDoesLikeApp":true})");
    Fixture f{dir};
    auto controller = f.make();
    EXPECT_EQ(controller.savedData(),
              (services::twk_rateAppUpsellSavedData{.installTime = 100,
                                                    .lastUpsellTime = kStart,
                                                    .numberOfRequests = 0,
                                                    .indicatedDoesLikeApp = true}));
}

TEST(RateAppUpsellController, UnreadableFileCountsAsFirstStart) {
    TempFolder dir;
    dir.write("rate.json", "{not json");
    Fixture f{dir};
    auto controller = f.make();
    EXPECT_EQ(controller.savedData(), (services::twk_rateAppUpsellSavedData{
                                          .installTime = kStart, .lastUpsellTime = kStart}));
    // The broken file must already be replaced during construction; with the old content still
    // there, file() would throw.
    EXPECT_EQ(f.file()["installTime"], kStart);
}

// Each row: the seconds since install and since the previous prompt, the requests already
// counted, and whether the next request shows the prompt.
TEST(RateAppUpsellController, TimingRulesAtTheirEdges) {
    struct Row {
        std::int64_t sinceInstall, sinceLastUpsell;
        int countedBefore;
        bool shows;
    };
    // The limits in make() are 1800 s, 600 s and 6 requests. The request being made counts itself,
    // so 5 counted before reach 6 and pass, while 4 reach 5 and are refused.
    const Row rows[] = {
        {1800, 600, 5, true},    // every rule exactly met
        {1799, 600, 5, false},   // one second before the first prompt may come
        {1800, 599, 5, false},   // one second too soon after the last prompt
        {1800, 600, 4, false},   // the fifth request only
        {5000, 5000, 50, true},  // long past every limit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.sinceInstall << " " << row.sinceLastUpsell << " " << row.countedBefore);
        TempFolder dir;
        const std::int64_t now = kStart + 10'000;
        // The stored times are worked out backwards from now, so a row's differences hold exactly
        // when the request is made.
        dir.write("rate.json", json{{"installTime", now - row.sinceInstall},
                                    {"lastUpsellTime", now - row.sinceLastUpsell},
                                    {"numberOfRequests", row.countedBefore}}
                                   .dump());
        Fixture f{dir, now};
        auto controller = f.make();
        EXPECT_EQ(controller.requestUpsell(), row.shows);
        EXPECT_EQ(f.shown.size(), row.shows ? 1u : 0u);
        const json stored = f.file();
        // A refused request is still counted and saved: the 1799 row goes from 5 to 6 and keeps
        // its old lastUpsellTime. A shown prompt resets the count to 0 and stores now.
        EXPECT_EQ(stored["numberOfRequests"], row.shows ? 0 : row.countedBefore + 1);
        EXPECT_EQ(stored["lastUpsellTime"], row.shows ? now : now - row.sinceLastUpsell);
    }
}

TEST(RateAppUpsellController, TwelveEarlyGamesThenThePromptAtMinuteThirty) {
    TempFolder dir;
    Fixture f{dir};
    auto controller = f.make();
    for (int game = 0; game < 12; ++game) {
        // The last game falls at 60 + 11 * 140 = 1600 s, still under 1800. The count passes 6
        // along the way, so the time since install is what refuses the later games.
        f.now = kStart + 60 + game * 140;  // the last one at minute 26
        EXPECT_FALSE(controller.requestUpsell());
    }
    // The count does not stop at the minimum of 6; it goes on growing while the prompt is held
    // back.
    EXPECT_EQ(controller.savedData().numberOfRequests, 12);
    f.now = kStart + 1800;
    EXPECT_TRUE(controller.requestUpsell());
    EXPECT_EQ(f.shown, std::vector<bool>{false});

    // Five more never show it, however late; the sixth and later ones once ten minutes have
    // passed since the prompt.
    f.now = kStart + 1800 + 100'000;
    // The prompt set the count back to 0, so these five reach just 5 and are refused although far
    // more than 600 s have passed.
    for (int game = 0; game < 5; ++game) {
        EXPECT_FALSE(controller.requestUpsell());
    }
    EXPECT_TRUE(controller.requestUpsell());
    EXPECT_EQ(f.shown.size(), 2u);

    const std::int64_t prompted = f.now;
    for (int game = 0; game < 5; ++game) {
        EXPECT_FALSE(controller.requestUpsell());
    }
    // This is the sixth request since the prompt, so the count is met and the missing second alone
    // refuses it. The next one, at 600 s, passes.
    f.now = prompted + 599;
    EXPECT_FALSE(controller.requestUpsell());
    f.now = prompted + 600;
    EXPECT_TRUE(controller.requestUpsell());
}

TEST(RateAppUpsellController, CountsSurviveARestart) {
    TempFolder dir;
    Fixture f{dir};
    {
        // The inner block destroys the first controller before the second one loads the file.
        auto controller = f.make();
        for (int i = 0; i < 5; ++i) {
            controller.requestUpsell();
        }
    }
    f.now = kStart + 1800;
    auto restarted = f.make();
    // If the restart took now as the install time, zero seconds would have passed since install
    // and the next request would be refused. With the stored time and 5 saved requests, it is the
    // sixth at 1800 s.
    EXPECT_EQ(restarted.savedData().installTime, kStart);
    EXPECT_TRUE(restarted.requestUpsell());
}

TEST(RateAppUpsellController, AnswersAreFinalAndSaved) {
    struct Row {
        const char* answer;
        bool stillAsks;
        // Compared only when stillAsks is true; otherwise no prompt exists to look at.
        bool onLikeScreen;
    };
    const Row rows[] = {{"yes", true, true}, {"no", false, false}, {"rated", false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        TempFolder dir;
        Fixture f{dir};
        auto controller = f.make();
        const std::string answer = row.answer;
        if (answer == "yes")
            controller.setDoesLikeApp(true);
        if (answer == "no")
            controller.setDoesNotLikeApp(true);
        if (answer == "rated")
            controller.setHasRatedApp(true);
        // The file is read before any request, so the setter itself must have saved the answer.
        EXPECT_EQ(f.file()["indicatedDoesLikeApp"], answer == "yes");
        EXPECT_EQ(f.file()["indicatedDoesNotLikeApp"], answer == "no");
        EXPECT_EQ(f.file()["hasRatedApp"], answer == "rated");

        f.now = kStart + 100'000;
        bool shownOnce = false;
        // Six requests are needed to reach the minimum count; the time limits are long past.
        for (int i = 0; i < 6; ++i) {
            // The call stands on the left of || so that it still runs after a prompt was shown;
            // the other way round would skip the remaining requests.
            shownOnce = controller.requestUpsell() || shownOnce;
        }
        EXPECT_EQ(shownOnce, row.stillAsks);
        // Nothing is counted once the prompt can never come again.
        // After yes the prompt reset the count; after no or rating nothing was counted.
        EXPECT_EQ(f.file()["numberOfRequests"], 0);
        EXPECT_EQ(controller.savedData().numberOfRequests, 0);
        if (row.stillAsks) {
            EXPECT_EQ(f.shown, std::vector<bool>{row.onLikeScreen});
        } else {
            EXPECT_TRUE(f.shown.empty());
        }
    }
}

TEST(RateAppUpsellController, ForceUpsellResetsInMemoryOnlyAndShowsTheQuestion) {
    TempFolder dir;
    Fixture f{dir};
    auto controller = f.make();
    controller.setDoesLikeApp(true);
    controller.setDoesNotLikeApp(true);
    f.now = kStart + 50;
    // Neither time nor count would allow a prompt here, 50 s after install and with no requests,
    // so forceUpsell() must bypass the limits.
    controller.forceUpsell();
    // The "yes" set above would lead to the other screen, so the answers must be cleared before
    // the overlay is chosen.
    EXPECT_EQ(f.shown, std::vector<bool>{false});
    EXPECT_EQ(controller.savedData(),
              (services::twk_rateAppUpsellSavedData{.installTime = kStart + 50,
                                                    .lastUpsellTime = kStart + 50}));
    // The file still holds what the two setters saved, because the reset is not written.
    EXPECT_EQ(f.file()["indicatedDoesNotLikeApp"], true);
    EXPECT_EQ(f.file()["installTime"], kStart);
}

}  // namespace
