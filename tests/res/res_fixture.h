// The committed example build configuration, as the build copies it into its assets folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "res/buildConfig.h"

inline std::filesystem::path exampleBuildConfigFile() {
    const char* root = std::getenv("BTW_RESOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / res::kBuildConfigRelativePath;
}

inline nlohmann::json exampleBuildConfigDocument() {
    std::ifstream in(exampleBuildConfigFile());
    if (!in) {
        throw std::runtime_error("example build configuration not found");
    }
    return nlohmann::json::parse(in);
}
