// The screens reached after a pause declare their pictures, so the pause decodes them ahead: the
// menu and the game over, built after their declared pictures were asked for, show no file
// picture that was not among them (the same pictures, from the per-file cache), and decode none
// of them again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/bitmap_text.h"
#include "platform/image.h"
#include "platform/pictures_ahead.h"
#include "platform/radial_profile.h"
#include "tests/screens/loopWorld.h"

namespace {

using looptest::world;

// Every file picture drawn by the tree below `object` (images and glyph atlases).
void collectPictures(const platform::DisplayObject& object,
                     std::set<std::shared_ptr<platform::Picture>>& found) {
    if (const auto* image = dynamic_cast<const platform::Image*>(&object); image) {
        found.insert(image->picture());
    } else if (const auto* glyph = dynamic_cast<const platform::BitmapGlyphImage*>(&object)) {
        found.insert(glyph->atlas());
    }
    if (const auto* group = dynamic_cast<const platform::Group*>(&object)) {
        for (size_t i = 0; i < group->numChildren(); ++i) {
            collectPictures(*group->child(i), found);
        }
    }
}

TEST(PicturesAhead, TheMenuAndTheGameOverShowOnlyPicturesTheyDeclared) {
    struct Case {
        const char* scene;
        platform::PicturesAhead::Options (*declared)(const screens::screenContext&);
        std::function<bool(world&)> open;
    } cases[] = {
        {"scene_mainMenu", &screens::scene_mainMenu::picturesAhead,
         [](world& w) { return w.harness.open("scene_mainMenu"); }},
        {"scene_gameOver", &screens::scene_gameOver::picturesAhead,
         [](world& w) {
             w.finishGame("classic", 14, w.entryOf("amazing"));
             return w.openGameOver();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        world w;
        platform::Runtime& runtime = w.harness.runtime();
        w.harness.open("scene_game");
        runtime.advanceFrames(1);
        runtime.pictureReserve().clear();
        platform::RadialProfiles::shared().clear();  // as if no glow was drawn in this run yet
        platform::PicturesAhead ahead(c.declared(w.harness.context()));
        ASSERT_FALSE(ahead.pictures().empty());
        // The pause's frames decode and upload them; uploaded, their pixels are freed.
        runtime.aheadDecoder().waitIdle();
        runtime.renderer().uploadDecoded(SIZE_MAX);
        ASSERT_TRUE(c.open(w));
        runtime.advanceFrames(1);
        // Building the screen and drawing its first frame decoded none of them again (a particle
        // stack reads its picture's profile, which the pause read).
        for (const auto& picture : ahead.pictures()) {
            EXPECT_FALSE(picture->holdsPixels()) << picture->sourceFile() << " decoded again";
        }

        std::set<std::shared_ptr<platform::Picture>> shown;
        collectPictures(runtime.stage(), shown);
        const std::set<std::shared_ptr<platform::Picture>> declared(ahead.pictures().begin(),
                                                                    ahead.pictures().end());
        int files = 0;
        for (const auto& picture : shown) {
            if (!picture || picture->sourceFile().empty()) {
                continue;  // made in memory
            }
            ++files;
            EXPECT_TRUE(declared.contains(picture)) << picture->sourceFile() << " is not declared";
        }
        EXPECT_GT(files, 3);
    }
}

TEST(PicturesAhead, NeedsARuntime) {
    EXPECT_THROW(platform::PicturesAhead({}), std::invalid_argument);
}

}  // namespace
