/*
 * Checks the screenshot comparison and the script commands that drive scenes, all on a virtual
 * clock. The comparison tests write small PNG files into a temporary folder and compare them by
 * path. The command tests build a harness with two plain scenes, take the handler table made for
 * its runtime and scene manager, and call handlers by name with one argument string. A handler
 * answers nullopt on success and a problem text otherwise. Its waits go back through the test's
 * actions, which move the harness clock, and its listing goes to a string stream.
 */
#include "app/scriptCommands.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/scenes.h"
#include "platform/text.h"
#include "tests/support/screenHarness.h"
#include "tests/support/tempFolder.h"

namespace {

// Writes a width x height PNG of one colour, with pixel (0, 0) set to `corner`.
void writePng(const std::filesystem::path& file, int width, int height, SDL_Color fill,
              SDL_Color corner) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, fill.r, fill.g, fill.b, fill.a));
    const SDL_Rect first{0, 0, 1, 1};
    SDL_FillRect(surface, &first,
                 SDL_MapRGBA(surface->format, corner.r, corner.g, corner.b, corner.a));
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
    SDL_FreeSurface(surface);
}

TEST(CompareScreenshots, CountsPixelsThatStrayBeyondTheSlack) {
    TempFolder folder;
    const SDL_Color grey{100, 100, 100, 255};
    writePng(folder / "ref.png", 10, 10, grey, grey);
    struct Case {
        const char* what;
        SDL_Color corner;
        double percent;
    };
    // Of 100 pixels only the corner can differ, so one stray pixel is 1 percent. The slack is 16
    // per component: 116 and 84 lie exactly 16 from 100 and pass, while 117 lies 17 away and
    // counts.
    const Case cases[] = {
        {"identical", grey, 0},
        {"within the slack", {116, 84, 100, 255}, 0},
        {"one component past it", {100, 100, 117, 255}, 1},
        {"alpha counts too", {100, 100, 100, 200}, 1},
    };
    for (const Case& c : cases) {
        writePng(folder / "shot.png", 10, 10, grey, c.corner);
        const app::screenshotDifference d =
            app::compareScreenshots((folder / "shot.png").string(), (folder / "ref.png").string());
        EXPECT_FALSE(d.problem) << c.what;
        EXPECT_DOUBLE_EQ(d.percent, c.percent) << c.what;
    }
}

TEST(CompareScreenshots, RefusesOtherSizesAndUnreadableFiles) {
    TempFolder folder;
    const SDL_Color grey{100, 100, 100, 255};
    writePng(folder / "ref.png", 10, 10, grey, grey);
    writePng(folder / "wide.png", 11, 10, grey, grey);
    folder.write("broken.png", "not a picture");
    const std::string ref = (folder / "ref.png").string();
    // A missing problem becomes an empty text here, so a comparison that went through fails the
    // check.
    EXPECT_NE(app::compareScreenshots((folder / "wide.png").string(), ref).problem.value_or(""),
              "");
    EXPECT_NE(app::compareScreenshots((folder / "wide.png").string(), ref)
                  .problem.value_or("")
                  .find("11x10"),
              std::string::npos);
    EXPECT_TRUE(app::compareScreenshots((folder / "broken.png").string(), ref).problem);
    EXPECT_TRUE(app::compareScreenshots(ref, (folder / "missing.png").string()).problem);
}

// A scene with one named text, whose show can be held back by the test.
class labelScene : public platform::Scene {
  protected:
    void create(const platform::SceneEvent& event) override {
        platform::Text::Options o;
        // Parameters that are no object, such as null, take the second branch, because value would
        // throw on them.
        o.text = event.params.is_object() ? event.params.value("text", "none") : "none";
        auto text = std::make_shared<platform::Text>(o);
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
    // Adds up the time asked for, so a test can measure how long a command waited.
    void wait(double ms) override {
        h_.advanceMs(ms);
        waited += ms;
    }
    double waited = 0;

  private:
    testsupport::screenHarness& h_;
};

class ScriptCommandsTest : public ::testing::Test {
  protected:
    static testsupport::screenHarness::Options options() {
        testsupport::screenHarness::Options o;
        o.registerScenes = [](const screens::screenContext& c) {
            for (const char* name : {"one", "two"}) {
                c.scenes.registerScene(name, [] { return std::make_unique<labelScene>(); });
            }
        };
        return o;
    }
    std::optional<std::string> run(const std::string& name, const std::string& args) {
        return commands.at(name)(actions, args);
    }

    // Members are initialised in the order of declaration, and later ones need the earlier: the
    // actions take the harness, and the commands are given pointers to its runtime, its scenes and
    // out. Keep commands last.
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
    EXPECT_EQ(h.scenes().getSceneName("current"), "two");
    EXPECT_EQ(run("expect-text", "label = hello there"), std::nullopt);
    // The whole text must match: hello is only the start of what is shown, and the problem quotes
    // the real text.
    EXPECT_NE(run("expect-text", "label = hello").value_or("").find("shows 'hello there'"),
              std::string::npos);
    EXPECT_EQ(run("wait-scene", "two"), std::nullopt);
}

TEST_F(ScriptCommandsTest, RefusesWhatItCannotDo) {
    ASSERT_EQ(run("open-scene", "one"), std::nullopt);
    // In turn: no name, a name that is not registered, parameters that are an array, and JSON that
    // breaks off.
    const char* badOpens[] = {"", "three", "two [1, 2]", "two {broken"};
    for (const char* args : badOpens) {
        EXPECT_TRUE(run("open-scene", args)) << args;
    }
    EXPECT_EQ(h.scenes().getSceneName("current"), "one");
    // First no object has the name, then the equals sign and the text are missing.
    EXPECT_TRUE(run("expect-text", "nothing = x"));
    EXPECT_TRUE(run("expect-text", "label"));
    // A scene that never comes: the wait gives up after its limit and names the scene on show.
    const double before = actions.waited;
    const auto late = run("wait-scene", "two 500");
    EXPECT_NE(late.value_or("").find("the current scene is one"), std::string::npos);
    EXPECT_GE(actions.waited - before, 500);
    EXPECT_LT(actions.waited - before, 600);
    EXPECT_TRUE(run("wait-scene", "two soon"));
}

}  // namespace
