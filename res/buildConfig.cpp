#include "res/buildConfig.h"

#include <fstream>
#include <sstream>

namespace res {

namespace {

// Walks the document with the dotted path of every step, so that an error can name the key.
class Reader {
  public:
    explicit Reader(std::string_view fileName) : fileName_(fileName) {}

    // Never returns, so code after a failed check, such as the dereference in field(), needs no
    // else branch.
    [[noreturn]] void fail(const std::string& what) const {
        throw BuildConfigError("Build configuration \"" + fileName_ + "\": " + what);
    }

    // The reference points into the caller's document, which must outlive it.
    const nlohmann::json& object(const nlohmann::json& parent, const std::string& parentPath,
                                 std::string_view key) const {
        const nlohmann::json& value = field(parent, parentPath, key);
        if (!value.is_object()) {
            fail("key \"" + join(parentPath, key) + "\" must be an object");
        }
        return value;
    }

    std::string text(const nlohmann::json& parent, const std::string& parentPath,
                     std::string_view key) const {
        const nlohmann::json& value = field(parent, parentPath, key);
        if (!value.is_string()) {
            fail("key \"" + join(parentPath, key) + "\" must be a text");
        }
        return value.get<std::string>();
    }

    // A map of texts under `key` holding at least the listed keys (more are kept).
    template <class Keys>
    std::map<std::string, std::string> texts(const nlohmann::json& parent,
                                             const std::string& parentPath, std::string_view key,
                                             const Keys& required) const {
        const nlohmann::json& record = object(parent, parentPath, key);
        const std::string path = join(parentPath, key);
        std::map<std::string, std::string> out;
        // Required keys go first, in list order, so with two missing the error names the one
        // listed earlier.
        for (const auto& name : required) {
            out[std::string(name)] = text(record, path, name);
        }
        // Extra keys must be texts too: a single number among them fails the whole load.
        for (const auto& [name, value] : record.items()) {
            if (!out.contains(name)) {
                out[name] = text(record, path, name);
            }
        }
        return out;
    }

    // An empty parent path means the top level: "" and "urls" give "urls", then "urls" and
    // "appLandingPage" give "urls.appLandingPage".
    static std::string join(const std::string& parentPath, std::string_view key) {
        return parentPath.empty() ? std::string(key) : parentPath + "." + std::string(key);
    }

  private:
    const nlohmann::json& field(const nlohmann::json& parent, const std::string& parentPath,
                                std::string_view key) const {
        // Uses find() because operator[] on a const JSON object has undefined behaviour for a
        // missing key.
        const auto it = parent.find(key);
        if (it == parent.end()) {
            fail("missing key \"" + join(parentPath, key) + "\"");
        }
        return *it;
    }

