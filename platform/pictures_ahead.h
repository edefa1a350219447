#pragma once
// Pictures asked for ahead of the screen that shows them.
//
// A screen reached after a pause (the menu after the splash's, the game over after the game's
// time up) declares its picture files and fonts; whoever leads to it makes a PicturesAhead of
// them when the pause begins. Each picture is then built from its file's header as the screen's
// own images would be (the same variant for the runtime's density, the same per-file cache),
// its pixels decoded by the runtime's ahead decoder and its texture made by the frames of the
// pause, and a font's atlas likewise; the screen, built later, finds them all ready, so its first
// visit costs what a revisit does. The pictures are held until the PicturesAhead goes (after the
// screen took its own). Without decoder threads nothing is asked for: decoding on the frame ahead
// would only move the cost to the pause's frames.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;
class Runtime;
struct Picture;

class PicturesAhead {
  public:
    struct Options {
        Runtime* runtime = nullptr;      // required: whose decoder, density and renderer
        std::vector<std::string> files;  // picture paths, as given to Image
        // Paths of round pictures drawn by particle stacks (particle_layers.h): held as the
        // files are, and their radial profile read on the decoder's thread as they are decoded,
        // so no frame reads it (radial_profile.h).
        std::vector<std::string> radialPictures;
        std::vector<std::string> fonts;  // ids of registered bitmap fonts; unknown ids are skipped
        // Pictures made already (by the services that own them), held as the others.
        std::vector<std::shared_ptr<Picture>> pictures;
    };
    // Throws std::invalid_argument without a runtime.
    explicit PicturesAhead(Options options);
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // The pictures held (pictures and atlases found, duplicates once); empty without decoder.
    const std::vector<std::shared_ptr<Picture>>& pictures() const { return pictures_; }

  private:
    std::vector<std::shared_ptr<Picture>> pictures_;
};

}  // namespace platform
