#pragma once

// Reading back a frame that a desktop test saved: how much ink a design-space rectangle holds.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace desktoptest {

struct Shot {
    SDL_Surface* png = nullptr;  // RGBA32

    Shot() = default;
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    ~Shot() {
        if (png) SDL_FreeSurface(png);
    }

    // Reads a saved frame as RGBA32; false when it cannot be read.
    bool load(const std::string& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return false;
        if (png) SDL_FreeSurface(png);
        png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return png != nullptr;
    }

    uint32_t rgb(int x, int y) const {
        auto* p = static_cast<uint8_t*>(png->pixels) + y * png->pitch + x * 4;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

    // Pixels of a design-space rectangle that differ from the given background colour.
    int inked(const engine::Rect& r, uint32_t background) const {
        int n = 0;
        forEachPixel(r, [&](uint32_t c) { n += c != background; });
        return n;
    }

    // Share of the pixels of a design-space rectangle that differ from its most common colour:
    // the ink of a text over whatever lies behind it.
    double ink(const engine::Rect& r) const {
        std::map<uint32_t, int> count;
        int total = 0;
        forEachPixel(r, [&](uint32_t c) { ++count[c], ++total; });
        int top = 0;
        for (auto& [c, n] : count) top = std::max(top, n);
        return total ? double(total - top) / total : 0;
    }

    // Pixels of a design-space rectangle whose colour passes the test.
    template <typename Pred>
    int count(const engine::Rect& r, Pred pred) const {
        int n = 0;
        forEachPixel(r, [&](uint32_t c) { n += pred(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)) ? 1 : 0; });
        return n;
    }

    // Mean brightness (0 to 255, the channels' average) of a design-space rectangle.
    double brightness(const engine::Rect& r) const {
        double sum = 0;
        int total = 0;
        forEachPixel(r, [&](uint32_t c) {
            sum += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3.0;
            ++total;
        });
        return total ? sum / total : 0;
    }

private:
    // Design space has its origin at the bottom left, the picture at the top left.
    template <typename Fn>
    void forEachPixel(const engine::Rect& r, Fn fn) const {
        int x0 = std::max(0, int(r.minX())), x1 = std::min(png->w, int(r.maxX()));
        int y0 = std::max(0, png->h - int(r.maxY())), y1 = std::min(png->h, png->h - int(r.minY()));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) fn(rgb(x, y));
    }
};

// A node's rectangle in world (design) space.
inline engine::Rect worldRect(const engine::Node& w) {
    engine::Vec2 a = w.convertToWorldSpace({0, 0});
    engine::Vec2 b = w.convertToWorldSpace({w.getContentSize().width, w.getContentSize().height});
    return engine::Rect(a, engine::Size(b.x - a.x, b.y - a.y));
}

}  // namespace desktoptest
