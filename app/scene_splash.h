#pragma once
// The first scene: a plain title screen over the full-screen background, on the screen base.
#include "screens/screenBase.h"

namespace app {

class scene_splash : public screens::screenBase {
  public:
    explicit scene_splash(const screens::screenContext& context);

  protected:
    void create(const platform::SceneEvent& event) override;
};

}  // namespace app
