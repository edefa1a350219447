/*
 * Checks the screenshot comparison and the text commands that drive the program's scenes. The
 * comparison tests write small PNGs to a temporary folder and read back the share of differing
 * pixels or the problem text. The command tests look a handler up by name and call it with an
 * argument string: an empty optional means success, a filled one carries the reason for refusal.
 * Waits asked for by a command advance the harness clock, so a timeout runs without real time
 * passing. One fixture uses two tiny labelled scenes; the last test boots the real game to its
 * menu and opens its scenes with JSON parameters.
 */
#include "app/scriptCommands.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/scenes.h"
#include "platform/text.h"
#include "screens/sceneRequests.h"
#include "screens/scene_game.h"
#include "tests/support/screenHarness.h"
#include "tests/support/tempFolder.h"

namespace {

// Writes a width x height PNG of one colour, with pixel (0, 0) set to `corner`.
void writePng(const std::filesystem::path& file, int width, int height, SDL_Color fill,
              SDL_Color corner) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // ASSERT_ macros return from the function they stand in, so a failure here leaves writePng()
    // but not the test that called it.
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, fill.r, fill.g, fill.b, fill.a));
    // A single odd pixel makes the expected share easy to work out: in a 10 x 10 picture it is 1
    // of 100, or 1 percent.
    const SDL_Rect first{0, 0, 1, 1};
    SDL_FillRect(surface, &first,
                 SDL_MapRGBA(surface->format, corner.r, corner.g, corner.b, corner.a));
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
    SDL_FreeSurface(surface);
}

// The reference stays one plain grey, and the shot differs from it in the corner pixel at most, so
// the result can only be 0 or 1 percent.
TEST(CompareScreenshots, CountsPixelsThatStrayBeyondTheSlack) {
    TempFolder folder;
    const SDL_Color grey{100, 100, 100, 255};
    writePng(folder / "ref.png", 10, 10, grey, grey);
    struct Case {
        const char* what;
        SDL_Color corner;
        double percent;
    };
    // The cases fix the slack from both sides and per component. 116 and 84 both lie 16 away from
    // 100 and pass, even together in one pixel; 117 lies 17 away and makes the pixel count. Alpha
    // 200 against 255 counts although the colour is the same.
    const Case cases[] = {
        {"identical", grey, 0},
        {"within the slack", {116, 84, 100, 255}, 0},
        {"one component past it", {100, 100, 117, 255}, 1},
        {"alpha counts too", {100, 100, 100, 200}, 1},
    };
    for (const Case& c : cases) {
        // Overwrites the shot of the previous round under the same name.
        writePng(folder / "shot.png", 10, 10, grey, c.corner);
        const app::screenshotDifference d =
            app::compareScreenshots((folder / "shot.png").string(), (folder / "ref.png").string());
        // A filled problem would mean that no comparison took place, so the percentage is checked
        // together with its absence.
        EXPECT_FALSE(d.problem) << c.what;
        EXPECT_DOUBLE_EQ(d.percent, c.percent) << c.what;
    }
}

// Pictures that can't be compared must give a problem, since a percentage alone would not tell a
// caller that the comparison failed.
TEST(CompareScreenshots, RefusesOtherSizesAndUnreadableFiles) {
    TempFolder folder;
    const SDL_Color grey{100, 100, 100, 255};
    writePng(folder / "ref.png", 10, 10, grey, grey);
    writePng(folder / "wide.png", 11, 10, grey, grey);
    folder.write("broken.png", "not a picture");
    const std::string ref = (folder / "ref.png").string();
    // value_or("") turns an absent problem into an empty text, so this fails both when no problem
    // is given and when it is given without words.
    EXPECT_NE(app::compareScreenshots((folder / "wide.png").string(), ref).problem.value_or(""),
              "");
    EXPECT_NE(app::compareScreenshots((folder / "wide.png").string(), ref)
                  .problem.value_or("")
                  .find("11x10"),
              std::string::npos);
    // The unreadable file stands first here and second in the next call, so both arguments are
    // covered, as are a file with bad contents and one that does not exist.
    EXPECT_TRUE(app::compareScreenshots((folder / "broken.png").string(), ref).problem);
    EXPECT_TRUE(app::compareScreenshots(ref, (folder / "missing.png").string()).problem);
}

