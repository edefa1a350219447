#pragma once
// The screen after a timed game: for now a plain scene of that name, so the game can leave for
// it. It folds the finished game (the services' gameData) into the statistics once, as the real
// screen will.
#include "screens/screenBase.h"

namespace screens {

class scene_gameOver : public screenBase {
  public:
    explicit scene_gameOver(const screenContext& context);

  protected:
    void create(const platform::SceneEvent& event) override;
};

}  // namespace screens
