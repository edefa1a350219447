#include "screens/scene_gameOver.h"

#include "game/gameData.h"
#include "platform/shapes.h"

namespace screens {

scene_gameOver::scene_gameOver(const screenContext& context) : screenBase({.context = &context}) {}

void scene_gameOver::create(const platform::SceneEvent&) {
    addBackgroundColor(platform::Color{0.93f, 0.93f, 0.95f, 1});
    // A timed game is saved here, once; a zen game was saved when it was quit.
    const std::shared_ptr<game::gameData>& game = context().services.gameData;
    if (game && !game->appStatsUpdated) {
        game->updateAppStatsWithGameData();
    }
}

}  // namespace screens