// A scene with one named text, whose show can be held back by the test.
class labelScene : public platform::Scene {
  protected:
    // Opened without parameters, event.params may be something other than an object, on which
    // value() would throw; the label then reads "none", as it does when the object has no "text".
    void create(const platform::SceneEvent& event) override {
        platform::Text::Options o;
        o.text = event.params.is_object() ? event.params.value("text", "none") : "none";
        auto text = std::make_shared<platform::Text>(o);
        // The name is what the expect-text command looks for, as in "label = hello there".
        text->name = "label";
        view().insert(text);
    }
};

// The driver's actions over the harness: waits advance its clock.
class harnessActions : public platform::ScriptActions {
  public:
    explicit harnessActions(testsupport::screenHarness& h) : h_(h) {}
    void tap(float, float) override {}
    bool key(const std::string&) override { return false; }
    // Moves the harness clock instead of sleeping, and adds up the time so that a test can tell
    // how long a command waited.
    void wait(double ms) override {
        h_.advanceMs(ms);
        waited += ms;
    }
    double waited = 0;

  private:
    // Held by reference, so the harness has to outlive the actions.
    testsupport::screenHarness& h_;
};

class ScriptCommandsTest : public ::testing::Test {
  protected:
    static testsupport::screenHarness::Options options() {
        testsupport::screenHarness::Options o;
        // Both names make the same class, so a test tells the scenes apart by the name of the
        // current slot, not by type.
        o.registerScenes = [](const screens::screenContext& c) {
            for (const char* name : {"one", "two"}) {
                c.scenes.registerScene(name, [] { return std::make_unique<labelScene>(); });
            }
        };
        return o;
    }
    // An unknown command name makes at() throw, which fails the test instead of passing for a
    // refusal.
    std::optional<std::string> run(const std::string& name, const std::string& args) {
        return commands.at(name)(actions, args);
    }

    // The order of these members matters: the actions and the commands refer to the harness and
    // the stream, which must be built before them and destroyed after them.
    testsupport::screenHarness h{options()};
    harnessActions actions{h};
    std::ostringstream out;
    std::map<std::string, platform::ScriptCommandHandler> commands =
        app::scriptCommands({.runtime = &h.runtime(), .scenes = &h.scenes(), .out = &out})
            .commands();
};

TEST_F(ScriptCommandsTest, OpensScenesByNameWithParametersAndReadsTheirTexts) {
    ASSERT_EQ(run("list-scenes", ""), std::nullopt);
    EXPECT_EQ(out.str(), "scene one\nscene two\n");
    ASSERT_EQ(run("open-scene", R"(two {"text": "hello there"})"), std::nullopt);
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "two");
    EXPECT_EQ(run("expect-text", "label = hello there"), std::nullopt);
    // The whole text has to match: "hello" is only the beginning of "hello there", and the refusal
    // quotes what the label really shows.
    EXPECT_NE(run("expect-text", "label = hello").value_or("").find("shows 'hello there'"),
              std::string::npos);
    // The scene is already on show, so the wait succeeds.
    EXPECT_EQ(run("wait-scene", "two"), std::nullopt);
}

TEST_F(ScriptCommandsTest, RefusesWhatItCannotDo) {
    ASSERT_EQ(run("open-scene", "one"), std::nullopt);
    // In order: no name, a name that was not registered, parameters that are JSON but not an
    // object, and parameters that are not valid JSON.
    const char* badOpens[] = {"", "three", "two [1, 2]", "two {broken"};
    for (const char* args : badOpens) {
        EXPECT_TRUE(run("open-scene", args)) << args;
    }
    // "two" is a registered scene, so this also shows that bad parameters stop the change before
    // it happens.
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "one");
    EXPECT_TRUE(run("expect-text", "nothing = x"));
    // Without "=" there is no expected text to compare, so the command refuses even though the
    // label exists.
    EXPECT_TRUE(run("expect-text", "label"));
    // A scene that never comes: the wait gives up after its limit and names the scene on show.
    const double before = actions.waited;
    const auto late = run("wait-scene", "two 500");
    EXPECT_NE(late.value_or("").find("the current scene is one"), std::string::npos);
    // The limit is 500 ms of harness time. The command may overshoot it by its last step, but by
    // less than 100 ms.
    EXPECT_GE(actions.waited - before, 500);
    EXPECT_LT(actions.waited - before, 600);
    // The limit has to be a number; "soon" is refused.
    EXPECT_TRUE(run("wait-scene", "two soon"));
}