    std::string fileName_;
};

// A leaderboard id is a text, or a map from a flavour key to a text.
void checkLeaderboardId(const Reader& reader, const nlohmann::json& value,
                        const std::string& path) {
    if (value.is_string()) {
        return;
    }
    // An empty map holds no id at all, so it falls through to the error below, as a number or null
    // does.
    if (value.is_object() && !value.empty()) {
        for (const auto& [flavour, id] : value.items()) {
            if (!id.is_string()) {
                reader.fail("key \"" + path + "." + flavour + "\" must be a text");
            }
        }
        return;
    }
    reader.fail("key \"" + path + "\" must be a text or a map of flavour texts");
}

}  // namespace

BuildConfig parseBuildConfig(const nlohmann::json& document, std::string_view fileName) {
    const Reader reader(fileName);
    if (!document.is_object()) {
        reader.fail("the document must be a JSON object");
    }
    BuildConfig config;
    config.supportEmail = reader.text(document, "", "supportEmail");

    const nlohmann::json& networks = reader.object(document, "", "gameNetworks");
    for (const std::string_view store : kGameNetworkStores) {
        const std::string storePath = "gameNetworks." + std::string(store);
        const nlohmann::json& entry = reader.object(networks, "gameNetworks", store);
        const nlohmann::json& leaderboards = reader.object(entry, storePath, "leaderboardIds");
        for (const std::string_view key : kLeaderboardKeys) {
            const std::string path = storePath + ".leaderboardIds." + std::string(key);
            // Looked up here and not through text(), because the value may also be a map of
            // flavours.
            const auto it = leaderboards.find(key);
            if (it == leaderboards.end()) {
                reader.fail("missing key \"" + path + "\"");
            }
            checkLeaderboardId(reader, *it, path);
        }
        // Called for its checks alone; the returned map is dropped and the raw JSON is stored
        // below.
        reader.texts(entry, storePath, "achievementIds", kAchievementKeys);
        // Kept as JSON since leaderboard ids have two possible shapes. The at() finds its key
        // because texts() has just required it.
        config.gameNetworks[std::string(store)] = {
            {"leaderboardIds", leaderboards},
            {"achievementIds", entry.at("achievementIds")},
        };
    }

    const nlohmann::json& urls = reader.object(document, "", "urls");
    config.appLandingPage = reader.text(urls, "urls", "appLandingPage");
    config.crossPromotionHost = reader.text(urls, "urls", "crossPromotionHost");
    // Removes every trailing slash, so "host//" becomes "host"; makeGlobals appends a path that
    // begins with one. The empty test must come first, as back() on an empty string is undefined
    // and a value of "/" ends up empty.
    while (!config.crossPromotionHost.empty() && config.crossPromotionHost.back() == '/') {
        config.crossPromotionHost.pop_back();
    }

    // makeGlobals reads these six keys with at(), so a key dropped from this list could make it
    // throw std::out_of_range instead of a named error.
    config.moreFromPublisherLinkIds =
        reader.texts(document, "", "moreFromPublisherLinkIds",
                     std::array<std::string_view, 6>{"iOS", "google", "amazon", "nook", "samsung",
                                                     "windowsPhone"});
    config.moreFromPublisherStoreHosts =
        reader.texts(document, "", "moreFromPublisherStoreHosts",
                     std::array<std::string_view, 3>{"iOS", "nook", "windowsPhone"});

    const nlohmann::json& adUnits = reader.object(document, "", "adUnitIds");
    for (const std::string_view store : kGameNetworkStores) {
        const std::string path = "adUnitIds." + std::string(store);
        const nlohmann::json& pair = reader.object(adUnits, "adUnitIds", store);
        config.adUnitIds[std::string(store)] = {
            .banner = reader.text(pair, path, "banner"),
            .interstitial = reader.text(pair, path, "interstitial"),
        };
    }

    config.crossPromotionUpsellTargetUrls =
        reader.texts(document, "", "crossPromotionUpsellTargetUrls",
                     std::array<std::string_view, 4>{"google", "iOS", "amazon", "windowsPhone"});
    return config;
}

BuildConfig loadBuildConfig(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Only a regular file: a device (/dev/zero) or a pipe would be read without end.
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    std::ifstream in;
    if (!error && status.type() == std::filesystem::file_type::regular) {
        in.open(file, std::ios::binary);
    }
    if (!in.is_open()) {
        throw BuildConfigError(
            "Build configuration \"" + name +
            "\": the file is missing or cannot be read (a regular file is needed)");
    }
    std::stringstream content;
    char buffer[4096];
    std::size_t total = 0;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        total += static_cast<std::size_t>(in.gcount());
        if (total > kMaxBuildConfigBytes) {
            throw BuildConfigError("Build configuration \"" + name + "\": larger than " +
                                   std::to_string(kMaxBuildConfigBytes) + " bytes");
        }
        content.write(buffer, in.gcount());
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(content.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw BuildConfigError("Build configuration \"" + name + "\": not valid JSON (" + e.what() +
                               ")");
    }
    return parseBuildConfig(document, name);
}

}  // namespace res
