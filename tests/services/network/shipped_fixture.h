// The shipped configuration, built from the build's configuration file, for the services' tests.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "res/globals.h"

inline const res::Globals& shipped() {
    static const res::Globals globals = [] {
        const char* dir = std::getenv("BTW_RESOURCE_DIR");
        return res::makeGlobals({.buildConfigFile = std::filesystem::path(dir ? dir : ".") /
                                                    "assets/config/buildConfig.json"});
    }();
    return globals;
}

// The game-network record of a store as the configuration has it (null for a store without one).
inline nlohmann::json networkDataOf(const std::string& store) {
    const auto found = shipped().gameNetworks.find(store);
    return found == shipped().gameNetworks.end() ? nlohmann::json(nullptr) : found->second;
}
