/*
 * Builds the rules page of one mode and moves the player on from it. create reads its parameters
 * and descriptor first, then lays out the bars, and last stacks the texts in the scroll view by
 * passing a running offset through addBodyText. After that the screen waits for one of two exits:
 * backStep, shared by the bar's button and the back key, or continueStep, which records the rules
 * as seen before it leaves. Both exits rely on the scene names and the descriptor that create
 * stored in members.
 */
#include "screens/scene_rules.h"

#include <stdexcept>

#include "screens/sceneRequests.h"

namespace screens {

namespace {

screenBaseOptions rulesBase(const screenContext& context) {
    return {.context = &context, .offersBackKey = true};
}

// Space below each kind of body text before the next one.
constexpr double kFirstOffset = 15;
constexpr double kAfterObjectiveHeading = 24;
constexpr double kAfterObjective = 44;
constexpr double kAfterRulesHeading = 34;
constexpr double kAfterRule = 50;

}  // namespace

scene_rules::scene_rules(const screenContext& context) : screenBase(rulesBase(context)) {}

scene_rules::~scene_rules() = default;

// Parameters and descriptor are checked before anything is added to the view, so a bad request
// throws std::invalid_argument while the screen is still empty.
void scene_rules::create(const platform::SceneEvent& event) {
    const screenContext& c = context();
    const std::string id = kit::requiredTextParameter(event.params, "ruleDescriptorId");
    modeId_ = id;
    backTargetScene_ = kit::requiredTextParameter(event.params, "backTargetScene");
    continueTargetScene_ = kit::requiredTextParameter(event.params, "continueTargetScene");
    const auto found = c.globals.ruleDescriptors.find(id);
    if (found == c.globals.ruleDescriptors.end()) {
        throw std::invalid_argument("no rule descriptor " + id);
    }
    // Kept as a copy in the member, because continueStep still needs updateValueOnCompletion long
    // after create has returned.
    descriptor_ = found->second;

    const double top = topOffset();
    const double width = kit::contentWidth(c);
    const double height = kit::contentHeight(c);

    addBackgroundImage(kit::skinImage(c, "background_rules.png"));

    navigationBar_ = kit::makeListBar(c, top, descriptor_.titleText, [this] { backStep(); });
    view().insert(navigationBar_->view);

    bottomBar_ = std::make_shared<platform::Rect>(static_cast<float>(width),
                                                  static_cast<float>(kBottomBarHeight));
    bottomBar_->name = "bottomBar";
    bottomBar_->fillColor = ui::twk_colorFrom255({255, 255, 255, 30});
    bottomBar_->setAnchor(0, 0);
    bottomBar_->setPosition(0, static_cast<float>(height - kBottomBarHeight));
    view().insert(bottomBar_);

    ui::twk_widget_actionButton::Options o;
    o.parentView = viewPtr();
    o.id = "continue";
    o.x = width / 2;
    // The button is placed by its centre, the bar by its top-left corner. With a bar 100 high the
    // centre lies 50 above the bottom edge, so the button covers the bar exactly.
    o.y = height - kBottomBarHeight / 2;
    o.width = width;
    o.height = kBottomBarHeight;
    o.label = "CONTINUE";
    o.fontId = kit::mediumFontId(c);
    o.fontSize = 64;
    o.defaultAppearance.backgroundImage.file = kit::sharedImage(c, "transparent.png");
    o.overAppearance.backgroundImage = {.file = kit::sharedImage(c, "white.png"),
                                        .color = std::vector<double>{0, 0, 0, 25}};
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) { continueStep(e); };
    continueButton_ = std::make_unique<ui::twk_widget_actionButton>(std::move(o));

    scrollView_ = kit::makeListScroll(c, top, kBottomBarHeight);
    view().insert(scrollView_);

    // The offset is the top of the next text. A heading 60 high starts at 15, and the objective
    // then starts at 15 + 60 + 24 = 99. With no rule texts the loop adds nothing and the page ends
    // with the "Rules" heading.
    double offset = kFirstOffset;
    offset += addBodyText("objectiveHeading", "Objective", true, offset) + kAfterObjectiveHeading;
    offset += addBodyText("objective", descriptor_.objectiveText, false, offset) + kAfterObjective;
    offset += addBodyText("rulesHeading", "Rules", true, offset) + kAfterRulesHeading;
    for (size_t i = 0; i < descriptor_.ruleTexts.size(); ++i) {
        offset +=
            addBodyText("rule" + std::to_string(i + 1), descriptor_.ruleTexts[i], false, offset) +
            kAfterRule;
    }
}

// The height is only known once the label exists and has wrapped its text, so it is measured here
// and handed back for the caller to advance its offset.
double scene_rules::addBodyText(const std::string& name, const std::string& text, bool heading,
                                double offset) {
    const screenContext& c = context();
    ui::twk_bitmapText::Options o =
        ui::twk_bitmapText::Options::fromRecord(c.globals.defaultBitmapTextOptions);
    o.text = text;
    o.x = heading ? 15 : 30;
    o.y = offset;
    o.fontSize = heading ? 52 : 36;
    // Twice the left inset, which leaves the same margin on the right: 15 on each side of a
    // heading, 30 on each side of a paragraph.
    o.wrapWidth = kit::contentWidth(c) - (heading ? 30 : 60);
    o.textFlow = platform::TextFlow::Left;
    o.originX = ui::twk_bitmapText::OriginX::left;
    o.originY = ui::twk_bitmapText::OriginY::top;
    auto label = std::make_shared<ui::twk_bitmapText>(o);
    label->name = "rules." + name;
    const platform::Bounds bounds = label->contentBounds();
    scrollView_->insert(label);
    body_.push_back(label);
    return bounds.yMax - bounds.yMin;
}

void scene_rules::backStep() {
    kit::playMenuTransition(context());
    kit::gotoScene(context(), backTargetScene_);
}

bool scene_rules::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    return true;
}

// The order matters: the button is disabled first, then the option is set and the vault saved, and
// only then is the next scene requested, so the option is already stored when that scene starts.
void scene_rules::continueStep(const ui::twk_widget_actionButton::Event& event) {
    const screenContext& c = context();
    kit::playMenuTransition(c);
    // An event without a target, or from another button, gets the sound and nothing else. The
    // check also protects the use of the pointer below.
    if (event.target == nullptr || event.target->id != "continue") {
        return;
    }
    event.target->setEnabled(false);
    c.services.appOptionsDataVault->updateValue(
        {.key = descriptor_.updateValueOnCompletion, .value = true});
    c.services.appOptionsDataVault->saveDataToFile();
    if (continueTargetScene_ == "scene_game") {
        // The rules of a mode go on into a game of it.
        startGame(c, modeId_);
    } else {
        kit::gotoScene(c, continueTargetScene_);
    }
}

}  // namespace screens
