/*
 * Asks the player for an opinion of the app and leads to a rating or to feedback, depending on the
 * answer. Three panels lie side by side in one strip, with the question in the middle, and an
 * answer slides the strip so that the matching panel comes into the clipped window. All buttons
 * report their id to onRelease, which records the answer with the upsell controller and then
 * slides or closes. Closing sets closing_, after which further releases are ignored.
 */
#include "screens/scene_rateAppUpsellOverlay.h"

#include "platform/image.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "screens/feedbackMail.h"

namespace screens {

namespace {

screenBaseOptions overlayBase(const screenContext& context) {
    return {.context = &context, .offersBackKey = true};
}

const std::vector<double> kGreen = {138, 199, 60};
const std::vector<double> kRed = {191, 56, 67};

// Layout around a panel's centre.
constexpr double kTitleAbove = 240;
// The two distances differ in what they reach: the rating text is placed by its top edge, at -198,
// and the feedback text by its centre, at -184.
constexpr double kRatingBodyBelowTitle = 42;
constexpr double kFeedbackBodyBelowTitle = 56;
// Centred 18 below the panel's centre, the button reaches from -62 to 98. Its caption is centred
// at 130, which leaves it clear of the footer band at 216.
constexpr double kRoundButtonSize = 160;
constexpr double kRoundIconSize = 90;
constexpr double kRoundButtonBelow = 18;
constexpr double kCaptionBelowButton = 32;
// The card drawn in the panel picture (rateAppUpsellPopoverPanel.png, 720 x 600 around the
// panel's centre): 640 wide, from 284 above the centre to 276 below it, with a footer band of
// its last 60 units. The text buttons sit in that band, right-aligned inside the card.
constexpr double kCardHalfWidth = 320;
constexpr double kCardFooterTop = 216;
constexpr double kCardBottom = 276;
constexpr double kTextButtonInset = 40;  // clear of the card's rounded corners (radius 36)
// The text buttons fill the footer band exactly: 60 high and centred at 246, so from 216 to 276.
constexpr double kTextButtonHeight = kCardBottom - kCardFooterTop;
constexpr double kTextButtonBelow = (kCardFooterTop + kCardBottom) / 2;

}  // namespace

scene_rateAppUpsellOverlay::scene_rateAppUpsellOverlay(const screenContext& context)
    : screenBase(overlayBase(context)) {}

scene_rateAppUpsellOverlay::~scene_rateAppUpsellOverlay() = default;

// How far the strip has moved from its place at the centre: 0 for the question, kPanelSpacing for
// the rating, -kPanelSpacing for feedback, and something between during a slide. Before create
// there is no strip and the answer is 0.
double scene_rateAppUpsellOverlay::stripOffset() const {
    return strip_ ? strip_->x() - context().globals.actualContentCenterX : 0;
}

void scene_rateAppUpsellOverlay::create(const platform::SceneEvent& event) {
    const screenContext& c = context();
    const res::Globals& g = c.globals;
    // The parameter is first read as plain JSON to test its type, because reading a string or an
    // object as a bool would throw. Missing parameters, a missing key or a value of another type
    // all start on the question.
    const bool startOnLikeScreen =
        event.params.is_object() &&
        event.params.value("startOnLikeScreen", nlohmann::json(false)).is_boolean() &&
        event.params.value("startOnLikeScreen", false);

    // The modal layer takes every touch, so nothing reaches the screen below.
    auto modal = addBackgroundImage(kit::skinImage(c, "popoverModalBackground.png"));
    modal->alpha = 0.6f;
    modal->touchHandler = [](const platform::TouchEvent&) { return true; };

    // The panels beside the one on show stay out of sight, also on the bars of a wide window.
    auto clip = std::make_shared<platform::Container>(static_cast<float>(kit::contentWidth(c)),
                                                      static_cast<float>(kit::contentHeight(c)));
    clip->name = "rateAppUpsell.clip";
    // With its corner at the origin, the clip's inner coordinates are the screen's own, so the
    // strip can be placed by the content centre.
    clip->setAnchor(0, 0);
    clip->setPosition(0, 0);
    view().insert(clip);
    // Everything on the panels is a child of the strip and is placed relative to its origin, which
    // starts at the content centre. Moving the strip is therefore enough to change panels.
    strip_ = std::make_shared<platform::Group>();
    strip_->name = "rateAppUpsell.strip";
    strip_->setPosition(static_cast<float>(g.actualContentCenterX),
                        static_cast<float>(g.actualContentCenterY));
    clip->insert(strip_);
    // The strip's background: one card per panel, side by side (a single picture three design
    // widths wide would pass the largest image size at @2x).
    auto background = std::make_shared<platform::Group>();
    background->name = "rateAppUpsell.background";
    // Inserted before the texts and buttons, so the cards lie behind them.
    strip_->insert(background);
    for (int i = -1; i <= 1; ++i) {
        auto card = std::make_shared<platform::Image>(platform::Image::Options{
            kit::skinImage(c, "rateAppUpsellPopoverPanel.png"), kPanelSpacing, 600, {}});
        card->setX(static_cast<float>(i * kPanelSpacing));
        card->touchHandler = [](const platform::TouchEvent&) { return true; };
        background->insert(card);
    }

    const std::vector<double> accent = kit::accentColor(c);
    const double wrap = kit::contentWidth(c) - 50;
    const double titleY = -kTitleAbove;
    const double buttonY = kRoundButtonBelow;

    // The question, in the middle.
    addText("question.title", "DO YOU LIKE THIS APP?", 42, accent, 0, titleY);
    // The buttons are 160 wide and centred 160 to either side, which leaves a gap of 160 between
    // them.
    addRoundButton("yes", "letterTile_green.png", "icon_thumbsUp.png", "YES", kGreen, -160,
                   buttonY);
    addRoundButton("no", "letterTile_red.png", "icon_thumbsDown.png", "NO", kRed, 160, buttonY);

    // The rating invitation, on the left.
    const double rating = -kPanelSpacing;
    // This panel lies at negative x, so the strip has to move by a positive kPanelSpacing to show
    // it. The feedback panel is the mirror image.
    addText("rating.title", "EXCELLENT!", 48, kGreen, rating, titleY);
    addText("rating.body",
            "Please support us by taking a few seconds to give us a 5 star rating! Thank you!", 26,
            accent, rating, titleY + kRatingBodyBelowTitle, true, wrap);
    addRoundButton("rate", "letterTile_green.png", "icon_rateStar.png", "RATE", kGreen, rating,
                   buttonY);
    addTextButton("later", "LATER", 140, rating, kTextButtonBelow);

    // The feedback invitation, on the right.
    const double feedback = kPanelSpacing;
    addText("feedback.title", "SEND FEEDBACK", 48, accent, feedback, titleY);
    addText("feedback.body", "Please let us know what we can do better!", 28, accent, feedback,
            titleY + kFeedbackBodyBelowTitle, false, wrap);
    addRoundButton("email", "letterTile_blue.png", "icon_email.png", "EMAIL", accent, feedback,
                   buttonY);
    addTextButton("noThanks", "NO THANKS", 220, feedback, kTextButtonBelow);

    // Places the strip where a YES would have taken it, but at once and without recording an
    // answer with the controller.
    if (startOnLikeScreen) {
        strip_->setX(strip_->x() + static_cast<float>(kPanelSpacing));
    }
}

void scene_rateAppUpsellOverlay::addText(const std::string& name, const std::string& text,
                                         double size, std::vector<double> color, double x, double y,
                                         bool topAligned, std::optional<double> wrapWidth) {
    const screenContext& c = context();
    ui::twk_bitmapText::Options t;
    t.text = text;
    t.fontId = kit::mediumFontId(c);
    t.fontSize = size;
    t.fontColor = std::move(color);
    t.x = x;
    t.y = y;
    // A wrapped text placed by its top grows downwards only. Centred, each added line would also
    // push it up towards the title.
    t.originY = topAligned ? ui::twk_bitmapText::OriginY::top : ui::twk_bitmapText::OriginY::center;
    t.wrapWidth = wrapWidth;
    auto label = std::make_shared<ui::twk_bitmapText>(t);
    label->name = "rateAppUpsell." + name;
    strip_->insert(label);
    texts_.push_back(std::move(label));
}

// The caption is a text of its own in the strip and not part of the button, so its colour and
// position don't follow the button's pressed look.
void scene_rateAppUpsellOverlay::addRoundButton(const std::string& id, const std::string& tile,
                                                const std::string& icon, const std::string& caption,
                                                std::vector<double> captionColor, double x,
                                                double y) {
    const screenContext& c = context();
    ui::twk_widget_actionButton::Options o;
    o.parentView = strip_;
    o.id = id;
    o.x = x;
    o.y = y;
    o.width = kRoundButtonSize;
    o.height = kRoundButtonSize;
    o.defaultAppearance.backgroundImage.file = kit::skinImage(c, tile);
    o.defaultAppearance.iconImage = {
        .file = kit::skinImage(c, icon), .width = kRoundIconSize, .height = kRoundIconSize};
    o.overAppearance.backgroundImage = {.file = kit::skinImage(c, tile),
                                        .color = std::vector<double>{150, 150, 150, 60}};
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) {
        if (e.target != nullptr) {
            onRelease(e.target->id);
        }
    };
    buttons_.push_back(std::make_unique<ui::twk_widget_actionButton>(std::move(o)));
    addText(id + ".caption", caption, 36, std::move(captionColor), x,
            y + kRoundButtonSize / 2 + kCaptionBelowButton);
}

