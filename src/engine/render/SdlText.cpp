#include "engine/render/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {

namespace {
constexpr int kMaxImageSide = 4096;

// Composites src over dst (both straight alpha) and frees src. SDL's own blit treats a
// transparent target as black, which would darken every anti-aliased edge.
void blit(SDL_Surface* src, SDL_Surface* dst, float x, float y) {
    if (!src) return;
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_RGBA32 ? src
                                                                    : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (s) {
        int ox = int(std::lround(x)), oy = int(std::lround(y));
        for (int sy = 0; sy < s->h; ++sy) {
            int dy = oy + sy;
            if (dy < 0 || dy >= dst->h) continue;
            const auto* in = static_cast<const uint8_t*>(s->pixels) + sy * s->pitch;
            auto* out = static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch;
            for (int sx = 0; sx < s->w; ++sx) {
                int dx = ox + sx;
                if (dx < 0 || dx >= dst->w) continue;
                const uint8_t* p = in + sx * 4;
                uint8_t* q = out + dx * 4;
                unsigned sa = p[3];
                if (sa == 0) continue;
                unsigned da = q[3] * (255 - sa) / 255;
                unsigned oa = sa + da;
                for (int c = 0; c < 3; ++c) q[c] = uint8_t((p[c] * sa + q[c] * da) / oa);
                q[3] = uint8_t(oa);
            }
        }
        if (s != src) SDL_FreeSurface(s);
    }
    SDL_FreeSurface(src);
}

// Box blur of the alpha channel (horizontal then vertical), radius in pixels.
void blurAlpha(SDL_Surface* s, int radius) {
    if (radius <= 0 || !s) return;
    const int w = s->w, h = s->h, n = 2 * radius + 1;
    std::vector<uint8_t> a(size_t(w) * h), t(size_t(w) * h);
    auto px = [&](int x, int y) { return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = px(x, y)[3];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                int xx = x + k;
                if (xx >= 0 && xx < w) sum += a[size_t(y) * w + xx];
            }
            t[size_t(y) * w + x] = uint8_t(sum / n);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                int yy = y + k;
                if (yy >= 0 && yy < h) sum += t[size_t(yy) * w + x];
            }
            px(x, y)[3] = uint8_t(sum / n);
        }
    // Colour where the blur spread alpha into empty pixels: the shadow has one colour.
    uint8_t r = 0, g = 0, b = 0;
    for (int i = 0; i < w * h; ++i)
        if (a[size_t(i)]) {
            const uint8_t* p = px(i % w, i / w);
            r = p[0], g = p[1], b = p[2];
            break;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px(x, y);
            p[0] = r, p[1] = g, p[2] = b;
        }
}

SDL_Color sdlColor(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }
}  // namespace

SDL_Surface* renderTextBlock(const TextBlock& block, float scale, TextImageMargins& m) {
    if (block.lines().empty() || scale <= 0) return nullptr;
    const TextStyle& st = block.style();
    int pixelSize = std::max(1, int(std::lround(st.fontSize * scale)));
    auto font = Font::get(st.fontFile, pixelSize);
    if (!font->face()) return nullptr;
    const int outline = std::max(0, int(std::lround(st.outline * scale)));

    Size box = block.boxSize();
    float sx = st.shadow ? st.shadowOffset.x : 0, sy = st.shadow ? st.shadowOffset.y : 0;
    // A little room on every side for glyphs that overhang their advance.
    const float kPad = 2 + (st.shadow ? std::max(0.0f, st.shadowBlur) : 0);
    m.left = (sx < 0 ? -sx : 0) + kPad;
    m.top = (sy > 0 ? sy : 0) + kPad;
    m.width = box.width + std::fabs(sx) + 2 * kPad;
    m.height = box.height + std::fabs(sy) + 2 * kPad;
    int w = std::clamp(int(std::ceil(m.width * scale)), 1, kMaxImageSide);
    int h = std::clamp(int(std::ceil(m.height * scale)), 1, kMaxImageSide);
    m.width = w / scale;
    m.height = h / scale;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);

    std::string line;
    SDL_Color main{st.color.r, st.color.g, st.color.b, 255};
    if (st.shadow) {
        // Every line's shadow first, so no shadow falls over a neighbouring line's glyphs.
        SDL_Surface* shade = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (shade) {
            SDL_FillRect(shade, nullptr, 0);
            const float o = float(outline);
            for (size_t i = 0; i < block.lines().size(); ++i) {
                line.assign(block.lineText(i));
                if (line.empty()) continue;
                float x = (m.left + block.lineX(i)) * scale, y = (m.top + block.lineTop(i)) * scale;
                blit(TTF_RenderUTF8_Blended(font->face(outline), line.c_str(), sdlColor(st.shadowColor)), shade,
                     x - o + sx * scale, y - o - sy * scale);
            }
            blurAlpha(shade, int(std::lround(st.shadowBlur * scale)));
            blit(shade, out, 0, 0);
        }
    }
    // Every line's outline, then every line's glyphs: the shared face changes its outline (and
    // drops its glyph cache) twice a block rather than twice a line, and no outline falls over a
    // neighbouring line's glyphs.
    auto lines = [&](int width, SDL_Color colour) {
        for (size_t i = 0; i < block.lines().size(); ++i) {
            line.assign(block.lineText(i));
            if (line.empty()) continue;
            const float x = (m.left + block.lineX(i)) * scale - float(width);
            const float y = (m.top + block.lineTop(i)) * scale - float(width);
            blit(TTF_RenderUTF8_Blended(font->face(width), line.c_str(), colour), out, x, y);
        }
    };
    if (outline > 0) lines(outline, sdlColor(st.outlineColor));
    lines(0, main);
    return out;
}

}  // namespace engine
