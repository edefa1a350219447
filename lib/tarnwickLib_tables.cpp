// Records, lists, the shared random source and the binary search.
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>
#include <vector>

#include "lib/tarnwickLib.h"
#include "platform/runtime.h"

namespace lib::tarnwickLib {

namespace {

// A fixed-seed generator of its own, for tools and tests without a runtime.
std::int64_t builtInRandomInt(std::int64_t lo, std::int64_t hi) {
    static std::mt19937_64 generator(20240601u);
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(generator);
}

RandomIntSource& randomSource() {
    static RandomIntSource source = builtInRandomInt;
    return source;
}

// Ordering used by binarySearch: numbers by value, texts by their bytes. Other kinds of key do
// not compare.
std::optional<int> compareKeys(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.is_string() && b.is_string()) {
        const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return std::nullopt;
}

}  // namespace

nlohmann::json& tableMerge(nlohmann::json& target, const nlohmann::json& source, bool overwrite) {
    if (!source.is_object()) {
        return target;
    }
    if (target.is_null()) {
        target = nlohmann::json::object();
    }
    if (!target.is_object()) {
        return target;
    }
    // Nested records are merged from a list of pending pairs rather than by recursion, so the
    // depth of a record from outside never decides how deep the stack grows.
    std::vector<std::pair<nlohmann::json*, const nlohmann::json*>> pending{{&target, &source}};
    while (!pending.empty()) {
        const auto [into, from] = pending.back();
        pending.pop_back();
        for (const auto& [key, value] : from->items()) {
            // A null field stands for a missing one: it neither fills nor replaces anything, and
            // a null in the target is a gap that the source fills.
            if (value.is_null()) {
                continue;
            }
            auto existing = into->find(key);
            if (existing == into->end() || existing->is_null()) {
                (*into)[key] = value;
            } else if (existing->is_object() && value.is_object()) {
                pending.emplace_back(&*existing, &value);
            } else if (overwrite) {
                *existing = value;
            }
        }
    }
    return target;
}

bool tableContains(const nlohmann::json& record, const nlohmann::json& value) {
    if (!record.is_object() && !record.is_array()) {
        return false;
    }
    return std::any_of(record.begin(), record.end(),
                       [&](const nlohmann::json& field) { return field == value; });
}

std::size_t tableLength(const nlohmann::json& record) {
    return record.is_object() || record.is_array() ? record.size() : 0;
}

void setRandomIntSource(RandomIntSource source) {
    randomSource() = source ? std::move(source) : RandomIntSource(builtInRandomInt);
}

RandomIntSourceBinding::RandomIntSourceBinding(platform::Runtime& runtime)
    : previous_(randomSource()) {
    randomSource() = [&runtime](std::int64_t lo, std::int64_t hi) {
        constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
        constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
        if (lo >= kIntMin && hi <= kIntMax) {
            return static_cast<std::int64_t>(
                runtime.random().range(static_cast<int>(lo), static_cast<int>(hi)));
        }
        return builtInRandomInt(lo, hi);
    };
}

RandomIntSourceBinding::~RandomIntSourceBinding() {
    randomSource() = std::move(previous_);
}

std::int64_t randomInt(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) {
        std::swap(lo, hi);
    }
    return randomSource()(lo, hi);
}

void tableShuffle(nlohmann::json& list) {
    if (!list.is_array()) {
        return;
    }
    for (std::size_t i = list.size(); i >= 2; --i) {
        const auto j = static_cast<std::size_t>(randomInt(1, static_cast<std::int64_t>(i)));
        if (j != i) {
            std::swap(list[i - 1], list[j - 1]);
        }
    }
}

nlohmann::json shallowTableCopy(const nlohmann::json& value) {
    return value;
}

nlohmann::json deepTableCopy(const nlohmann::json& value) {
    return value;
}

std::vector<std::pair<std::string, const nlohmann::json*>> pairsByKeys(
    const nlohmann::json& record, const KeyComparator& comparator) {
    std::vector<std::pair<std::string, const nlohmann::json*>> pairs;
    if (!record.is_object()) {
        return pairs;
    }
    for (const auto& [key, value] : record.items()) {
        pairs.emplace_back(key, &value);
    }
    std::sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return comparator ? comparator(a.first, b.first) : a.first < b.first;
    });
    return pairs;
}

std::optional<std::size_t> binarySearch(const nlohmann::json& list, const nlohmann::json& value,
                                        std::string_view fieldPath) {
    if (!list.is_array() || list.empty()) {
        return std::nullopt;
    }
    const auto fieldNames = explode(".", fieldPath);
    if (!fieldNames) {
        return std::nullopt;
    }
    std::int64_t low = 1;
    std::int64_t high = static_cast<std::int64_t>(list.size());
    while (low <= high) {
        const std::int64_t mid = (low + high) / 2;
        const nlohmann::json* key = &list[static_cast<std::size_t>(mid - 1)];
        for (const auto& name : *fieldNames) {
            if (!key->is_object()) {
                return std::nullopt;
            }
            auto field = key->find(name);
            if (field == key->end()) {
                return std::nullopt;
            }
            key = &*field;
        }
        const auto order = compareKeys(value, *key);
        if (!order) {
            return std::nullopt;
        }
        if (*order < 0) {
            high = mid - 1;
        } else if (*order > 0) {
            low = mid + 1;
        } else {
            return static_cast<std::size_t>(mid);
        }
    }
    return std::nullopt;
}

}  // namespace lib::tarnwickLib
