#pragma once
// The first scene: a plain title screen on the full visible content area.
#include <memory>

#include "platform/scenes.h"

namespace app {

class scene_splash : public platform::Scene {
  protected:
    void create(const platform::SceneEvent& event) override;
};

}  // namespace app
