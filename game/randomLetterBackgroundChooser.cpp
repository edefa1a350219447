/*
 * Draws a number from 1 to the table's size and subtracts one, so 1 gives the blue tile and 4 the
 * red.
 */
#include "game/randomLetterBackgroundChooser.h"

#include "lib/tarnwickLib.h"

namespace game {

randomLetterBackgroundChooser::randomLetterBackgroundChooser(
    randomLetterBackgroundChooserOptions /*options*/) {}

std::string randomLetterBackgroundChooser::get() const {
    const auto last = static_cast<std::int64_t>(letterTileImageFilenames.size());
    return letterTileImageFilenames[static_cast<size_t>(tarnwickLib::randomInt(1, last) - 1)];
}

}  // namespace game
