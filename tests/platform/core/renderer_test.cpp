/*
 * Checks drawing, pictures, off-screen targets and text by building small scenes and comparing the
 * pixels read back with values worked out by hand. A typical test makes a runtime on a virtual
 * clock, inserts objects into its stage, advances a frame and then calls readPixels; a render
 * target instead draws an object directly when told to. Positions are given in content units, an
 * area of 640 by 960, while read-back positions are window pixels, so expected coordinates are
 * multiplied by the pixels per content unit and shifted by any bars. The log sink and the SDL
 * video hint are set for the whole process, so their order around the objects that use them
 * matters.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/text.h"
#include "tests/support/failingWrite.h"
#include "tests/support/headlessRuntime.h"
#include "tests/support/tempFolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The size is in window pixels while the content stays 640 x 960 units, so the arguments choose
// the scale: (640, 960) gives one pixel per unit and (320, 480) gives half a pixel.
struct Headless : btw_test::HeadlessRuntime {
    Headless(int w, int h) : HeadlessRuntime({.windowWidth = w, .windowHeight = h}) {}
};

struct TempDir : TempFolder {
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Replaces a file that already exists, which the test of rewritten files depends on. The
// assertions end this helper and not the calling test, because ASSERT macros just return from the
// function they stand in.
void writePng(const std::string& file, int w, int h, SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);
}

// Reads the surface's memory directly, so x and y must lie inside the picture and its pixels must
// be four bytes in the order red, green, blue, alpha. Rows are stepped by pitch and not by width *
// 4, since SDL may pad them.
Color pixelOf(const Picture& p, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(p.surface()->pixels) + y * p.surface()->pitch;
    const uint8_t* px = row + x * 4;
    return Color{px[0] / 255.f, px[1] / 255.f, px[2] / 255.f, px[3] / 255.f};
}

// Alpha is not compared; tests that care about it look at the fourth byte themselves. The default
// tolerance is three steps of an 8-bit channel, enough for rounding in blending and scaling.
void expectColor(Color got, Color want, float tolerance = 3 / 255.f) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Zero for a side means it was not asked for: both zero give the natural size, and 30 x 0 on a
// square picture gives 30 x 30. Without a density, the image takes that of the runtime.
Image::Options imageOptions(std::string path, float w = 0, float h = 0,
                            std::optional<double> ppcu = std::nullopt) {
    Image::Options o;
    o.path = std::move(path);
    o.width = w;
    o.height = h;
    o.pixelsPerContentUnit = ppcu;
    return o;
}

// Without a wrap width the text is as wide as its measured line; with one, the object takes
// exactly that width and grows downwards.
Text::Options textOptions(std::string text, float size,
                          std::optional<float> wrapWidth = std::nullopt) {
    Text::Options o;
    o.text = std::move(text);
    o.fontSize = size;
    o.wrapWidth = wrapWidth;
    return o;
}

// Width and height are content units, so the pixel size is their product with the density: 100 x
// 50 at 2 gives 200 x 100 pixels.
RenderTarget::Options targetOptions(float w, float h, double ppcu) {
    RenderTarget::Options o;
    o.width = w;
    o.height = h;
    o.pixelsPerContentUnit = ppcu;
    return o;
}

// The anchor is moved to the top left so that x and y name a corner, as box() does; an object left
// at its default anchor is placed by its centre. The caller still has to insert the result.
std::shared_ptr<Rect> rectAt(float x, float y, float w, float h, Color fill) {
    auto r = std::make_shared<Rect>(w, h, fill);
    r->setAnchor(0, 0);
    r->setPosition(x, y);
    return r;
}

// The expected picture, worked out independently of the renderer: each layer is a region test in
// content units and a colour composited over what lies below.
struct Layer {
    // Takes a point in content units, not pixels.
    std::function<bool(double, double)> inside;
    Color color;
    // The total opacity, with the fill's own alpha and that of enclosing groups already multiplied
    // in; the alpha inside color is not read.
    float alpha;
    bool additive;
};

// Layers go from bottom to top, so their order must match the order of insertion into the stage.
// Blue at 0.5 over red gives (0.5, 0, 0.5). An additive layer keeps what is below and adds to it:
// green 0.5 over the background (0.1, 0.2, 0.3) gives (0.1, 0.7, 0.3), capped at 1 as a colour
// channel is.
Color composite(const std::vector<Layer>& layers, Color base, double cx, double cy) {
    Color c = base;
    for (const auto& l : layers) {
        if (!l.inside(cx, cy)) {
            continue;
        }
        const float a = l.alpha;
        if (l.additive) {
            c = {std::min(1.f, c.r + l.color.r * a), std::min(1.f, c.g + l.color.g * a),
                 std::min(1.f, c.b + l.color.b * a), 1};
        } else {
            c = {l.color.r * a + c.r * (1 - a), l.color.g * a + c.g * (1 - a),
                 l.color.b * a + c.b * (1 - a), 1};
        }
    }
    return c;
}

// The left and top edges belong to the box and the right and bottom ones do not, so two boxes that
// touch never both claim a point.
std::function<bool(double, double)> box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

TEST(Rendering, DrawnSceneReadsBackAsTheReference) {
    Headless h(320, 480);  // half scale: every content unit is half a pixel
    Runtime& rt = h.runtime;
    ASSERT_TRUE(rt.renderer().ok());
    ASSERT_DOUBLE_EQ(rt.pixelsPerContentUnit(), 0.5);
    const Color bg{0.1f, 0.2f, 0.3f, 1};
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 0.5f, 0, 1}, magenta{1, 0, 1, 1};
    Group& stage = rt.stage();
    // Covers the whole content, so the reference can start from bg at each pixel, whatever the
    // renderer's clear colour is.
    stage.insert(rectAt(0, 0, 640, 960, bg));
    stage.insert(rectAt(40, 40, 200, 160, red));
    auto glass = rectAt(140, 100, 200, 200, Color{0, 0, 1, 0.5f});
    stage.insert(glass);
    auto glow = rectAt(400, 40, 160, 160, green);
    glow->blendMode = BlendMode::Additive;
    stage.insert(glow);
    // Tint and the alpha of an enclosing group.
    auto faded = std::make_shared<Group>();
    // The group's alpha reaches the child, and white times the tint is yellow, so over the
    // background the square should read (0.55, 0.6, 0.15).
    faded->alpha = 0.5f;
    stage.insert(faded);
    auto yellow = rectAt(40, 400, 120, 120, Color{1, 1, 1, 1});
    yellow->tint = Color{1, 1, 0, 1};
    faded->insert(yellow);
    // A container clips a large child to its own 100 x 100.
    auto clip = std::make_shared<Container>(100.f, 100.f);
    clip->setAnchor(0, 0);
    clip->setPosition(300, 400);
    stage.insert(clip);
    clip->insert(rectAt(-50, -50, 300, 300, magenta));
    // Turned by 45 degrees: drawn through the general (non axis-aligned) path.
    auto diamond = std::make_shared<Rect>(100.f, 100.f, blue);
    diamond->setPosition(500, 700);
    diamond->setRotation(45);
    stage.insert(diamond);
    // A stroked frame and a thick line.
    auto framed = rectAt(40, 600, 160, 100, Color{1, 1, 1, 1});
    // The stroke lies inside the rectangle's 160 x 100, so the reference has a black box of the
    // full size with a white one on top, 10 units smaller on each side: 50..190 by 610..690.
    framed->strokeWidth = 10;
    framed->strokeColor = Color{0, 0, 0, 1};
    stage.insert(framed);
    auto line = std::make_shared<Line>(Point{300, 650}, Point{500, 650});
    // The stroke is centred on the path, 10 units to either side: y 640..660 for the first segment
    // and x 490..510 for the one appended below. The reference leaves the outer corner of the
    // bend, 500..510 by 640..650, unpainted, so a joint drawn there would be reported.
    line->strokeWidth = 20;
    line->color = red;
    line->append(Point{500, 800});
    stage.insert(line);
    // Neither of these may leave a mark.
    auto hidden = rectAt(0, 0, 640, 960, red);
    hidden->isVisible = false;
    stage.insert(hidden);
    auto clear = rectAt(0, 0, 640, 960, red);
    clear->alpha = 0;
    stage.insert(clear);

    rt.advanceFrames(1);

    const std::vector<Layer> layers = {
        {box(40, 40, 240, 200), red, 1, false},
        {box(140, 100, 340, 300), blue, 0.5f, false},
        {box(400, 40, 560, 200), green, 1, true},
        {box(40, 400, 160, 520), Color{1, 1, 0, 1}, 0.5f, false},
        {box(300, 400, 400, 500), magenta, 1, false},
        {[](double x, double y) {
             // A square of side 100 turned by 45 degrees has its corners 50 * sqrt(2), about 70.7
             // units, from the centre. So (560, 700) is inside with a sum of 60, and (540, 740) is
             // outside with 80.
             return std::abs(x - 500) + std::abs(y - 700) < 50 * std::sqrt(2.0);
         },
         blue, 1, false},
        {box(40, 600, 200, 700), Color{0, 0, 0, 1}, 1, false},
        {box(50, 610, 190, 690), Color{1, 1, 1, 1}, 1, false},
        {box(300, 640, 500, 660), red, 1, false},
        {box(490, 650, 510, 800), red, 1, false},
    };
    const Pixels pixels = rt.renderer().readPixels();
    ASSERT_EQ(pixels.width, 320);
    ASSERT_EQ(pixels.height, 480);
    int compared = 0, wrong = 0;
    for (int py = 0; py < pixels.height; ++py) {
        for (int px = 0; px < pixels.width; ++px) {
            // Pixels that an edge runs through are left out: all five samples must agree.
            const double cx = (px + 0.5) * 2, cy = (py + 0.5) * 2;
            const Color want = composite(layers, bg, cx, cy);
            bool edge = false;
            // 1.2 units reach slightly past the pixel's own half width of 1 unit, so its direct
            // neighbours at an edge are left out too. For the red square starting at 40, pixel 19
            // samples 37.8 and 40.2, and pixel 20 samples 39.8 and 42.2; both are skipped.
            for (auto [dx, dy] : {std::pair{-1.2, -1.2}, {1.2, -1.2}, {-1.2, 1.2}, {1.2, 1.2}}) {
                const Color other = composite(layers, bg, cx + dx, cy + dy);
                // Exact comparison is right here: equal layers go through the same arithmetic and
                // give identical floats.
                edge |= other.r != want.r || other.g != want.g || other.b != want.b;
            }
            if (edge) {
                continue;
            }
            ++compared;
            const Color got = pixels.at(px, py);
            const float tol = 3 / 255.f;
            if (std::abs(got.r - want.r) > tol || std::abs(got.g - want.g) > tol ||
                std::abs(got.b - want.b) > tol) {
                // Each wrong pixel is counted, but just the first five are printed, so a broken
                // scene does not flood the log.
                if (++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << px << "," << py << " is " << got.r << " " << got.g
                                  << " " << got.b << ", expected " << want.r << " " << want.g << " "
                                  << want.b;
                }
            }
        }
    }
    // Keeps the edge rule from hiding a failure: more than 138240 of the 153600 pixels must really
    // have been compared.
    EXPECT_GT(compared, 320 * 480 * 9 / 10);
    EXPECT_EQ(wrong, 0);
}

TEST(Rendering, AResizedWindowCentresTheContentAndTellsItsListeners) {
    Headless h(640, 960);
    Runtime& rt = h.runtime;
    rt.stage().insert(rectAt(0, 0, 640, 960, Color{1, 1, 1, 1}));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 900;  // wider than 2:3 at height 960 * 0.5
    e.window.data2 = 480;
    // A cover of the content's size follows: scaled to the whole window, centred.
    auto cover = rectAt(0, 0, 640, 960, Color{0, 0, 1, 1});
    // Index 0 puts the cover behind the white rectangle that is already on the stage, so it can be
    // seen only in the bars beside the content.
    rt.stage().insert(0, cover);
    Scope scope;
    // At 0.5 pixels a unit the window is 1800 x 960 units, so covering it takes the larger of 1800
    // / 640 and 960 / 960, a scale of 2.8125. This and the listener are registered before the
    // event is pushed, and both hang on the scope.
    rt.coverWindow(scope, cover, 640, 960);
    std::vector<double> told;
    rt.addResizeListener(scope, [&](const Letterbox& box) { told.push_back(box.originX); });
    rt.pushEvent(e);
    rt.advanceFrames(1);
    EXPECT_DOUBLE_EQ(rt.pixelsPerContentUnit(), 0.5);
    EXPECT_DOUBLE_EQ(rt.contentWidth(), 640);
    EXPECT_DOUBLE_EQ(rt.contentHeight(), 960);
    EXPECT_EQ(told, std::vector<double>{580});  // (1800 - 640) / 2 content units a side
    const Pixels p = rt.renderer().readPixels();
    ASSERT_EQ(p.width, 900);
    // Content x 0..640 is window pixels 290..610.
    expectColor(p.at(292, 5), Color{1, 1, 1, 1});
    expectColor(p.at(607, 475), Color{1, 1, 1, 1});
    expectColor(p.at(287, 240), Color{0, 0, 1, 1});  // the bars show the cover
    expectColor(p.at(613, 240), Color{0, 0, 1, 1});
    expectColor(p.at(2, 2), Color{0, 0, 1, 1});
    expectColor(p.at(897, 477), Color{0, 0, 1, 1});
    // Its scope gone, a resize leaves it as it is and tells nobody.
    scope.cancelAll();
    // 240 x 480 would bring the content scale down to 0.375, so a listener still registered would
    // add a second entry and a cover still followed would lose its 2.8125.
    e.window.data1 = 240;
    rt.pushEvent(e);
    rt.advanceFrames(1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FLOAT_EQ(cover->xScale(), 1800.0f / 640.0f);
}

TEST(Images, VariantsAreChosenByDensityAndSizedInContentUnits) {
    TempDir dir;
    writePng(dir.file("tile.png"), 10, 10, {255, 0, 0, 255});
    writePng(dir.file("tile@2x.png"), 20, 20, {0, 255, 0, 255});
    const std::string plain = dir.file("tile.png");
    EXPECT_EQ(Image::chooseVariant(plain, 1.0), plain);
    EXPECT_EQ(Image::chooseVariant(plain, 1.49), plain);
    EXPECT_EQ(Image::chooseVariant(plain, 1.5), dir.file("tile@2x.png"));
    EXPECT_EQ(Image::chooseVariant(plain, 4.0), dir.file("tile@2x.png"));  // no @4x: next best
    // Written after the call for 4.0 had to fall back to @2x, so this also shows that a variant
    // found missing once is looked for again.
    writePng(dir.file("tile@4x.png"), 40, 40, {0, 0, 255, 255});
    EXPECT_EQ(Image::chooseVariant(plain, 3.5), dir.file("tile@4x.png"));

    Image natural(imageOptions(plain, 0, 0, 2.0));
    EXPECT_EQ(natural.resolvedPath(), dir.file("tile@2x.png"));
    EXPECT_FLOAT_EQ(natural.width(), 10);  // 20 pixels of a double-density file
    EXPECT_FLOAT_EQ(natural.height(), 10);
    ASSERT_NE(natural.picture(), nullptr);
    expectColor(pixelOf(*natural.picture(), 3, 3), Color{0, 1, 0, 1});

    // Density 1 selects the plain 10 x 10 file, and the missing height follows from the width: 30
    // * 10 / 10.
    Image sized(imageOptions(plain, 30, 0, 1.0));
    EXPECT_FLOAT_EQ(sized.width(), 30);
    EXPECT_FLOAT_EQ(sized.height(), 30);  // keeps the picture's proportions

    // One decoded picture per file.
    Image again(imageOptions(plain, 0, 0, 1.0));
    // Compares pointers, not contents: both images resolve to the plain file at density 1, and
    // their different display sizes do not split the shared picture.
    EXPECT_EQ(again.picture(), sized.picture());

    // Relative paths are looked up in the runtime's resource directory, at its density.
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.headless = true;
    o.windowWidth = 1280;  // two pixels per content unit
    o.windowHeight = 1920;
    o.resourceDir = dir.path.string();
    {
        // The braces end this runtime before the next one is built. The images are not handed a
        // runtime, so just one should exist when they look for its folder and density.
        Runtime rt(o);
        Image relative(imageOptions("tile.png"));
        EXPECT_EQ(relative.resolvedPath(), dir.file("tile@2x.png"));
        EXPECT_FLOAT_EQ(relative.width(), 10);
    }
    // The densities of the variants are the runtime's settings.
    o.content.suffix2xFrom = 2.5;
    o.content.suffix4xFrom = 5;
    Runtime rt(o);
    EXPECT_EQ(Image(imageOptions("tile.png")).resolvedPath(), plain);
}

// Images of one file share one decoded picture, until the file is written again during the run
// (a saved share picture, a downloaded promotion image): then the new contents are read.
TEST(Images, AFileWrittenAgainIsReadAgain) {
    TempDir dir;
    const std::string file = dir.file("shot.png");
    writePng(file, 4, 4, {255, 0, 0, 255});
    Image first(imageOptions(file));
    Image second(imageOptions(file));
    EXPECT_EQ(first.picture(), second.picture());

    writePng(file, 4, 4, {0, 0, 255, 255});  // same size; the time stamp tells them apart
    // Two writes in quick succession can get the same time stamp on a file system with coarse
    // times, so the stamp is moved on by two seconds to make the change certain to be seen.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    Image third(imageOptions(file));
    ASSERT_NE(third.picture(), first.picture());
    expectColor(third.picture()->pixels().at(1, 1), Color{0, 0, 1, 1});
    expectColor(first.picture()->pixels().at(1, 1), Color{1, 0, 0, 1});  // the old one lives on
}

TEST(Images, MissingFileGivesALoggedPlaceholderOfTheAskedSize) {
    std::vector<std::string> errors;
    setLoggingEnabled(true);
    // The sink holds a reference to the local errors, so it has to be taken out again before that
    // vector goes away.
    setLogSink([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) {
            errors.push_back(m);
        }
    });
    Headless h(320, 480);
    auto ghost = std::make_shared<Image>(imageOptions("no/such/picture.png", 120, 80));
    // Comes before the first ASSERT, which could leave the test early with the sink still pointing
    // at a dead vector.
    setLogSink({});
    setLoggingEnabled(false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no/such/picture.png"), std::string::npos);
    EXPECT_TRUE(ghost->isPlaceholder());
    EXPECT_FLOAT_EQ(ghost->width(), 120);
    EXPECT_FLOAT_EQ(ghost->height(), 80);
    ghost->setPosition(320, 480);
    h.runtime.stage().insert(ghost);
    h.runtime.advanceFrames(1);  // draws nothing, and does not fail
    // The placeholder still takes up its space: 120 x 80 centred on (320, 480) spans 260..380 by
    // 440..520, so the point hits it although nothing is painted there.
    EXPECT_EQ(h.runtime.stage().hitTest(330, 490), ghost.get());
    expectColor(h.runtime.renderer().readPixels().at(160, 240), Color{0, 0, 0, 1});

    // A file that exists but is no picture behaves the same.
    TempDir dir;
    {
        std::FILE* f = std::fopen(dir.file("junk.png").c_str(), "w");
        std::fputs("not a png", f);
        std::fclose(f);
    }
    Image junk(imageOptions(dir.file("junk.png"), 5, 6));
    EXPECT_TRUE(junk.isPlaceholder());
    EXPECT_FLOAT_EQ(junk.height(), 6);
}

TEST(RenderTargets, DrawSaveAndTurnIntoAnImage) {
    Headless h(320, 480);
    TempDir dir;
    RenderTarget target(targetOptions(100, 50, 2));
    ASSERT_TRUE(target.ok());
    auto group = std::make_shared<Group>();
    group->setPosition(10, 0);
    auto red = rectAt(10, 10, 20, 20, Color{1, 0, 0, 1});  // content (20..40, 10..30)
    group->insert(red);
    h.runtime.stage().insert(group);
    // Needs no frame. The object is drawn where it stands in the content, its group's offset
    // included, so at two pixels a unit the square fills pixels 40..80 by 20..60 and (60, 40) is
    // its middle.
    target.draw(*red);
    Pixels p = target.readPixels();
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 100);
    expectColor(p.at(60, 40), Color{1, 0, 0, 1});
    EXPECT_EQ(p.pixel(60, 40)[3], 255);
    EXPECT_EQ(p.pixel(10, 10)[3], 0);  // cleared to transparent

    target.clear();
    // With that corner the square moves to pixels 0..40 in both directions, which puts (5, 5)
    // inside it and (60, 60) outside.
    target.draw(*red, 20, 10);  // the target's corner at content (20, 10)
    p = target.readPixels();
    expectColor(p.at(5, 5), Color{1, 0, 0, 1});
    EXPECT_EQ(p.pixel(60, 60)[3], 0);

    ASSERT_TRUE(target.savePng(dir.file("shot.png")));
    // JPEG is lossy, which is why the loop below compares with a tolerance of 12 steps instead of
    // 3.
    ASSERT_TRUE(target.saveJpeg(dir.file("shot.jpg"), 95));
    for (const char* name : {"shot.png", "shot.jpg"}) {
        SCOPED_TRACE(name);
        // Loaded at density 1, the file's 200 pixels become 200 units; the target's own density is
        // not carried over by the file.
        Image loaded(imageOptions(dir.file(name), 0, 0, 1.0));
        ASSERT_FALSE(loaded.isPlaceholder());
        EXPECT_FLOAT_EQ(loaded.width(), 200);
        expectColor(pixelOf(*loaded.picture(), 10, 10), Color{1, 0, 0, 1}, 12 / 255.f);
    }
    EXPECT_FALSE(target.savePng(dir.file("missing-folder/shot.png")));
    // A save that fails half way (a full disk) keeps the picture saved before, and no half file.
    auto bytes = [&] {
        std::ifstream in(dir.file("shot.png"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Taken before the failing save, so the comparison afterwards covers the whole file byte by
    // byte.
    const std::string before = bytes();
    EXPECT_TRUE(holdsInChild([&] { fullDisk().apply(dir.path); },
                             [&] { return !target.savePng(dir.file("shot.png")); }));
    EXPECT_EQ(bytes(), before);
    // The two entries are shot.png and shot.jpg. A partial or temporary file left by the failed
    // save would be a third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              2);

    // Unlike the saved files, this image keeps the target's density: 200 pixels shown as 100
    // units.
    auto image = target.toImage();
    EXPECT_FLOAT_EQ(image->width(), 100);
    EXPECT_EQ(image->picture()->pixelWidth(), 200);
    expectColor(pixelOf(*image->picture(), 5, 5), Color{1, 0, 0, 1});
}

TEST(RenderTargets, CaptureOfAScreenRectangleIsANewImage) {
    Headless h(320, 480);
    Runtime& rt = h.runtime;
    rt.stage().insert(rectAt(0, 0, 640, 960, Color{0, 0, 1, 1}));
    rt.stage().insert(rectAt(100, 100, 100, 100, Color{1, 0, 0, 1}));
    rt.advanceFrames(1);
    // At half scale 140 units become 70 pixels. The red square starts 20 units into the rectangle,
    // so it fills pixels 10..60 of the capture: (35, 35) is red and (3, 3) shows the blue around
    // it.
    auto shot = rt.renderer().captureRect(80, 80, 140, 140);
    EXPECT_FLOAT_EQ(shot->width(), 140);
    ASSERT_NE(shot->picture(), nullptr);
    ASSERT_EQ(shot->picture()->pixelWidth(), 70);
    expectColor(pixelOf(*shot->picture(), 35, 35), Color{1, 0, 0, 1});
    expectColor(pixelOf(*shot->picture(), 3, 3), Color{0, 0, 1, 1});

    // Whatever lies off the screen is transparent.
    auto edge = rt.renderer().captureRect(600, 900, 100, 100);
    const Picture& pic = *edge->picture();
    EXPECT_EQ(pixelOf(pic, 5, 5).a, 1.0f);
    EXPECT_EQ(pixelOf(pic, 45, 45).a, 0.0f);

    // The capture draws like any image.
    rt.stage().insert(shot);
    shot->setAnchor(0, 0);
    // 400, 600 is window pixel 200, 300, so the pixel checked below is (35, 35) of the capture
    // again.
    shot->setPosition(400, 600);
    rt.advanceFrames(1);
    expectColor(rt.renderer().readPixels().at(235, 335), Color{1, 0, 0, 1});
}

TEST(Text, MeasuresWrapsAndDrawsInsideItsBounds) {
    // One pixel per unit, so contentBounds can be compared with pixel positions without
    // converting.
    Headless h(640, 960);
    Runtime& rt = h.runtime;
    auto shortText = std::make_shared<Text>(textOptions("Hi", 40));
    Text longer(textOptions("Hi there, tiles", 40));
    EXPECT_GT(shortText->width(), 20);
    EXPECT_GT(longer.width(), shortText->width() * 3);
    EXPECT_NEAR(shortText->height(), 40 * 1.2, 40 * 0.3);

    Text wrapped(textOptions("Hi there, tiles and words", 40, 150.f));
    EXPECT_FLOAT_EQ(wrapped.width(), 150);
    // More than 2.5 single heights means the text broke into at least three lines.
    EXPECT_GT(wrapped.height(), shortText->height() * 2.5);

    Text empty(textOptions("", 40));
    EXPECT_FLOAT_EQ(empty.width(), 0);
    // An empty text has no width but keeps a height.
    EXPECT_GT(empty.height(), 0);

    shortText->setPosition(320, 480);
    shortText->setColor(Color{1, 1, 0, 1});
    rt.stage().insert(shortText);
    rt.advanceFrames(1);
    const Pixels p = rt.renderer().readPixels();
    const Bounds b = shortText->contentBounds();
    int lit = 0, outside = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = p.pixel(x, y);
            // The text is the only object on a black background, so a pixel with any colour must
            // belong to a glyph.
            if (px[0] + px[1] + px[2] == 0) {
                continue;
            }
            if (b.contains(x + 0.5f, y + 0.5f)) {
                ++lit;
                EXPECT_LT(px[2], 10);  // yellow glyphs: no blue
            } else {
                ++outside;
            }
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);

    // The new size is there at once, without a frame in between, and equals that of an object
    // created with the same string.
    shortText->setText("Hi there, tiles");
    EXPECT_FLOAT_EQ(shortText->width(), longer.width());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The windowed path (a resizable window and its renderer) runs on SDL's dummy video driver too.
TEST(Rendering, WindowedModeOpensAnUprightResizableWindow) {
    // Set before the runtime exists, because SDL reads this hint when its video part starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.seed = 1;
    Runtime rt(o);
    ASSERT_NE(rt.renderer().window(), nullptr);
    ASSERT_TRUE(rt.renderer().ok());
    EXPECT_TRUE(SDL_GetWindowFlags(rt.renderer().window()) & SDL_WINDOW_RESIZABLE);
    int w = 0, h = 0;
    SDL_GetWindowSize(rt.renderer().window(), &w, &h);
    EXPECT_LT(w, h);
    // The default window is 480 x 720, and 480 / 640 and 720 / 960 both give 0.75, so there are no
    // bars.
    EXPECT_DOUBLE_EQ(rt.renderer().letterbox().scale, 0.75);
    rt.stage().insert(rectAt(0, 0, 100, 100, Color{0, 1, 0, 1}));
    rt.advanceFrames(2);
    EXPECT_EQ(rt.frameCount(), 2u);
}

// Full screen: the window takes the screen's size (the dummy driver's display), and the content
// is scaled uniformly to the largest size that fits it, whatever the screen's shape.
TEST(Rendering, FullscreenWindowCoversTheScreenAndKeepsTheContentsShape) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.seed = 1;
    o.renderer = RendererKind::Software;
    o.fullscreen = true;
    Runtime rt(o);
    ASSERT_TRUE(rt.renderer().ok());
    EXPECT_TRUE(SDL_GetWindowFlags(rt.renderer().window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_DisplayMode screen{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
    int w = 0, h = 0;
    SDL_GetWindowSize(rt.renderer().window(), &w, &h);
    EXPECT_EQ(w, screen.w);
    EXPECT_EQ(h, screen.h);
    ASSERT_NE(w, 480);  // not the default window: the check below is about the screen's shape
    // The smaller ratio wins so that both sides fit. A screen of 1024 x 768, for example, gives
    // min(1.6, 0.8) = 0.8 and a content area of 512 x 768.
    const double scale = std::min(w / 640.0, h / 960.0);
    EXPECT_DOUBLE_EQ(rt.renderer().letterbox().scale, scale);

    // The whole content area in green: a run of 640 x scale pixels across, 960 x scale down.
    rt.stage().insert(rectAt(0, 0, 640, 960, Color{0, 1, 0, 1}));
    rt.advanceFrames(1);
    const Pixels pixels = rt.renderer().readPixels();
    ASSERT_EQ(pixels.width, w);
    ASSERT_EQ(pixels.height, h);
    auto green = [&](int x, int y) { return pixels.at(x, y).g == 1.0f && pixels.at(x, y).r == 0; };
    int across = 0, down = 0, firstX = -1, firstY = -1;
    for (int x = 0; x < w; ++x) {
        // The content is centred, so the middle row is sure to cross it; the first green column
        // found there is then used to measure the height.
        if (green(x, h / 2)) {
            ++across;
            firstX = firstX < 0 ? x : firstX;
        }
    }
    // Must stop the test if no green was found, as -1 would be used as a column below.
    ASSERT_GE(firstX, 0);
    for (int y = 0; y < h; ++y) {
        if (green(firstX, y)) {
            ++down;
            firstY = firstY < 0 ? y : firstY;
        }
    }
    // One pixel of slack allows for an edge that falls between two pixels when the scaled size or
    // the bar is not whole.
    EXPECT_NEAR(across, 640 * scale, 1);
    EXPECT_NEAR(down, 960 * scale, 1);
    // One side is filled edge to edge.
    EXPECT_TRUE(std::abs(across - w) <= 1 || std::abs(down - h) <= 1) << across << "x" << down;
}

TEST(Rendering, AutoRendererIsGpuOnlyWithARenderNode) {
    TempDir dri;
    EXPECT_EQ(chooseRendererKind(RendererKind::Auto, dri.path / "missing"), RendererKind::Software);
    // The unnamed stream creates an empty file and closes it at the end of the statement, so it is
    // in place for the next check. A card node alone does not count as a render node.
    std::ofstream(dri.file("card0")) << "";
    EXPECT_EQ(chooseRendererKind(RendererKind::Auto, dri.path), RendererKind::Software);
    // Asked for by name, a kind stays whatever the machine has.
    EXPECT_EQ(chooseRendererKind(RendererKind::Gpu, dri.path), RendererKind::Gpu);
    std::ofstream(dri.file("renderD128")) << "";
    EXPECT_EQ(chooseRendererKind(RendererKind::Auto, dri.path), RendererKind::Gpu);
    EXPECT_EQ(chooseRendererKind(RendererKind::Software, dri.path), RendererKind::Software);
    // Each kind must survive the way to its name and back.
    for (RendererKind kind : {RendererKind::Auto, RendererKind::Gpu, RendererKind::Software}) {
        EXPECT_EQ(rendererKindNamed(rendererKindName(kind)), kind);
    }
    EXPECT_FALSE(rendererKindNamed("opengl"));
}

TEST(Rendering, SoftwareWindowDrawsIntoTheWindowSurfaceAndReadsBack) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Runtime::Options o;
    o.clock = std::make_shared<VirtualClock>();
    o.seed = 1;
    o.renderer = RendererKind::Software;
    Runtime rt(o);
    ASSERT_TRUE(rt.renderer().ok());
    EXPECT_EQ(rt.renderer().kind(), RendererKind::Software);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(rt.renderer().sdlRenderer(), &info);
    EXPECT_STREQ(info.name, "software");
    rt.stage().insert(rectAt(0, 0, 100, 100, Color{0, 1, 0, 1}));
    rt.advanceFrames(1);
    // 480 x 720 points hold the 640 x 960 content at 0.75 pixels a unit.
    const Pixels pixels = rt.renderer().readPixels();
    ASSERT_EQ(pixels.width, 480);
    ASSERT_EQ(pixels.height, 720);
    // The 100-unit square is 75 pixels wide here, so 37 is well inside and 80 just beyond.
    EXPECT_EQ(pixels.at(37, 37).g, 1.0f);
    EXPECT_EQ(pixels.at(37, 37).r, 0.0f);
    EXPECT_EQ(pixels.at(80, 80).g, 0.0f);
    // A resize to a taller window centres the content: 240 pixels of bar above it.
    SDL_SetWindowSize(rt.renderer().window(), 320, 960);
    // The window and the renderer are each given the new size directly, without a window event.
    // The scale becomes min(320 / 640, 960 / 960) = 0.5, the content 480 pixels high and the
    // square 50, so 45 is inside it and 55 is not.
    rt.renderer().resize(320, 960);
    rt.advanceFrames(1);
    EXPECT_DOUBLE_EQ(rt.renderer().letterbox().scale, 0.5);
    const Pixels resized = rt.renderer().readPixels();
    ASSERT_EQ(resized.width, 320);
    EXPECT_EQ(resized.at(45, 240 + 45).g, 1.0f);
    EXPECT_EQ(resized.at(45, 240 - 5).g, 0.0f);
    EXPECT_EQ(resized.at(55, 240 + 55).g, 0.0f);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(Text, RendersSharpAtATargetsDensityAndSurvivesAMissingFont) {
    auto label = std::make_shared<Text>(textOptions("Words", 30));
    // Measured before the first draw, to show later that drawing at density 2 leaves the layout
    // alone.
    const float w = label->width(), h = label->height();
    // With its top left at the target's corner, the largest lit x and y can be read directly as
    // the drawn size.
    label->setAnchor(0, 0);
    RenderTarget target(targetOptions(200, 60, 2));
    target.draw(*label);
    EXPECT_FLOAT_EQ(label->width(), w);  // layout size is unchanged by drawing at another density
    EXPECT_FLOAT_EQ(label->height(), h);
    const Pixels p = target.readPixels();
    int maxX = 0, maxY = 0, lit = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The target starts out transparent, so any alpha above zero marks a glyph, whatever
            // its colour.
            if (p.pixel(x, y)[3] > 0) {
                ++lit;
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_GT(lit, 200);
    // Glyphs at twice the pixels fill about twice the measured size, and no more.
    EXPECT_GT(maxX, w * 2 * 0.8);
    // For a measured width of 80, say, the last lit column must lie above 128 and at most at 161.
    EXPECT_LE(maxX, w * 2 + 1);
    EXPECT_LE(maxY, h * 2 + 1);

    std::vector<std::string> errors;
    setLoggingEnabled(true);
    setLogSink([&](LogLevel, const std::string& m) { errors.push_back(m); });
    Text::Options o = textOptions("Hi", 20);
    o.font = "no/such/font.ttf";
    Text broken(o);
    // Removed before the assertions and before the vector it writes to goes out of scope.
    setLogSink({});
    setLoggingEnabled(false);
    EXPECT_FLOAT_EQ(broken.width(), 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("no/such/font.ttf"), std::string::npos);
    target.draw(broken);  // nothing to draw, no failure
}

}  // namespace
}  // namespace platform
