#pragma once
// Picks the coloured tile image of a puzzle: one of the four tile colours of the skin, each
// equally likely, drawn from the program's one random generator.
#include <array>
#include <string>

namespace game {

struct randomLetterBackgroundChooserOptions {};

class randomLetterBackgroundChooser {
  public:
    static constexpr std::array<const char*, 4> letterTileImageFilenames = {
        "letterTile_blue.png", "letterTile_teal.png", "letterTile_green.png", "letterTile_red.png"};

    explicit randomLetterBackgroundChooser(randomLetterBackgroundChooserOptions options = {});
    // A file name of the skin's image folder, each of the four with probability 1/4.
    std::string get() const;
};

}  // namespace game
