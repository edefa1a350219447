/*
 * Runs the boot behind a splash picture and leads on to the next scene. create() builds the boot
 * and its loader, onShow() sets the starting delay, and startBoot() queues the four steps, whose
 * texts reach setStatusText() through the loader's callback. A step that reports failure goes to
 * fail(), which raises failed_; complete() tests that flag before it does anything else. Both the
 * delay and the wait before the menu are timers under the scene's scope.
 */
#include "app/scene_splash.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/appShell.h"
#include "lib/tarnwickLib.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "screens/scene_mainMenu.h"
#include "ui/twk_bitmapText.h"

namespace app {

namespace {

constexpr const char* kFile = "scene_splash";
constexpr double kStatusFontSize = 36;
// Room left on either side of a status line.
constexpr double kStatusMargin = 20;

appShell* requiredShell(appShell* shell) {
    if (shell == nullptr) {
        throw std::invalid_argument("the splash needs the app shell");
    }
    return shell;
}

}  // namespace

scene_splash::scene_splash(const screens::screenContext& context, scene_splashOptions options)
    : screens::screenBase({.context = &context}), options_(std::move(options)) {
    // Checks the member, because the parameter has already been moved from.
    requiredShell(options_.shell);
}

scene_splash::~scene_splash() = default;

std::string scene_splash::statusText() const {
    return statusTextValue_;
}

void scene_splash::create(const platform::SceneEvent&) {
    platform::Runtime& runtime = context().runtime;
    tarnwickLib::printInfo("content " + std::to_string(runtime.contentWidth()) + " x " +
                               std::to_string(runtime.contentHeight()) + ", " +
                               std::to_string(runtime.renderer().pixelsPerContentUnit()) +
                               " pixels per content unit",
                           kFile, "create()");
    addBackgroundImage(context().globals.paths.images + "splash.png");

    boot_ = std::make_unique<bootSequence>(options_.shell->bootOptions());
    loader_ = std::make_unique<lib::twk_genericLoader>(lib::twk_genericLoaderOptions{
        .onActionItemExecute =
            [this](const nlohmann::json& params) {
                const auto text = params.find("text");
                // An item whose parameters hold no string under "text" clears the status line
                // instead of throwing.
                setStatusText(params.is_object() && text != params.end() && text->is_string()
                                  ? text->get<std::string>()
                                  : "");
            },
        .delayBetweenExecutionsInMilliseconds = kStepDelayMs,
        .onComplete = [this](const nlohmann::json&) { complete(); },
        .timers = &runtime.timers()});
}

void scene_splash::onShow(const platform::SceneEvent& event) {
    // Only the Did phase starts the boot, and only when create() has built one.
    if (event.phase != platform::ScenePhase::Did || boot_ == nullptr) {
        return;
    }
    // complete() measures the load time from here, so the 900 ms delay counts towards it.
    startMs_ = context().runtime.clock().nowMs();
    context().runtime.timers().after(scope(), kStartDelayMs, [this] { startBoot(); });
}

void scene_splash::startBoot() {
    const res::Globals& globals = context().globals;
    // Comes before the status text is made, since this starts the bitmap fonts that the text
    // needs.
    boot_->startServices();

    ui::twk_bitmapText::Options text;
    text.text = "";
    text.fontId = globals.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
    text.fontSize = kStatusFontSize;
    text.fontColor = std::vector<double>{255, 255, 255, 255};
    text.x = globals.actualContentCenterX;
    text.y = 2 * globals.actualContentCenterY - 60;
    status_ = std::make_shared<ui::twk_bitmapText>(text);
    status_->name = "splashStatus";
    view().insert(status_);

    for (int step = 0; step < 4; ++step) {
        loader_->addActionItem(
            {.actionItem = lib::twk_actionItem{
                 .onActionItemExecuteParams = {{"text", bootSequence::kStepTexts[step]}},
                 .execute = [this, step] {
                     // The step number is captured by value, as the loader starts only after the
                     // loop has ended. A failed step returns before afterStepWork, so that
                     // callback hears only of steps that succeeded.
                     if (!boot_->runStep(step)) {
                         fail(boot_->failure().value_or("The boot could not finish."));
                         return;
                     }
                     if (options_.afterStepWork) {
                         options_.afterStepWork(step);
                     }
                 }}});
    }
    loader_->startLoad();
}

void scene_splash::setStatusText(const std::string& text) {
    // Kept even while there is no text object, so statusText() still answers before startBoot()
    // and after destroy().
    statusTextValue_ = text;
    if (!status_) {
        return;
    }
    status_->changeText(text);
    // One line always: a line wider than the screen is drawn smaller.
    status_->setScale(static_cast<float>(status_->fontScale()),
                      static_cast<float>(status_->fontScale()));
    // Measured after the scale has been put back to the font's own; otherwise the shrink left by
    // an earlier long line would distort the width.
    const platform::Bounds bounds = status_->contentBounds();
    const double room = 2 * context().globals.actualContentCenterX - 2 * kStatusMargin;
    const double width = bounds.xMax - bounds.xMin;
    if (width > room) {
        const double scale = status_->fontScale() * room / width;
        status_->setScale(static_cast<float>(scale), static_cast<float>(scale));
    }
}

void scene_splash::fail(const std::string& message) {
    // Raised before the loader is stopped, so that complete() does nothing should it still be
    // called.
    failed_ = true;
    loader_->destroy();
    setStatusText(message);
    tarnwickLib::printError(message, kFile, "boot");
    options_.shell->setBootFailure(message);
    // A windowed run stays open with the reason on the screen; main() later takes its exit status
    // from the failure stored above.
    if (options_.shell->isHeadless()) {
        context().runtime.quit(1);
    }
}

void scene_splash::complete() {
    if (failed_) {
        return;
    }
    // An incomplete record must stop here, before onServicesReady, whose screens rely on the
    // services. Two missing names are joined as "a, b" in the reason.
    if (const std::vector<std::string> missing = context().services.missing(); !missing.empty()) {
        std::string names;
        for (const std::string& name : missing) {
            names += (names.empty() ? "" : ", ") + name;
        }
        fail("The boot left out " + names + ".");
        return;
    }
    if (options_.onServicesReady) {
        options_.onServicesReady();
    }
    // The menu comes next: its pictures are decoded during the rest of the wait, not during its
    // fade.
    menuAhead_ = std::make_unique<platform::PicturesAhead>(
        screens::scene_mainMenu::picturesAhead(context()));
    const double loadTime = context().runtime.clock().nowMs() - startMs_;
    loadTimeMs_ = loadTime;
    tarnwickLib::printInfo(
        "Time taken to load: " + std::to_string(static_cast<long long>(loadTime)) + "ms", kFile,
        "onComplete()");
    const double minimum = context().globals.isSimulator ? kSimulatorMinimumTimeMs : kMinimumTimeMs;
    auto open = [this] {
        context().scenes.gotoScene(kNextScene, {platform::SceneEffect::Fade, kFadeMs, nullptr});
    };
    // Only the rest of the minimum is waited for: a load of 1400 ms leaves 600 of the 2000, while
    // one of 2300 opens the menu at once.
    if (minimum - loadTime > 0) {
        context().runtime.timers().after(scope(), minimum - loadTime, open);
    } else {
        open();
    }
}

void scene_splash::destroy(const platform::SceneEvent&) {
    if (loader_) {
        loader_->destroy();
    }
    // The pictures are held until the scene is destroyed, so they last beyond the call that opens
    // the menu. The loader and the status text are tested because a scene may end before either
    // was made.
    menuAhead_.reset();
    if (status_) {
        status_->remove();
        status_.reset();
    }
}

}  // namespace app
