/*
 * Exercises KeyDispatcher, which turns SDL key codes into names and offers each key event to its
 * handlers in the order they were added. The first handler to return true takes the key; if none
 * does, the default handling gets it, and unless replaced that quits the app on a back press.
 * Events arrive either through the runtime's input step, which needs a frame to run, or straight
 * from dispatch(). The handlers append to a shared list of calls, so one comparison checks both
 * who ran and in what order.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"

using namespace platform;
using testing_support::headlessOptions;
using testing_support::key;

namespace {

TEST(KeyNames, BackKeysAreBackAndBackspaceStaysForTyping) {
    // Escape and the Android back key share one name, so a handler for "back" serves both. A code
    // with no known key gives an empty name.
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_ESCAPE, "back"},
        {SDLK_AC_BACK, "back"},
        {SDLK_BACKSPACE, "deleteBack"},
        {SDLK_a, "a"},
        {SDLK_7, "7"},
        {SDLK_RETURN, "enter"},
        {SDLK_VOLUMEUP, "volumeUp"},
        {SDLK_MENU, "menu"},
        {SDLK_F1, "f1"},
        {SDLK_KP_7, "keypad7"},
        {SDLK_UNKNOWN, ""},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(KeyDispatcher::keyName(code), name) << code;
    }
    // The way back is checked by name, not by code, because "back" stands for two codes and
    // keyCode can return just one of them.
    for (const char* name : {"back", "deleteBack", "a", "7", "volumeUp", "menu", "f1", "keypad7"}) {
        auto code = KeyDispatcher::keyCode(name);
        ASSERT_TRUE(code) << name;
        EXPECT_EQ(KeyDispatcher::keyName(*code), name);
    }
    EXPECT_FALSE(KeyDispatcher::keyCode("noSuchKey"));
}

TEST(KeyDispatch, HandlersRunInOrderUntilOneTakesTheKeyOtherwiseTheDefaultRuns) {
    Runtime runtime{headlessOptions()};
    std::vector<std::string> calls;
    KeyDispatcher::Options options;
    // Replaces the built-in handling, so the back key used below could not quit the runtime, and a
    // call to the default would show in the list.
    options.defaultHandling = [&](const KeyEvent& event) {
        calls.push_back("default " + event.keyName + " " + platform::keyPhaseName(event.phase));
    };
    KeyDispatcher keys{options};
    keys.addHandler(processWide, [&](const KeyEvent& event) {
        calls.push_back("first " + event.keyName + " " + platform::keyPhaseName(event.phase));
        return false;
    });
    // Captured by reference, so the test can change the second handler's answer between
    // dispatches.
    bool secondTakes = true;
    auto second = keys.addHandler(processWide, [&](const KeyEvent& event) {
        calls.push_back("second " + event.keyName + " " + platform::keyPhaseName(event.phase));
        return secondTakes;
    });
    keys.addHandler(processWide, [&](const KeyEvent&) {
        calls.push_back("third");
        return true;
    });

    // Through the runtime's input step, as SDL delivers them; the repeat of a held key is dropped.
    runtime.pushEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
    runtime.pushEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, true));
    runtime.pushEvent(key(SDL_KEYUP, SDLK_ESCAPE));
    runtime.advanceFrames(1);
    // Three events give two rounds, since the repeat is dropped. The second handler takes both, so
    // neither the third nor the default appears.
    EXPECT_EQ(calls, (std::vector<std::string>{"first back down", "second back down",
                                               "first back up", "second back up"}));

    calls.clear();
    secondTakes = false;
    // The result tells whether a handler took the key.
    EXPECT_TRUE(keys.dispatch({"volumeUp", platform::KeyPhase::down}));  // the third takes it
    keys.removeHandler(second);
    calls.clear();
    keys.dispatch({"a", platform::KeyPhase::down});
    // With the second handler removed, the others keep their order.
    EXPECT_EQ(calls, (std::vector<std::string>{"first a down", "third"}));
}

TEST(KeyDispatch, AnUnhandledBackKeyLeavesTheAppAndAHandledOneDoesNot) {
    Runtime runtime{headlessOptions()};
    // With no options set, the built-in default handling is in force.
    KeyDispatcher keys{{}};
    bool handle = true;
    // Answers with the current value of handle, so the same handler first takes keys and later
    // lets them through.
    keys.addHandler(processWide, [&](const KeyEvent&) { return handle; });
    keys.dispatch({"back", platform::KeyPhase::down});
    EXPECT_FALSE(runtime.quitRequested());
    handle = false;
    keys.dispatch({"back", platform::KeyPhase::up});
    keys.dispatch({"menu", platform::KeyPhase::down});
    EXPECT_FALSE(runtime.quitRequested()) << "only the back key's press leaves";
    // Comes last because a quit request, once made, would hide the result of the checks before it.
    keys.dispatch({"back", platform::KeyPhase::down});
    EXPECT_TRUE(runtime.quitRequested());
}

TEST(KeyDispatch, HandlersAddedOrRemovedDuringADispatchWaitAndScopedOnesEnd) {
    Runtime runtime{headlessOptions()};
    KeyDispatcher::Options options;
    // Calling an empty std::function throws, so the dispatcher has to skip it when the keys below
    // go untaken.
    options.defaultHandling = std::function<void(const KeyEvent&)>{};
    KeyDispatcher keys{options};
    std::vector<std::string> calls;
    // Declared outside the handler that fills it, as it must outlive that call. A new handle tests
    // false, so the first dispatch adds the inner handler.
    ListenerHandle later;
    keys.addHandler(processWide, [&](const KeyEvent&) {
        calls.push_back("adder");
        if (!later) {
            later = keys.addHandler(processWide, [&](const KeyEvent&) {
                calls.push_back("added");
                return false;
            });
        }
        keys.removeHandler(later);  // removed again before the next dispatch: never called
        return false;
    });
    // Held by pointer so that the scope can end between the two dispatches, which must remove its
    // handler without a call to removeHandler.
    auto scope = std::make_unique<Scope>();
    keys.addHandler(*scope, [&](const KeyEvent&) {
        calls.push_back("scoped");
        return false;
    });
    keys.dispatch({"a", platform::KeyPhase::down});
    scope.reset();
    keys.dispatch({"a", platform::KeyPhase::down});
    // Each handler returns false, so a round reaches all that are registered: two in the first,
    // and the adder alone once the scope is gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "scoped", "adder"}));
}

}  // namespace