// The program's own scenes, booted to the menu: open-scene reads a scene's parameters into what
// it is opened with, and refuses what it would not take with the reason, staying where it is
// (without their parameters the rules or the tutorial used to end the program with an uncaught
// exception).
TEST(ScriptCommandsOnTheGame, OpenSceneReadsTheParametersIntoTheRequestOrRefusesThem) {
    testsupport::screenHarness::Options o;
    o.isAdEnabled = false;
    o.windowWidth = 160;
    o.windowHeight = 240;
    testsupport::screenHarness h(o);
    ASSERT_TRUE(h.open("scene_splash"));
    // The splash moves on by itself, so frames are run until the menu is current and the change to
    // it has finished. The bound of 600 frames keeps a stuck boot from looping forever.
    for (int frame = 0; frame < 600 && (h.scenes().getSceneName(platform::SceneSlot::current) !=
                                            "scene_mainMenu" ||
                                        h.scenes().isChanging());
         ++frame) {
        h.advanceFrames(1);
    }
    ASSERT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu");
    harnessActions actions{h};
    std::ostringstream out;
    auto commands =
        app::scriptCommands({.runtime = &h.runtime(),
                             .scenes = &h.scenes(),
                             .out = &out,
                             .readRequest =
                                 [&h](const std::string& scene, const nlohmann::json& params) {
                                     return screens::readSceneRequest(h.context(), scene, params);
                                 }})
            .commands();
    const auto open = [&](const std::string& args) {
        return commands.at("open-scene")(actions, args);
    };

    struct Case {
        const char* args;
        const char* reason;
    };
    // Each reason is searched for as a part of the message. In the second case backTargetScene is
    // given as the number 1, which is not a text, so it is listed as needed beside the one left
    // out.
    const Case refused[] = {
        {"scene_rules",
         "scene_rules: needs the texts ruleDescriptorId, backTargetScene, "
         "continueTargetScene"},
        {R"(scene_rules {"ruleDescriptorId":"lightning","backTargetScene":1})",
         "needs the texts backTargetScene, continueTargetScene"},
        {"scene_tutorial", "scene_tutorial: needs the texts tutorialDescriptorId"},
        {R"(scene_tutorial {"tutorialDescriptorId":"chess","backTargetScene":"scene_help",)"
         R"("continueTargetScene":"scene_help"})",
         "no descriptor chess"},
        {R"(scene_game {"mode":"blitz"})", "scene_game: no game mode \"blitz\""},
        {R"(scene_game {"skipCountdown":"yes"})", "not \"skipCountdown\": \"yes\""},
        {R"(scene_game {"level":3})", "not \"level\""},
        {"scene_gameOver", "scene_gameOver: shows a finished game"},
    };
    for (const Case& c : refused) {
        const std::optional<std::string> problem = open(c.args);
        ASSERT_TRUE(problem) << c.args;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        // A scene change wrongly started by the refused command would get two frames to show
        // itself before the name is checked.
        h.advanceFrames(2);
        EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu")
            << c.args;
    }

    // What a screen takes opens it, with its request.
    ASSERT_EQ(open(R"(scene_game {"mode":"zen","skipCountdown":true})"), std::nullopt);
    // The cast gives null if another kind of scene is current, which the next line catches before
    // the session is read.
    const auto* game = dynamic_cast<screens::scene_game*>(h.current());
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->session(), nullptr);
    EXPECT_EQ(game->session()->modeId(), "zen");
    EXPECT_EQ(game->phase(), game::gamePhase::play) << "without the countdown";
    // The same scene that was refused twice above opens once its three texts are given, this time
    // from within a running game.
    ASSERT_EQ(open(R"(scene_rules {"ruleDescriptorId":"lightning","backTargetScene":"scene_help",)"
                   R"("continueTargetScene":"scene_help"})"),
              std::nullopt);
}

}  // namespace
