/*
 * Checks the geometry of the display tree: which object a point hits, what box an object covers,
 * how the tree stays consistent as objects move, and how a window maps to the fixed 640 x 960
 * content area. Points and boxes are in content coordinates, with y growing downwards. An object's
 * anchor, scale, rotation and position are applied in that order, then those of its ancestors, and
 * the expected numbers follow from this. Hits come back as raw pointers, so the shared pointers
 * that own the tree must outlive them.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/display_settings.h"
#include "platform/shapes.h"

namespace platform {
namespace {

std::shared_ptr<Rect> rectAt(float x, float y, float w, float h, const char* name) {
    auto r = std::make_shared<Rect>(w, h);
    // A Rect is anchored at its centre by default; this makes x and y its top left corner.
    r->setAnchor(0, 0);
    r->setPosition(x, y);
    r->name = name;
    return r;
}

// Turns a miss into "none" so that it compares like a name. The pointer belongs to the object's
// own string and is good only while that object lives.
const char* nameOf(DisplayObject* o) {
    return o ? o->name.c_str() : "none";
}

TEST(HitTest, TopmostVisibleObjectWinsAndHiddenOnesAreSkipped) {
    struct Case {
        const char* what;
        std::function<void(Group& stage)> setup;
        float x, y;
        const char* expected;
    };
    // Every case starts from: bottom (0,0 100x100), top (50,50 100x100) in the stage.
    const Case cases[] = {
        {"overlap hits the top one", [](Group&) {}, 75, 75, "top"},
        {"only bottom there", [](Group&) {}, 10, 10, "bottom"},
        {"outside both", [](Group&) {}, 300, 300, "none"},
        {"invisible top is skipped", [](Group& s) { s.findByName("top")->isVisible = false; }, 75,
         75, "bottom"},
        {"transparent top is skipped", [](Group& s) { s.findByName("top")->alpha = 0; }, 75, 75,
         "bottom"},
        {"hit-testable transparent top is hit",
         [](Group& s) {
             // Alpha 0 alone would let the point fall through to "bottom"; the flag overrides
             // that.
             auto* top = s.findByName("top");
             top->alpha = 0;
             top->isHitTestable = true;
         },
         75, 75, "top"},
        {"barely visible top is hit", [](Group& s) { s.findByName("top")->alpha = 0.01f; }, 75, 75,
         "top"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Built anew for each case, because a setup changes the objects it finds.
        auto stage = std::make_shared<Group>();
        stage->insert(rectAt(0, 0, 100, 100, "bottom"));
        // Inserted last, so it lies above "bottom"; (75, 75) is inside both.
        stage->insert(rectAt(50, 50, 100, 100, "top"));
        k.setup(*stage);
        EXPECT_STREQ(nameOf(stage->hitTest(k.x, k.y)), k.expected);
    }
}

TEST(HitTest, GroupsPassTheirStateAndTransformToChildren) {
    auto stage = std::make_shared<Group>();
    auto group = std::make_shared<Group>();
    group->setPosition(200, 100);
    group->setScale(2, 2);
    stage->insert(group);
    auto child = rectAt(0, 0, 10, 10, "child");
    group->insert(child);
    // Child covers content (200..220, 100..120).
    EXPECT_STREQ(nameOf(stage->hitTest(219, 119)), "child");
    // In the group's own units this is (221 - 200) / 2 = 10.5, just past the child's width of 10,
    // while 219 above gives 9.5.
    EXPECT_STREQ(nameOf(stage->hitTest(221, 110)), "none");

    // A hidden group hides its subtree, unless the group or the child is hit-testable.
    group->alpha = 0;
    EXPECT_STREQ(nameOf(stage->hitTest(210, 110)), "none");
    child->isHitTestable = true;
    EXPECT_STREQ(nameOf(stage->hitTest(210, 110)), "child");
    child->isHitTestable = false;
    group->isHitTestable = true;
    // The answer is still the child: the group's flag only opens the way to its subtree.
    EXPECT_STREQ(nameOf(stage->hitTest(210, 110)), "child");
    // Testing from the child itself honours the hidden ancestors too.
    group->isHitTestable = false;
    EXPECT_EQ(child->hitTest(210, 110), nullptr);
    group->alpha = 1;
    EXPECT_EQ(child->hitTest(210, 110), child.get());

    // Rotation: a 100x20 bar centred at (400, 400) turned by 90 degrees stands upright.
    auto bar = std::make_shared<Rect>(100.f, 20.f);
    bar->name = "bar";
    bar->setPosition(400, 400);
    bar->setRotation(90);
    stage->insert(bar);
    // Upright, the bar spans x = 390..410 and y = 350..450. Without the turn these two results
    // would be swapped.
    EXPECT_STREQ(nameOf(stage->hitTest(400, 445)), "bar");
    EXPECT_STREQ(nameOf(stage->hitTest(445, 400)), "none");
}

TEST(HitTest, AnchorScaleAndMirroringShapeTheHitArea) {
    struct Case {
        float anchorX, xScale, yScale;
        float x, y;
        bool hit;
    };
    // A 40 x 20 rectangle at (300, 300).
    const Case cases[] = {
        {0.5f, 2, 1, 339, 309, true},  {0.5f, 2, 1, 261, 291, true},
        {0.5f, 2, 1, 341, 300, false}, {0.5f, 2, 1, 300, 311, false},
        {0.0f, 1, 1, 301, 300, true},  {0.0f, 1, 1, 299, 300, false},
        {1.0f, 1, 1, 299, 300, true},  {1.0f, 1, 1, 301, 300, false},
        {0.0f, -1, 1, 299, 300, true}, {0.0f, -1, 1, 301, 300, false},
        {0.5f, 1, -2, 300, 319, true}, {0.5f, 1, -2, 300, 321, false},
        {0.5f, 0, 1, 300, 300, false},
    };
    // With the centre anchor and xScale 2 the rectangle spans x = 260..340, so 339 hits and 341
    // misses. Mirrored by -1 about its left edge it covers 260..300 instead of 300..340. A yScale
    // of -2 gives y = 280..320. At xScale 0 it has no area, so even its own position misses.
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.anchorX << " " << k.xScale << " " << k.yScale << " @ "
                                        << k.x << "," << k.y);
        auto stage = std::make_shared<Group>();
        auto r = std::make_shared<Rect>(40.f, 20.f);
        r->setPosition(300, 300);
        r->setAnchorX(k.anchorX);
        r->setScale(k.xScale, k.yScale);
        stage->insert(r);
        EXPECT_EQ(stage->hitTest(k.x, k.y) == r.get(), k.hit);
    }

    // Turned a quarter clockwise about its left edge's middle, it reaches down to y = 340 and
    // spans x = 290..310; the points near its far corners are the ones a coarse reject could lose.
    const Case turned[] = {
        {0.0f, 1, 1, 291, 339, true},  {0.0f, 1, 1, 309, 301, true},  {0.0f, 2, 1, 300, 379, true},
        {0.0f, 1, 1, 300, 341, false}, {0.0f, 1, 1, 311, 320, false}, {0.0f, 1, 1, 300, 299, false},
        {0.5f, 1, 1, 309, 319, true},  {0.5f, 1, 1, 309, 321, false},
    };
    // Scale acts before the turn, so xScale 2 lengthens the upright shape: it reaches y = 300 + 80
    // = 380 and (300, 379) hits. With the centre anchor it spans y = 280..320, which puts 319
    // inside and 321 outside.
    for (const auto& k : turned) {
        SCOPED_TRACE(testing::Message()
                     << "turned " << k.anchorX << " " << k.xScale << " @ " << k.x << "," << k.y);
        auto stage = std::make_shared<Group>();
        auto r = std::make_shared<Rect>(40.f, 20.f);
        r->setPosition(300, 300);
        r->setAnchorX(k.anchorX);
        r->setScale(k.xScale, k.yScale);
        r->setRotation(90);
        stage->insert(r);
        EXPECT_EQ(stage->hitTest(k.x, k.y) == r.get(), k.hit);
    }
}

TEST(HitTest, ContainersOnlyHitInsideTheirRectangle) {
    auto stage = std::make_shared<Group>();
    auto box = std::make_shared<Container>(100.f, 100.f);
    box->setAnchor(0, 0);
    box->setPosition(100, 100);
    stage->insert(box);
    box->insert(rectAt(-50, -50, 500, 500, "big"));  // reaches far outside the box
    // The box covers 100..200 on both axes, and only there can the child be hit.
    EXPECT_STREQ(nameOf(stage->hitTest(150, 150)), "big");
    EXPECT_STREQ(nameOf(stage->hitTest(90, 150)), "none");
    EXPECT_STREQ(nameOf(stage->hitTest(250, 150)), "none");
    // The right edge is the box's own, 100 + 100, however far the child reaches.
    EXPECT_FLOAT_EQ(box->contentBounds().xMax, 200.0f);
}

TEST(Display, BoundsFollowAnchorScaleRotationAndAncestors) {
    auto stage = std::make_shared<Group>();
    auto group = std::make_shared<Group>();
    group->setPosition(100, 50);
    stage->insert(group);
    auto r = std::make_shared<Rect>(40.f, 20.f);  // centred anchor
    r->setPosition(10, 10);
    r->setScale(2, 1);
    group->insert(r);
    // The centre is at (100 + 10, 50 + 10) = (110, 60). The doubled width of 80 gives x = 70..150,
    // the height of 20 gives y = 50..70.
    Bounds b = r->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, 70);
    EXPECT_FLOAT_EQ(b.xMax, 150);
    EXPECT_FLOAT_EQ(b.yMin, 50);
    EXPECT_FLOAT_EQ(b.yMax, 70);
    r->setRotation(90);
    b = r->contentBounds();
    // The turn swaps the extents around the same centre: 110 ± 10 and 60 ± 40. The tolerance is
    // there because the sine and cosine of a quarter turn are not exact in floating point.
    EXPECT_NEAR(b.xMin, 100, 1e-4);
    EXPECT_NEAR(b.xMax, 120, 1e-4);
    EXPECT_NEAR(b.yMin, 20, 1e-4);
    EXPECT_NEAR(b.yMax, 100, 1e-4);

    auto line = std::make_shared<Line>(Point{0, 0}, Point{30, 0});
    line->strokeWidth = 4;
    group->insert(line);
    // Counted in, the turned rectangle would stretch the group's box to y = 20..100. The line
    // alone gives x = 100..130 and, with half its stroke on each side, y = 50 ± 2.
    r->isVisible = false;  // invisible children do not count towards a group's bounds
    Bounds gb = group->contentBounds();
    EXPECT_FLOAT_EQ(gb.xMin, 100);
    EXPECT_FLOAT_EQ(gb.xMax, 130);
    EXPECT_FLOAT_EQ(gb.yMin, 48);
    EXPECT_FLOAT_EQ(gb.yMax, 52);

    Point p = r->localToContent(5, 0);
    Point back = r->contentToLocal(p.x, p.y);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST(Display, InsertMoveAndRemoveKeepTheTreeConsistent) {
    auto a = std::make_shared<Group>();
    auto b = std::make_shared<Group>();
    auto r1 = rectAt(0, 0, 1, 1, "r1");
    auto r2 = rectAt(0, 0, 1, 1, "r2");
    a->insert(r1);
    a->insert(r2);
    // Inserting a child its group already holds must not list it twice; r2 drops to index 0.
    a->insert(r1);  // again: moves to the top
    EXPECT_EQ(a->child(1), r1.get());
    const uint32_t gen = r1->lifetimeGeneration();
    b->insert(0, r1);  // moving keeps the generation
    EXPECT_EQ(r1->parent(), b.get());
    EXPECT_EQ(a->numChildren(), 1u);
    EXPECT_EQ(r1->lifetimeGeneration(), gen);
    EXPECT_TRUE(r1->removeSelf());
    // The second call finds no parent to leave and reports false.
    EXPECT_FALSE(r1->removeSelf());
    // Leaving the tree changes the number, unlike a move between groups, so a holder of the old
    // number can tell the two apart.
    EXPECT_NE(r1->lifetimeGeneration(), gen);
    EXPECT_EQ(r1->parent(), nullptr);

    // No cycles.
    a->insert(b);
    // The insert is refused without an error: a stays without a parent and b stays inside a.
    b->insert(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a.get());
    EXPECT_EQ(a->findByName("r2"), r2.get());
    EXPECT_EQ(a->indexOf(*b), 1);

    const uint32_t nested = r2->lifetimeGeneration();
    auto holder = std::make_shared<Group>();
    holder->insert(a);
    holder->clear();
    // r2 sits two levels down, inside a. Both are still held by this test, so the new number comes
    // from leaving the tree and not from destruction.
    EXPECT_NE(r2->lifetimeGeneration(), nested);  // descendants are told too
}

TEST(Letterbox, ContentAreaScalesUniformlyAndSitsInTheMiddle) {
    struct Case {
        int ww, wh, dw, dh;
        double scale, originX, originY, ppcu;
        const char* suffix;
    };
    const Case cases[] = {
        {640, 960, 640, 960, 1.0, 0, 0, 1.0, ""},
        {320, 480, 320, 480, 0.5, 0, 0, 0.5, ""},
        // Taller than 2:3: a bar above and one below, each half the spare height.
        {1080, 1920, 1080, 1920, 1.6875, 0, (1920 / 1.6875 - 960) / 2, 1.6875, "@2x"},
        // Wider: a bar on each side.
        {1200, 960, 1200, 960, 1.0, 280, 0, 1.0, ""},
        {1024, 768, 1024, 768, 0.8, 320, 0, 0.8, ""},
        // A high-density screen doubles the pixels per content unit, not the content size.
        {480, 720, 960, 1440, 0.75, 0, 0, 1.5, "@2x"},
        {720, 1280, 2880, 5120, 1.125, 0, (1280 / 1.125 - 960) / 2, 4.5, "@4x"},
    };
    // The scale is the smaller of width / 640 and height / 960. For 1024 x 768 that is min(1.6,
    // 0.8) = 0.8; the window then shows 1024 / 0.8 = 1280 units across, and half of the spare 640
    // is the origin of 320.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.ww) + "x" + std::to_string(k.wh));
        Letterbox box = computeLetterbox(k.ww, k.wh, k.dw, k.dh);
        EXPECT_DOUBLE_EQ(box.scale, k.scale);
        // The interface's area is the same whatever the window's shape.
        EXPECT_DOUBLE_EQ(box.contentWidth, 640);
        EXPECT_DOUBLE_EQ(box.contentHeight, 960);
        EXPECT_NEAR(box.originX, k.originX, 1e-9);
        EXPECT_NEAR(box.originY, k.originY, 1e-9);
        // The visible size includes the bars, so scaled back it fills the whole window.
        EXPECT_NEAR(box.visibleWidth * box.scale, k.ww, 1e-9);
        EXPECT_NEAR(box.visibleHeight * box.scale, k.wh, 1e-9);
        // Pixels per unit is the scale times the drawable's density: 480 wide with 960 pixels
        // gives 0.75 * 2 = 1.5.
        EXPECT_DOUBLE_EQ(box.pixelsPerContentUnit, k.ppcu);
        EXPECT_STREQ(imageSuffixFor(box.pixelsPerContentUnit), k.suffix);
    }
    // Together with the 1.5 in the table, these fix the steps: "@2x" starts at 1.5 and "@4x" at
    // 3.5, both inclusive.
    EXPECT_STREQ(imageSuffixFor(1.49), "");
    EXPECT_STREQ(imageSuffixFor(3.49), "@2x");
    EXPECT_STREQ(imageSuffixFor(3.5), "@4x");
}

}  // namespace
}  // namespace platform
