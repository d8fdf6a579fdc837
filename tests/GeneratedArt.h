#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/display/AssetPaths.h"

// Tests that draw with the art generated at build time find it first, then the shipped res/.
namespace gentest {

inline void useGeneratedArt() {
    engine::setAssetResolver([](std::string_view name) -> std::string {
        namespace fs = std::filesystem;
        for (const fs::path& base : {fs::path(CLIENT_GEN_RES_DIR), fs::path(CLIENT_SOURCE_DIR) / "res", fs::path()}) {
            std::error_code ec;
            fs::path p = base / std::string(name);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        return {};
    });
}

inline void dropGeneratedArt() { engine::setAssetResolver(nullptr); }

}  // namespace gentest
