#pragma once
// The services a game needs, made when the program runs without its full boot (scripted and
// headless runs, soak runs): the bitmap fonts, the statistics vault in the documents folder, the
// word lists, the sound controller, the particle catalogue, the anagram finder, the game network
// (the desktop's, which offers no service) and the achievement helper. Only what is still empty
// in the services record is made, so a boot that made them first keeps its own.
#include "app/appShell.h"

namespace app {

// False (with a log line) when the word lists could not be loaded.
bool createPlayServices(appShell& shell);

}  // namespace app
