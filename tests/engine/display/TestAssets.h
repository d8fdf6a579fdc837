/*
 * Gives a test its own folder of files and makes the engine resolve asset names inside it. The
 * object's lifetime is the setup: construction empties the folder and installs the resolver,
 * destruction uninstalls it and deletes the folder, so nothing may be resolved from it afterwards.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/display/AssetPaths.h"

namespace testassets {

// A scratch resource folder installed as the asset resolver's root for the life of the object.
class ScratchRes {
public:
    explicit ScratchRes(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() / ("display_test_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        auto root = dir_;
        // The lambda holds its own copy of the path, not the object. A missing file or a folder
        // resolves to an empty string, and the error_code overload keeps the check from throwing.
        engine::setAssetResolver([root](std::string_view name) -> std::string {
            auto p = root / std::string(name);
            std::error_code ec;
            return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
        });
    }
    ~ScratchRes() {
        engine::setAssetResolver(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path path(const std::string& name) const {
        auto p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        return p;
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // A w x h image whose pixel (x, y) is (x, y, 100, 255); PNG or JPG by extension.
    void image(const std::string& name, int w, int h) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                // Coordinates wrap at 256, so x = 299 is stored as 43 (0x2B). Exact values survive
                // only in a PNG; JPG is lossy.
                p[0] = uint8_t(x); p[1] = uint8_t(y); p[2] = 100; p[3] = 255;
            }
        auto file = path(name).string();
        if (name.ends_with(".jpg")) IMG_SaveJPG(s, file.c_str(), 95);
        else IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace testassets
