#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "engine/display/AssetPaths.h"
#include "native/anim/AnimationManager.h"
#include "SourceDir.h"
#include "platform/Files.h"

// Tests that draw with the art generated at build time find it first, then the shipped res/.
namespace gentest {

inline void useGeneratedArt() {
    engine::setAssetResolver([](std::string_view name) -> std::string {
        namespace fs = std::filesystem;
        for (const fs::path& base : {fs::path(platform::generatedResPath()), fs::path(testenv::sourceDir()) / "res", fs::path()}) {
            std::error_code ec;
            fs::path p = base / std::string(name);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        return {};
    });
}

inline void dropGeneratedArt() { engine::setAssetResolver(nullptr); }

// Reads the four generated animation groups as the loading scene does; the files that failed.
inline std::vector<std::string> loadGeneratedGroups() {
    std::vector<std::string> failed;
    auto& anims = native::AnimationManager::getInstance();
    anims.dropAll();
    for (auto [group, file] : {std::pair{native::BIZ_GROUP_CLOTH, "biz/cloth.biz"}, {native::BIZ_GROUP_WEAPON, "biz/weapon.biz"},
                               {native::BIZ_GROUP_FABAO, "biz/wing.biz"}, {native::BIZ_GROUP_EFFECT, "biz/effect.biz"}})
        if (!anims.loadGroup(group, file)) failed.push_back(file);
    return failed;
}

}  // namespace gentest
