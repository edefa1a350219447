// Cached transforms and hit reaches, and the stage's change count: a tree that was asked before a
// change answers afterwards exactly as a tree built in its final state and never asked before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/shapes.h"
#include "platform/transition.h"

namespace platform {
namespace {

// stage
//   outer (at 100, 50)
//     inner (at 20, 10)
//       a: 40 x 30 rect at (0, 0)
//       b: 20 x 20 rect at (60, 0), anchored top-left
//     line: from (0, 120) to (80, 120)
//   c: 50 x 50 rect at (300, 300)
struct Tree {
    // These shared pointers keep each object alive when a case takes it out of its group, so
    // answers() can still ask a and b after inner has been removed or cleared.
    std::shared_ptr<Group> stage = std::make_shared<Group>();
    std::shared_ptr<Group> outer = std::make_shared<Group>();
    std::shared_ptr<Group> inner = std::make_shared<Group>();
    std::shared_ptr<Rect> a = std::make_shared<Rect>(40.f, 30.f);
    std::shared_ptr<Rect> b = std::make_shared<Rect>(20.f, 20.f);
    std::shared_ptr<Line> line = std::make_shared<Line>(Point{0, 120}, Point{80, 120});
    std::shared_ptr<Rect> c = std::make_shared<Rect>(50.f, 50.f);

    // Positions are relative to the parent, so a's centre is on screen at (100 + 20, 50 + 10) =
    // (120, 60) and its bounds are 100..140 by 45..75. b, anchored top-left, covers 180..200 by
    // 60..80.
    Tree() {
        outer->setPosition(100, 50);
        inner->setPosition(20, 10);
        b->setPosition(60, 0);
        b->setAnchor(0, 0);
        c->setPosition(300, 300);
        line->strokeWidth = 6;
        a->name = "a";
        b->name = "b";
        line->name = "line";
        c->name = "c";
        inner->insert(a);
        inner->insert(b);
        outer->insert(inner);
        outer->insert(line);
        stage->insert(outer);
        stage->insert(c);
    }

