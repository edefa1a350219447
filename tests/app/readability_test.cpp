// Every text a player meets reads at the default 480 x 720 window: on every scene, once its
// entrance is over, no drawn text is smaller than the screens' minimum size. A text's size is
// measured as drawn, every parent's scale included: its line height on screen over the font's
// line height, times the font's size.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "screens/screenKit.h"
#include "tests/app/sceneVisits.h"
#include "tests/support/screenHarness.h"

namespace {

struct drawnText {
    std::string path;  // the names from the stage down
    std::string text;
    double size;
};

// Every text drawn with some opacity below `object`. The test menu's shortcuts are left out:
// they are developers' buttons, not a player's.
void collectTexts(const platform::DisplayObject& object, const std::string& path,
                  std::vector<drawnText>& out) {
    if (!object.isVisible || object.alpha <= 0 || object.name.rfind("test_", 0) == 0) {
        return;
    }
    const std::string here = path + "/" + object.name;
    if (const auto* text = dynamic_cast<const platform::BitmapText*>(&object)) {
        if (!text->text().empty() && text->numLines() > 0 && text->font() &&
            text->font()->lineHeight() > 0) {
            const platform::Bounds b = text->contentBounds();
            const double lineHeight = b.height() / static_cast<double>(text->numLines());
            out.push_back({here, text->text(),
                           lineHeight / text->font()->lineHeight() * text->font()->size()});
        }
        return;
    }
    if (const auto* group = dynamic_cast<const platform::Group*>(&object)) {
        for (const auto& child : group->children()) {
            collectTexts(*child, here, out);
        }
    }
}

TEST(Readability, NoSceneDrawsATextBelowTheMinimumSizeAtTheDefaultWindow) {
    testsupport::screenHarness::Options options;
    options.enableTestMenu = true;  // its "Game Over" entry makes a finished game to show
    testsupport::screenHarness h(options);
    // The sizes are read from the texts' layout, never from pixels: no frame is drawn.
    h.runtime().setDrawsFrames(false);
    ASSERT_DOUBLE_EQ(h.runtime().pixelsPerContentUnit(), 0.75);
    ASSERT_TRUE(h.open("scene_splash"));
    ASSERT_TRUE(sceneVisits::bootToMenu(h));
    // A text's idle animation may shrink it a little (5 % at most on these screens).
    const double least = screens::kit::kMinimumFontSize * 0.95;
    int measured = 0;
    for (const sceneVisits::SceneVisit& visit : sceneVisits::everyScene()) {
        SCOPED_TRACE(visit.label);
        ASSERT_TRUE(visit.open(h));
        h.advanceMs(2500);  // entrances are over
        std::vector<drawnText> texts;
        collectTexts(h.runtime().stage(), "", texts);
        EXPECT_FALSE(texts.empty());
        std::ostringstream small;
        for (const drawnText& t : texts) {
            if (t.size < least) {
                small << "  \"" << t.text << "\" at " << t.size << " (" << t.path << ")\n";
            }
        }
        EXPECT_EQ(small.str(), "") << "texts below " << screens::kit::kMinimumFontSize;
        measured += static_cast<int>(texts.size());
    }
    EXPECT_GT(measured, 50);
}

}  // namespace
