#pragma once
// The player's statistics, read once from the statistics vault: a lifetime section, then one
// section per game mode, in a scrolling list under a bar titled "Statistics". Values read from
// disk are checked: a wrong type counts as 0, a negative figure as 0, stars stay within 0 to 3.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scroll_view.h"
#include "screens/screenBase.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_stats : public screenBase {
  public:
    explicit scene_stats(const screenContext& context);
    ~scene_stats() override;

    // One section: its title and its (label, value) lines in order.
    struct section {
        std::string title;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    // What the screen shows for a statistics record and the seven-letter list's length.
    static std::vector<section> sections(const nlohmann::json& stats, size_t dictionaryLength);

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent& event) override;

  private:
    void back();

    std::string backSceneName_;
    std::unique_ptr<ui::twk_widget_navigationBar> bar_;
    std::shared_ptr<platform::ScrollView> scroll_;
};

}  // namespace screens