    // What the tree answers: the object under every point of a grid, and where each leaf's
    // origin and bounds are on screen.
    std::vector<std::string> answers() const {
        std::vector<std::string> out;
        // Steps of 7 from -100 stay whole numbers in a float, so both trees are asked at exactly
        // the same points: 86 rows of 86, the last at 495.
        for (float y = -100; y <= 500; y += 7) {
            for (float x = -100; x <= 500; x += 7) {
                const DisplayObject* hit = stage->hitTest(x, y);
                // A miss adds an entry too, so an index stands for the same point in every result
                // and two results compare entry by entry.
                out.push_back(hit ? hit->name : "-");
            }
        }
        // The line is not in this list, and its place shows through the grid: once outer is at y =
        // 200 the line lies at y = 320, which is a grid row.
        for (const DisplayObject* leaf : {static_cast<const DisplayObject*>(a.get()),
                                          static_cast<const DisplayObject*>(b.get()),
                                          static_cast<const DisplayObject*>(c.get())}) {
            const Point o = leaf->localToContent(0, 0);
            const Bounds bounds = leaf->contentBounds();
            // std::to_string keeps six decimals, so two trees count as equal when their
            // coordinates agree to that precision.
            out.push_back(std::to_string(o.x) + "," + std::to_string(o.y) + " " +
                          std::to_string(bounds.xMin) + "," + std::to_string(bounds.yMin) + "," +
                          std::to_string(bounds.xMax) + "," + std::to_string(bounds.yMax));
        }
        const Bounds all = stage->contentBounds();
        out.push_back(std::to_string(all.xMin) + "," + std::to_string(all.yMax));
        return out;
    }
};

TEST(DisplayCache, AChangeAfterAQueryAnswersAsAFreshTree) {
    // A change reaches objects only through its argument because it runs on two separate trees; a
    // captured object would belong to just one of them.
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    // Most cases change something above the leaves, whose own values stay as they were while their
    // answers must move. Mirroring inner, for example, puts b at 120 - 80 to 120 - 60, that is
    // 40..60 instead of 180..200.
    const Case cases[] = {
        {"move a grandparent", [](Tree& t) { t.outer->setPosition(160, 90); }},
        {"move a parent along x", [](Tree& t) { t.inner->setX(-30); }},
        {"scale a parent", [](Tree& t) { t.inner->setScale(2, 1.5f); }},
        {"mirror a parent", [](Tree& t) { t.inner->setXScale(-1); }},
        {"turn a grandparent", [](Tree& t) { t.outer->setRotation(90); }},
        {"turn a leaf", [](Tree& t) { t.a->setRotation(45); }},
        {"resize a leaf", [](Tree& t) { t.a->setSize(120, 10); }},
        {"grow a leaf in height", [](Tree& t) { t.b->setHeight(200); }},
        {"re-anchor a leaf", [](Tree& t) { t.b->setAnchor(1, 1); }},
        {"move a line's group", [](Tree& t) { t.outer->setY(200); }},
        {"move a leaf into another group",
         [](Tree& t) {
             // c is inserted while the stage still holds it, with no remove() first, so this
             // covers a direct change of parent.
             t.c->setPosition(0, 0);
             t.inner->insert(t.c);
         }},
        {"move a group to the top of the stage", [](Tree& t) { t.stage->insert(t.inner); }},
        {"remove a group", [](Tree& t) { t.outer->remove(*t.inner); }},
        {"clear a group", [](Tree& t) { t.inner->clear(); }},
        {"add a child to an empty spot",
         [](Tree& t) {
             // d is not among the leaves listed in answers(), so it shows only in the grid and the
             // stage bounds. Its centre lands at (120 - 50, 60 + 400) = (70, 460), where nothing
             // was before.
             auto d = std::make_shared<Rect>(30.f, 30.f);
             d->name = "d";
             d->setPosition(-50, 400);
             t.inner->insert(0, d);
         }},
        {"scale a grandparent to nothing", [](Tree& t) { t.outer->setScale(0, 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Tree asked;
        const auto before = asked.answers();  // fills every cache
        k.change(asked);
        const auto after = asked.answers();
        Tree fresh;
        k.change(fresh);
        EXPECT_EQ(after, fresh.answers());
        // Without this a case whose change falls between the grid points would pass even if every
        // cached answer were stale.
        EXPECT_NE(after, before);  // the change shows
    }
}

TEST(DisplayCache, ATransitionMovesWhatTheHitTestFinds) {
    Tree t;
    Transitions transitions;
    // (325, 325) is the very corner of c, 300 + 25 each way, so edges count as hits. The query
    // also comes before the move, so the later ones can't rely on a first computation.
    ASSERT_EQ(t.stage->hitTest(325, 325), t.c.get());
    TransitionOptions o;
    o.x = 200;  // c moves left by 100 over 100 ms
    o.timeMs = 100;
    transitions.to(platform::processWide, t.c, o);
    transitions.update(50);
    // Halfway, c is centred at x = 250 and covers 225..275: the new place must hit and the old one
    // at 320 must miss.
    EXPECT_EQ(t.stage->hitTest(250, 300), t.c.get());
    EXPECT_EQ(t.stage->hitTest(320, 300), nullptr);
    transitions.update(100);
    EXPECT_EQ(t.stage->hitTest(200, 300), t.c.get());
    // The centre ends at 200 and half the width is 25, hence 175.
    EXPECT_FLOAT_EQ(t.c->contentBounds().xMin, 175);
}

TEST(DisplayCache, TheStageCountsEveryChangeBeneathIt) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        bool counts;
    };
    const Case cases[] = {
        {"a leaf two levels down moves", [](Tree& t) { t.a->setY(5); }, true},
        {"a leaf turns", [](Tree& t) { t.b->setRotation(10); }, true},
        {"a leaf is scaled", [](Tree& t) { t.b->setYScale(3); }, true},
        {"a leaf is resized", [](Tree& t) { t.c->setWidth(10); }, true},
        {"a leaf is re-anchored", [](Tree& t) { t.c->setAnchorY(0); }, true},
        {"a group moves", [](Tree& t) { t.outer->setX(0); }, true},
        {"an object is inserted", [](Tree& t) { t.inner->insert(std::make_shared<Group>()); },
         true},
        {"an object is removed", [](Tree& t) { t.a->removeSelf(); }, true},
        {"a group is cleared", [](Tree& t) { t.outer->clear(); }, true},
        {"a setter keeps the value", [](Tree& t) { t.a->setPosition(0, 0); }, false},
        {"a removed object moves",
         [](Tree& t) {
             // The removal itself counts, which is why this case expects true. The count is read
             // again after it, so the inner check covers only the move of the detached object.
             auto kept = t.stage->remove(*t.c);
             const uint64_t at = t.stage->changeCount();
             kept->setX(1);
             EXPECT_EQ(t.stage->changeCount(), at);
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Tree t;
        // Read after the tree is built, so its own inserts don't matter. Nothing has been queried
        // yet either: a change must count even when no cached answer exists.
        const uint64_t before = t.stage->changeCount();
        k.change(t);
        // Only a difference is checked, so a setter may raise the count by more than one.
        EXPECT_EQ(t.stage->changeCount() != before, k.counts);
    }

    Tree t;
    Transitions transitions;
    TransitionOptions o;
    o.y = 40;
    o.timeMs = 100;
    transitions.to(platform::processWide, t.a, o);
    uint64_t seen = t.stage->changeCount();
    // The last step lands exactly on the end time and still has to count, as it brings a to its
    // final y. seen is read anew each round, so every update must raise the count by itself.
    for (double now : {10.0, 20.0, 100.0}) {
        transitions.update(now);
        EXPECT_GT(t.stage->changeCount(), seen) << now;
        seen = t.stage->changeCount();
    }
    transitions.update(200);  // over: nothing moves
    EXPECT_EQ(t.stage->changeCount(), seen);
}

}  // namespace
}  // namespace platform