void scene_rateAppUpsellOverlay::addTextButton(const std::string& id, const std::string& label,
                                               double width, double x, double y) {
    const screenContext& c = context();
    ui::twk_widget_button::Options o;
    o.parentView = strip_;
    o.id = id;
    // The right edge inside the card's right edge.
    o.x = x + kCardHalfWidth - kTextButtonInset - width / 2;
    o.y = y;
    o.width = width;
    o.height = kTextButtonHeight;
    o.label = label;
    o.fontId = kit::mediumFontId(c);
    o.fontSize = 28;
    o.defaultAppearance = {.imageFile = kit::sharedImage(c, "transparent.png"),
                           .labelColor = kit::accentColor(c)};
    o.overAppearance.labelColor = std::vector<double>{128, 128, 128};
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.onRelease = [this](const ui::twk_widget_button::Event& e) {
        if (e.target != nullptr) {
            onRelease(e.target->id);
        }
    };
    textButtons_.push_back(std::make_unique<ui::twk_widget_button>(std::move(o)));
}

// Takes the id as its own copy, so it stays valid whatever closing does to the button it came
// from.
void scene_rateAppUpsellOverlay::onRelease(std::string id) {
    if (closing_) {
        return;
    }
    const screenContext& c = context();
    kit::playMenuTransition(c);
    auto& controller = *c.services.rateAppUpsellController;
    // YES and NO keep the overlay open: the answer is recorded first, then the strip moves to the
    // panel that follows from it.
    if (id == "yes") {
        controller.setDoesLikeApp(true);
        slideStrip(kPanelSpacing);
    } else if (id == "no") {
        controller.setDoesNotLikeApp(true);
        slideStrip(-kPanelSpacing);
    } else if (id == "rate") {
        // Counted as rated only once the rating page (or the notice with its link) was shown.
        if (c.services.twk_appRater->open()) {
            controller.setHasRatedApp(true);
        }
        // The overlay closes even when the rating page couldn't be opened; the player then simply
        // isn't counted as having rated.
        close();
    } else if (id == "email") {
        kit::sendFeedbackMail(c);
        close();
    } else if (id == "later" || id == "noThanks") {
        // Neither button records anything here. An answer given earlier on the question panel
        // stays recorded.
        close();
    }
}

void scene_rateAppUpsellOverlay::slideStrip(double by) {
    platform::TransitionOptions slide;
    // A distance and not a target, because delta is set: a positive value moves the strip to the
    // right and brings in the panel on the left.
    slide.x = static_cast<float>(by);
    slide.delta = true;
    slide.timeMs = kSlideMs;
    context().runtime.transitions().to(scope(), strip_, slide);
}

void scene_rateAppUpsellOverlay::close() {
    // Set before the hide is requested, so a release that arrives while the overlay is going away
    // is dropped and can't open the rating page or a mail.
    closing_ = true;
    context().scenes.hideOverlay({.name = name()});
}

}  // namespace screens
