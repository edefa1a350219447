#pragma once
// PLACEHOLDER main menu: the scene the boot opens, until the real main menu replaces it. It shows
// the title over the main menu's background and asks for the banner at the top left corner when
// it is built (ads enabled). On the desktop, as on Android, the back key on the menu leaves the
// program (no cross-promotion offer can be pending yet).
#include "screens/screenBase.h"

namespace screens {

class scene_mainMenu : public screenBase {
  public:
    explicit scene_mainMenu(const screenContext& context);

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;
};

}  // namespace screens
