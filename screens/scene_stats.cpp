/*
 * Turns the statistics record into titled lists of label and text, then lays them out as a
 * scrolling page. sections does the first half and depends only on its arguments; create does the
 * second, stacking whatever it gets back by measured height, so a new line in sections needs no
 * layout change. Values from the record pass through checks that turn missing or unusable ones
 * into 0, so a fresh or damaged record still shows a complete page.
 */
#include "screens/scene_stats.h"

#include <algorithm>
#include <cmath>

#include "game/dictionaryAtlas.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "platform/image.h"
#include "platform/runtime.h"
#include "screens/listScreenParts.h"
#include "screens/screenKit.h"

namespace screens {

namespace {

// A figure from the record: a finite number not below zero, else 0.
double figure(const nlohmann::json& record, const char* key) {
    // The type is tested before the read because operator[] on a const record requires the key to
    // exist, and get throws on a value that is not a number.
    if (!record.is_object() || !record.contains(key) || !record[key].is_number()) {
        return 0;
    }
    const double value = record[key].get<double>();
    // NaN, infinity and negative numbers all end as 0, so the formatting helpers receive only
    // finite values from zero up.
    return std::isfinite(value) && value > 0 ? value : 0;
}

std::string statNumber(double value) {
    return tarnwickLib::numberToString(value);
}

std::string duration(double seconds, int decimals) {
    return tarnwickLib::secondsToTimeString({.seconds = seconds, .secondsDecimalPlaces = decimals});
}

}  // namespace

scene_stats::scene_stats(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_stats::~scene_stats() = default;

// Returns the lifetime section first and then the four modes in fixed order. create relies on
// that, since it treats index 0 differently from the rest.
std::vector<scene_stats::section> scene_stats::sections(const nlohmann::json& stats,
                                                        size_t dictionaryLength) {
    std::vector<section> out;
    // One branch is an element and the other a temporary, so the expression yields a copy; binding
    // it to a const reference keeps that copy alive to the end of the method.
    const nlohmann::json& words =
        stats.is_object() && stats.contains("allWordsMade") && stats["allWordsMade"].is_object()
            ? stats["allWordsMade"]
            : nlohmann::json::object();
    // Each word made is a key of the object, so its size counts different words however often each
    // was made.
    const double unique = static_cast<double>(words.size());
    const double total = static_cast<double>(dictionaryLength);
    // An empty or missing list shows 0 %, never a division by zero.
    const double share = total > 0 ? tarnwickLib::round(unique / total * 100, 2) : 0;
    out.push_back(
        {"LIFETIME",
         {{"Games Played", statNumber(figure(stats, "totalAllGamesPlayed"))},
          {"Play Time", duration(figure(stats, "totalAllPlayTimeInSeconds"), 0)},
          {"All Time Score", statNumber(figure(stats, "allTimeScore"))},
          {"Words Made", statNumber(figure(stats, "totalNumberWordsMade"))},
          {"Average Solve Time", duration(figure(stats, "averageSolveTimeInSeconds"), 2)},
          {"Speed Bonus' Earned", statNumber(figure(stats, "totalNumberOfTimesSpeedBonusEarned"))},
          {"Unique Words Made", statNumber(unique)},
          {"Dictionary Completion",
           statNumber(share) + " % (" + statNumber(unique) + " of " + statNumber(total) + ")"}}});
    const nlohmann::json modes = stats.is_object() && stats.contains("gameModes")
                                     ? stats["gameModes"]
                                     : nlohmann::json::object();
    for (const char* id : {"classic", "timeTrial", "lightning", "zen"}) {
        const nlohmann::json mode =
            modes.is_object() && modes.contains(id) ? modes[id] : nlohmann::json::object();
        section s{kit::upper(id), {}};
        s.lines.emplace_back("High Score", statNumber(figure(mode, "highScore")));
        // Zen leaves out the stars and both averages, so its section has three lines where the
        // others have six.
        const bool timed = std::string(id) != "zen";
        if (timed) {
            s.lines.emplace_back(
                "Stars Earned",
                statNumber(std::min(3.0, std::floor(figure(mode, "stars")))) + " of 3");
        }
        s.lines.emplace_back("Games Played", statNumber(figure(mode, "totalGamesPlayed")));
        s.lines.emplace_back("Play Time", duration(figure(mode, "totalPlayTimeInSeconds"), 0));
        if (timed) {
            s.lines.emplace_back("Average Score",
                                 statNumber(tarnwickLib::round(figure(mode, "averageScore"))));
            double sum = 0;
            int count = 0;
            if (mode.contains("last5Scores") && mode["last5Scores"].is_array()) {
                for (const auto& score : mode["last5Scores"]) {
                    // Entries that are not finite numbers are skipped entirely, while a negative
                    // score counts as a game worth 0. The list 100, -20, "x", 50 gives a sum of
                    // 150 over a count of 3, so the average is 50.
                    if (score.is_number() && std::isfinite(score.get<double>())) {
                        sum += std::max(0.0, score.get<double>());
                        ++count;
                    }
                }
            }
            // With no usable score the count is 0, and the test avoids dividing by it.
            s.lines.emplace_back("Average Score (Last 5 Games)",
                                 statNumber(count > 0 ? tarnwickLib::round(sum / count) : 0));
        }
        out.push_back(std::move(s));
    }
    return out;
}

void scene_stats::create(const platform::SceneEvent& event) {
    const screenContext& c = context();
    lib::twk_dataVault& stats = *c.services.appStatsDataVault;
    game::dictionaryAtlas& atlas = *c.services.dictionaryAtlas;
    // Unlike a required parameter, a missing or non-text name is accepted here and leads back to
    // the main menu.
    backSceneName_ = event.params.is_object() && event.params.contains("backSceneName") &&
                             event.params["backSceneName"].is_string()
                         ? event.params["backSceneName"].get<std::string>()
                         : std::string("scene_mainMenu");

    const double top = topOffset(0);
    addBackgroundImage(kit::skinImage(c, "background_statistics.png"));
    bar_ = kit::makeListBar(c, top, "Statistics", [this] { back(); });
    view().insert(bar_->view);
    scroll_ = kit::makeListScroll(c, top);
    view().insert(scroll_);

    const double width = c.runtime.contentWidth();
    const float cx = static_cast<float>(width / 2);
    const std::vector<double> white = {255, 255, 255, 255};
    auto header = [&](const std::string& title) {
        auto group = std::make_shared<platform::Group>();
        group->insert(kit::separator(width, 2, white, 0, 0));
        group->insert(
            kit::makeText(c, {.text = title, .y = 46, .fontSize = 64, .name = "header_" + title}));
        group->insert(kit::separator(width, 2, white, 0, 92));
        return group;
    };
    // Draws the value above its label. The prefix carries the section title, which keeps the names
    // of values apart when several modes have the same label. The last line of a section gets no
    // separator.
    auto item = [&](const std::string& label, const std::string& value, bool last,
                    const std::string& prefix) {
        auto group = std::make_shared<platform::Group>();
        group->insert(
            kit::makeText(c, {.text = value, .fontSize = 52, .name = prefix + "value_" + label}));
        group->insert(kit::makeText(c, {.text = label, .y = 46, .fontSize = 24}));
        if (!last) {
            group->insert(kit::separator(360, 1, white, 0, 92));
        }
        return group;
    };
    // Places the group with its top edge at `offset`; returns its height.
    auto place = [](platform::Group& into, const std::shared_ptr<platform::Group>& group, float x,
                    double offset) {
        into.insert(group);
        // The group's own origin is subtracted from its bounds, which leaves the distance from
        // origin to top edge wherever the group's parent stands. If the top edge lies 20 above the
        // origin, top is -20, and for an offset of 100 the group goes to y = 120, which puts the
        // edge at 100.
        const platform::Bounds local = group->contentBounds();
        const float top = local.yMin - group->localToContent(0, 0).y;
        group->setPosition(x, static_cast<float>(offset) - top);
        return static_cast<double>(local.height());
    };

    const auto all =
        sections(stats.data, atlas.getDictionaryLength(game::dictionaryIds::wordListLength7));
    double offset = 1;
    for (size_t s = 0; s < all.size(); ++s) {
        const section& sec = all[s];
        // The lifetime lines stack in the list itself; each mode is one group.
        auto block = std::make_shared<platform::Group>();
        block->name = "section_" + sec.title;
        // Lifetime lines go straight into the scroll content, so they use the page's centre and
        // running offset. A mode's lines are placed around x = 0 from 0 downwards in its block,
        // and the finished block is then moved as a whole.
        platform::Group& into = s == 0 ? scroll_->content() : *block;
        double inner = s == 0 ? offset : 0;
        const float x = s == 0 ? cx : 0;
        const std::string prefix = sec.title + "_";
        inner += place(into, header(sec.title), x, inner) + 45;
        for (size_t i = 0; i < sec.lines.size(); ++i) {
            inner += place(into,
                           item(sec.lines[i].first, sec.lines[i].second, i + 1 == sec.lines.size(),
                                prefix),
                           x, inner) +
                     30;
        }
        if (s == 0) {
            offset = inner;
        } else {
            // The block's height is measured from what it contains, so the 30 added after its last
            // line is not part of it and is added here. The lifetime branch keeps that 30 in
            // inner, so both branches leave the same gap before the next section.
            offset += place(scroll_->content(), block, cx, offset) + 30;
        }
    }
    // An invisible image 20 high hangs from the final offset by its top edge, so the content
    // reaches past the last section. It must be inserted before the content height is updated.
    auto margin = std::make_shared<platform::Image>(
        platform::Image::Options{kit::sharedImage(c, "transparent.png"), 1, 20, {}});
    margin->setAnchor(0.5f, 0);
    margin->setPosition(cx, static_cast<float>(offset));
    scroll_->insert(margin);
    scroll_->updateContentHeight();
}

void scene_stats::back() {
    kit::playSound(context(), "menuTransition");
    kit::gotoScene(context(), backSceneName_);
}

bool scene_stats::onBackKeyPressed(const platform::KeyEvent&) {
    back();
    return true;
}

}  // namespace screens
