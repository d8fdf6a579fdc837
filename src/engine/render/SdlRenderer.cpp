/*
 * Draws the engine's fills, triangles, text and clips through an SDL renderer, caching textures by
 * resource id. Each draw turns its corners into output pixels in the shared vertices_ buffer and
 * hands them to submit, which tries plain rectangle copies before falling back to SDL geometry.
 * Pictures are uploaded whole or, for large sheets, one part at a time, with grey variants made on
 * demand. Copies record the frame they were last drawn in, and beginFrame regularly drops idle
 * ones that can be made again. Clips form a stack that is emptied at the start of every frame.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/display/PngWrite.h"
#include "engine/render/SdlText.h"
#include "platform/Log.h"

namespace engine {

namespace {
// Maps a source and destination factor pair to the nearest SDL mode. The order counts: a
// destination of ONE becomes ADD whatever the source factor is, and pairs that match no test end
// up as ordinary alpha blending.
SDL_BlendMode sdlBlend(const BlendFunc& b) {
    using namespace blend;
    if (b.dst == ONE) return SDL_BLENDMODE_ADD;
    if ((b.src == DST_COLOR && (b.dst == ZERO || b.dst == ONE_MINUS_SRC_ALPHA)) ||
        (b.src == ZERO && b.dst == SRC_COLOR))
        return b.dst == ONE_MINUS_SRC_ALPHA ? SDL_BLENDMODE_MUL : SDL_BLENDMODE_MOD;
    if (b.src == ONE && b.dst == ZERO) return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

SDL_Color vertexColor(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// Whether every pixel of an RGBA32 surface is fully opaque.
bool isOpaque(const SDL_Surface* s) {
    // Another pixel layout counts as not opaque, because the loop below reads every fourth byte as
    // alpha. The answer then only costs the fast copy in submit, not a wrong picture.
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// In place, RGBA32: luminance in every colour channel.
void desaturate(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            uint8_t* p = row + x * 4;
            // The weights add up to 256, so the shift by 8 keeps white at 255, while pure red
            // gives 255 * 77 >> 8 = 76. The alpha byte p[3] is left as it was.
            auto l = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
            p[0] = p[1] = p[2] = l;
        }
    }
}
}  // namespace

// The renderer is borrowed: the destructor frees the textures made with it but not the renderer
// itself, so it has to outlive this object. OffscreenTarget resets its backend first for that
// reason. Until setView is called, the view takes its pixel size from the renderer's output.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        view_.pixelWidth = w;
        view_.pixelHeight = h;
    }
    SDL_RendererInfo info;
    // Selects the software-only paths in textureFrom and submitRects; if the query fails, the
    // general paths are used.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    // The labels' text blocks report their own release back here: drop them while the maps live.
    placeholderLabels_.clear();
    for (auto& [id, e] : textures_) destroy(e);
    for (auto& [id, e] : texts_) destroy(e);
    for (SolidFill& s : solids_) SDL_DestroyTexture(s.texture);
    textures_.clear();
    texts_.clear();
}

// Nothing is invalidated here when the scale changes: textImage compares the scale each text was
// rendered at and renders it again on its next draw.
void SdlRenderer::setView(const RenderView& view) { view_ = view; }

// Clears the pointers and the byte count through the references, so a second call on the same copy
// does nothing and textureBytes_ is not reduced twice.
void SdlRenderer::release(SDL_Texture*& normal, SDL_Texture*& grey, size_t& bytes) {
    if (normal) SDL_DestroyTexture(normal);
    if (grey) SDL_DestroyTexture(grey);
    normal = grey = nullptr;
    textureBytes_ -= bytes;
    bytes = 0;
}

void SdlRenderer::destroy(Copy& c) { release(c.normal, c.grey, c.bytes); }

// The cached index goes together with the copies, since after a change of parts it could point at
// a different region or past the end of the list.
void SdlRenderer::dropParts(TexEntry& e) {
    for (auto& [index, part] : e.parts) destroy(part);
    e.parts.clear();
    e.lastPart = -1;
}

// Parts keep their own byte counts apart from the whole picture's, so both have to be released for
// the total to come out right.
void SdlRenderer::destroy(TexEntry& e) {
    dropParts(e);
    destroy(static_cast<Copy&>(e));
}

void SdlRenderer::destroy(TextEntry& e) { release(e.texture, e.grey, e.bytes); }

void SdlRenderer::dropIdle() {
    // Age is counted in frames since the last draw, so time in which no frames are drawn does not
    // age anything.
    auto idle = [&](uint64_t drawn) { return frame_ - drawn > kIdleFrames; };
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Pixels made in memory are not to be had again; a failed upload stays reported.
        TexEntry& e = it->second;
        if (e.reloadable && !e.failed && idle(e.drawn)) {
            destroy(e);
            it = textures_.erase(it);
            continue;
        }
        // The sheet itself stays when any of its parts was drawn lately, because uploadPart stamps
        // both; this pass then drops just the parts that have gone idle. Failed parts stay, so
        // they are not tried and logged again.
        if (e.reloadable) {
            for (auto p = e.parts.begin(); p != e.parts.end();) {
                if (!p->second.failed && idle(p->second.drawn)) {
                    destroy(p->second);
                    p = e.parts.erase(p);
                } else {
                    ++p;
                }
            }
        }
        ++it;
    }
    // Texts need no reloadable check: textImage can render them again from their TextBlock.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (idle(it->second.drawn)) {
            destroy(it->second);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The caller passes only an id, so both maps are searched. Erasing a placeholder label destroys
// its TextBlock, which calls back into this method with its own id; the texture's entry is already
// gone by then, and the text lookup below starts afresh.
void SdlRenderer::resourceReleased(uint64_t id) {
    if (auto it = textures_.find(id); it != textures_.end()) {
        destroy(it->second);
        textures_.erase(it);
        placeholderLabels_.erase(id);
        readers_.erase(id);
    }
    if (auto it = texts_.find(id); it != texts_.end()) {
        destroy(it->second);
        texts_.erase(it);
    }
}

// Design y runs upwards and pixel y downwards, hence the subtraction from the height. With a
// height of 750, origin 0 and scale 1, a point at y = 100 lands on pixel row 650.
Vec2 SdlRenderer::toPixels(Vec2 p) const {
    return {(p.x - view_.origin.x) * view_.scale, view_.pixelHeight - (p.y - view_.origin.y) * view_.scale};
}

void SdlRenderer::beginFrame(Color4B clear) {
    ++frame_;
    // Looked over once a second of frames: a copy lives at most that much past its idle time.
    if (frame_ % 60 == 0) dropIdle();
    // Clips left over from an unbalanced push in the last frame do not reach this one.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame() {
    // The picture is read before presenting, because the back buffer's content is not defined
    // after SDL_RenderPresent. The path is cleared, so one request saves one frame.
    if (!screenshotPath_.empty()) {
        screenshotOk_ = saveScreenshot(screenshotPath_);
        screenshotPath_.clear();
    }
    // Open row readers are kept for the length of a frame only, so that several parts of one sheet
    // can share a pass over the file.
    readers_.clear();
    if (present_) SDL_RenderPresent(renderer_);
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        platform::log("screenshot: no output to read ({})", SDL_GetError());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    std::string error;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    // The SDL error is copied at once, before another SDL call can replace it.
    if (!ok) error = SDL_GetError();
    // Read-back alpha is not meaningful for a window; the saved frame is opaque.
    if (ok) ok = writePngRgba(path, static_cast<const uint8_t*>(s->pixels), w, h, s->pitch, true, error);
    if (!ok) platform::log("screenshot: cannot write {} ({})", path, error);
    SDL_FreeSurface(s);
    return ok;
}

// Leaves the surface with the caller, who still has to free it. If the streaming texture cannot be
// made, locked or filled, SDL's own conversion is used instead, so a failure on the fast path
// costs speed rather than the picture.
SDL_Texture* SdlRenderer::textureFrom(SDL_Surface* s) {
    // The software renderer blends ARGB8888 onto its ARGB8888 target on a faster path than the
    // byte order the pictures are decoded in (about an eighth fewer instructions a pixel).
    // The pixels are converted straight into the texture: a converted copy of a large sheet
    // beside the decoded one and the texture would raise the peak by its size.
    if (!software_ || s->format->format == SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(renderer_, s);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        return SDL_CreateTextureFromSurface(renderer_, s);
    }
    const bool ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                      pixels, pitch) == 0;
    SDL_UnlockTexture(t);
    if (ok) return t;
    SDL_DestroyTexture(t);
    return SDL_CreateTextureFromSurface(renderer_, s);
}

// Returns the whole-picture copy in the variant asked for, making it on first use, or null on
// failure. A failed entry is remembered for both variants, so a missing picture is logged once and
// not decoded again on every frame.
SDL_Texture* SdlRenderer::upload(const Texture& texture, bool grey) {
    TexEntry& e = textures_[texture.id()];
    e.drawn = frame_;
    SDL_Texture*& slot = grey ? e.grey : e.normal;
    if (slot || e.failed) return slot;
    e.reloadable = !texture.source().empty() || texture.isPlaceholder();
    // Settled textures keep no pixels: a copy made later decodes them again.
    SDL_Surface* owned = texture.surface() ? nullptr : texture.loadPixels();
    // Only pixels loaded here are freed at the end; a surface that still belongs to the texture is
    // not. SDL_FreeSurface accepts null, so the later calls need no test.
    SDL_Surface* src = owned ? owned : texture.surface();
    if (!src) {
        e.failed = true;
        platform::log("renderer: no pixels for {} ({})", texture.name(), texture.source().empty() ? "made in memory" : texture.source());
        return nullptr;
    }
    if (!grey) {
        slot = textureFrom(src);
        e.opaque = isOpaque(src);
    } else {
        // The grey version goes into a new surface because src may be the texture's own pixels,
        // which must stay in colour. Failing to allocate it does not mark the entry as failed, so
        // the next grey draw tries again.
        SDL_Surface* g = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!g) {
            SDL_FreeSurface(owned);
            return nullptr;
        }
        for (int y = 0; y < src->h; ++y) {
            auto* in = static_cast<const uint8_t*>(src->pixels) + y * src->pitch;
            auto* out = static_cast<uint8_t*>(g->pixels) + y * g->pitch;
            for (int x = 0; x < src->w; ++x) {
                const uint8_t* p = in + x * 4;
                auto l = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
                out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = l;
                out[x * 4 + 3] = p[3];
            }
        }
        slot = textureFrom(g);
        SDL_FreeSurface(g);
    }
    if (!slot) {
        e.failed = true;
        platform::log("renderer: cannot upload {} {}x{} ({})", texture.name(), src->w, src->h, SDL_GetError());
    } else {
        // Counted at four bytes a pixel, so a 1024x512 picture adds 2,097,152 bytes. The entry's
        // count grows by the same amount, which lets release subtract exactly what was added for
        // both variants.
        const size_t bytes = size_t(src->w) * size_t(src->h) * 4;
        e.bytes += bytes;
        textureBytes_ += bytes;
    }
    SDL_FreeSurface(owned);
    return slot;
}

// Finds the part of a sheet that contains all of a draw's texture coordinates and returns its
// index, or -1 when the whole picture should be used. That is the case for sheets without parts,
// placeholders, pictures smaller than kPartCopyBytes and draws that reach across several parts.
int SdlRenderer::partFor(TexEntry& e, const Texture& texture, const TexVertex* v, int count) {
    const std::vector<Rect>& parts = texture.parts();
    if (e.partsSeen != parts.data()) {
        // The sheet's frames were given again: the copies made may be of other regions.
        dropParts(e);
        e.partsSeen = parts.data();
    }
    if (parts.empty() || texture.isPlaceholder() ||
        size_t(texture.pixelsWide()) * size_t(texture.pixelsHigh()) * 4 < kPartCopyBytes)
        return -1;
    const float tw = float(texture.pixelsWide()), th = float(texture.pixelsHigh());
    float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
    for (int i = 0; i < count; ++i) {
        // Coordinates are scaled to texels to compare them with the part rectangles: u = 0.25 on a
        // sheet 2048 wide is texel 512.
        u0 = std::min(u0, v[i].uv.x * tw);
        u1 = std::max(u1, v[i].uv.x * tw);
        v0 = std::min(v0, v[i].uv.y * th);
        v1 = std::max(v1, v[i].uv.y * th);
    }
    // A hundredth of a texel absorbs rounding in the division and multiplication by the sheet's
    // size, which could otherwise push an edge just outside its own part.
    constexpr float kSlack = 1e-2f;
    auto holds = [&](const Rect& r) {
        return u0 >= r.minX() - kSlack && u1 <= r.maxX() + kSlack && v0 >= r.minY() - kSlack && v1 <= r.maxY() + kSlack;
    };
    // The last match is tried first, so drawing the same part repeatedly skips the scan. Where
    // parts overlap, it may therefore win over one earlier in the list.
    if (e.lastPart >= 0 && size_t(e.lastPart) < parts.size() && holds(parts[size_t(e.lastPart)])) return e.lastPart;
    for (size_t i = 0; i < parts.size(); ++i)
        if (holds(parts[i])) return e.lastPart = int(i);
    return -1;
}

// Returns a new RGBA32 surface holding just the region, owned by the caller, or null. The row
// reader avoids decoding a large sheet into memory as a whole; it is the first choice when the
// texture has a source and holds no pixels.
SDL_Surface* SdlRenderer::regionPixels(const Texture& texture, int x, int y, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    auto* dst = static_cast<uint8_t*>(out->pixels);
    if (!texture.surface() && !texture.source().empty()) {
        std::unique_ptr<PngRowReader>& reader = readers_[texture.id()];
        // A reader only moves forward, so it is opened again when it has already passed the first
        // row wanted. Regions requested from top to bottom go through the file once.
        if (!reader || !reader->ok() || reader->nextRow() > y) reader = std::make_unique<PngRowReader>(texture.source());
        // The size has to match the texture's, since the region is given in the texture's pixels.
        // On a mismatch or a failed read the reader is dropped, and the whole-picture path below
        // writes every row of the output again.
        if (reader->ok() && reader->width() == texture.pixelsWide() && reader->height() == texture.pixelsHigh() &&
            reader->read(x, y, w, h, dst, out->pitch))
            return out;
        readers_.erase(texture.id());
    }
    // Kept pixels, a JPG or interlaced file, a placeholder: the whole picture, cut.
    SDL_Surface* whole = texture.loadPixels();
    if (!whole) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(dst + size_t(row) * size_t(out->pitch),
                    static_cast<const uint8_t*>(whole->pixels) + size_t(y + row) * size_t(whole->pitch) + size_t(x) * 4,
                    size_t(w) * 4);
    SDL_FreeSurface(whole);
    return out;
}

// Always returns the part's entry, but the variant asked for may still be null after a failure, so
// callers have to check it. Stamping the sheet together with the part keeps dropIdle from removing
// the sheet's entry while a part is in use.
SdlRenderer::Copy* SdlRenderer::uploadPart(TexEntry& e, const Texture& texture, int index, bool grey) {
    Copy& c = e.parts[index];
    c.drawn = e.drawn = frame_;
    e.reloadable = !texture.source().empty() || texture.isPlaceholder();
    // Whole texels: a frame's region in its sheet.
    const Rect& r = texture.parts()[size_t(index)];
    // Edges are rounded outwards and cut to the picture, so a region from 10.5 to 20.2 becomes x =
    // 10 with a width of 11.
    const int x = std::max(0, int(std::floor(r.minX()))), y = std::max(0, int(std::floor(r.minY())));
    const int w = std::min(texture.pixelsWide(), int(std::ceil(r.maxX()))) - x;
    const int h = std::min(texture.pixelsHigh(), int(std::ceil(r.maxY()))) - y;
    if (c.x != x || c.y != y || c.w != w || c.h != h) {
        // Made for another region under this index (frames given again).
        destroy(c);
        c.failed = false;
        c.x = x, c.y = y, c.w = w, c.h = h;
    }
    SDL_Texture*& slot = grey ? c.grey : c.normal;
    // A failure lasts until the region under this index changes or the copy is dropped, which
    // keeps the log to one line per part.
    if (slot || c.failed) return &c;
    SDL_Surface* s = w > 0 && h > 0 ? regionPixels(texture, x, y, w, h) : nullptr;
    if (!s) {
        c.failed = true;
        platform::log("renderer: no pixels for {} at {},{} {}x{} ({})", texture.name(), x, y, w, h,
                      texture.source().empty() ? "made in memory" : texture.source());
        return &c;
    }
    if (grey) desaturate(s);
    else c.opaque = isOpaque(s);
    slot = textureFrom(s);
    if (!slot) {
        c.failed = true;
        platform::log("renderer: cannot upload {} at {},{} {}x{} ({})", texture.name(), x, y, w, h, SDL_GetError());
    } else {
        const size_t bytes = size_t(w) * size_t(h) * 4;
        c.bytes += bytes;
        textureBytes_ += bytes;
    }
    SDL_FreeSurface(s);
    return &c;
}

// Draws what the caller left in vertices_. The first vertex's alpha decides for all of them, which
// holds because each caller here gives its vertices a single colour.
void SdlRenderer::submit(SDL_Texture* texture, const DrawStyle& style, bool opaque) {
    if (vertices_.empty()) return;
    SDL_BlendMode mode = sdlBlend(style.blend);
    // Blending an opaque picture or fill at full opacity gives the source itself; a plain copy
    // is many times faster on the software renderer.
    if (mode == SDL_BLENDMODE_BLEND && opaque && vertices_[0].color.a == 255) mode = SDL_BLENDMODE_NONE;
    if (texture) SDL_SetTextureBlendMode(texture, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    if (submitRects(texture, mode)) return;
    if (texture) {
        // In this path the colour travels in the vertices, so any tint left on the texture by an
        // earlier rectangle copy is set back to neutral.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr, 0);
}

// Returns a texture of one solid colour at least w by h in size, or null when the fill is too
// large or the table is full. The table keeps ownership, so callers must not destroy the texture.
SDL_Texture* SdlRenderer::solidBlock(SDL_Color color, bool blended, int w, int h) {
    constexpr size_t kMaxColours = 32;
    if (w > kSolidSide || h > kSolidSide) return nullptr;
    // Alpha is left out of the key, because copySolid applies it as texture opacity and one block
    // serves every opacity. Blended and plain blocks differ in pixel format, so bit 24 keeps them
    // apart: blended pure red has the key 0x10000FF.
    const uint32_t key = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(blended) << 24;
    auto it = std::find_if(solids_.begin(), solids_.end(), [&](const SolidFill& s) { return s.colour == key; });
    if (it != solids_.end() && it->w >= w && it->h >= h) return it->texture;
    // A full table turns away new colours only; a colour already in it may still grow.
    if (it == solids_.end() && solids_.size() >= kMaxColours) return nullptr;
    // New, or grown to the larger of both sizes (a power of two, so it grows only a few times).
    int nw = 16, nh = 16;
    while (nw < std::max(w, it != solids_.end() ? it->w : 0)) nw *= 2;
    while (nh < std::max(h, it != solids_.end() ? it->h : 0)) nh *= 2;
    // Copied, a block in the target's format is a plain copy of rows; blended at one opacity, a
    // block without an alpha channel takes SDL's fast surface-alpha blit (one with an alpha
    // channel would be blended a pixel at a time).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, nw, nh, 32, blended ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
    // Sides start at 16 and double, so a request for 100x20 gives a 128x32 block.
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, 255));
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    if (it == solids_.end()) {
        solids_.push_back({key, nw, nh, t});
    } else {
        // The old texture is destroyed only after its replacement exists, so a failed growth
        // leaves the entry usable.
        SDL_DestroyTexture(it->texture);
        *it = {key, nw, nh, t};
    }
    return t;
}

bool SdlRenderer::copySolid(SDL_Color color, SDL_BlendMode mode, const SDL_FRect& dst) {
    // The software renderer places both at whole pixels the same way; a large fill is copied in
    // blocks of at most kSolidSide a side.
    const int w = int(dst.w), h = int(dst.h);
    // The size is capped to one tile here, which keeps solidBlock from refusing large fills. If it
    // still returns null, nothing has been drawn and submitRects uses SDL's own fill.
    SDL_Texture* solid = solidBlock(color, mode != SDL_BLENDMODE_NONE, std::min(w, kSolidSide), std::min(h, kSolidSide));
    if (!solid) return false;
    SDL_SetTextureBlendMode(solid, mode);
    SDL_SetTextureAlphaMod(solid, color.a);
    for (int y = 0; y < h; y += kSolidSide)
        for (int x = 0; x < w; x += kSolidSide) {
            // The last tile in a row or column is cut to what remains, so the tiles meet without
            // overlapping; an overlap would show as a darker or denser band in a translucent fill.
            const SDL_Rect part{0, 0, std::min(kSolidSide, w - x), std::min(kSolidSide, h - y)};
            const SDL_FRect at{dst.x + float(x), dst.y + float(y), float(part.w), float(part.h)};
            SDL_RenderCopyF(renderer_, solid, &part, &at);
        }
    return true;
}

// Draws vertices_ as plain rectangles if every group of six forms an upright quad. All groups are
// checked before the first is drawn, so a false return has put nothing on the target and submit
// can safely send the whole list as geometry.
bool SdlRenderer::submitRects(SDL_Texture* texture, SDL_BlendMode mode) {
    const size_t n = vertices_.size();
    if (n % 6 != 0) return false;
    int tw = 0, th = 0;
    if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const SDL_Color col = vertices_[0].color;
    rects_.clear();
    for (size_t i = 0; i < n; i += 6) {
        // Two triangles a b c / c b d with a-b along x and a-c along y, their texture
        // coordinates along the same axes, in whole texels, all in one colour.
        const SDL_Vertex* v = &vertices_[i];
        const SDL_Vertex &a = v[0], &b = v[1], &c = v[2], &d = v[5];
        auto same = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            return p.position.x == q.position.x && p.position.y == q.position.y && p.tex_coord.x == q.tex_coord.x &&
                   p.tex_coord.y == q.tex_coord.y;
        };
        // This is the corner order 0, 1, 2, 2, 1, 3 that fillRect and drawText produce; changing
        // it there would send their quads down the geometry path.
        if (!same(v[3], c) || !same(v[4], b)) return false;
        if (a.position.y != b.position.y || c.position.y != d.position.y || a.position.x != c.position.x ||
            b.position.x != d.position.x)
            return false;
        for (int k = 0; k < 6; ++k) {
            const SDL_Color& vc = v[k].color;
            if (vc.r != col.r || vc.g != col.g || vc.b != col.b || vc.a != col.a) return false;
        }
        QuadRect q{};
        q.dx = std::min(a.position.x, b.position.x);
        q.dy = std::min(a.position.y, c.position.y);
        q.dw = std::abs(b.position.x - a.position.x);
        q.dh = std::abs(c.position.y - a.position.y);
        if (texture) {
            if (a.tex_coord.y != b.tex_coord.y || c.tex_coord.y != d.tex_coord.y || a.tex_coord.x != c.tex_coord.x ||
                b.tex_coord.x != d.tex_coord.x)
                return false;
            const float u0 = a.tex_coord.x * float(tw), u1 = b.tex_coord.x * float(tw);
            const float v0 = a.tex_coord.y * float(th), v1 = c.tex_coord.y * float(th);
            // A rectangle copy takes whole source texels, so an edge must lie within a thousandth
            // of one. On a texture 256 wide, u = 0.25 gives 64 and passes, while 64.5 is refused
            // and drawn as geometry.
            auto texel = [](float t, int& out) {
                out = int(std::lround(t));
                return std::abs(t - float(out)) < 1e-3f;
            };
            int x0, x1, y0, y1;
            if (!texel(std::min(u0, u1), x0) || !texel(std::max(u0, u1), x1) || !texel(std::min(v0, v1), y0) ||
                !texel(std::max(v0, v1), y1))
                return false;
            q.sx = x0, q.sy = y0, q.sw = x1 - x0, q.sh = y1 - y0;
            int flip = SDL_FLIP_NONE;
            // The copy is mirrored only when texture and position run in opposite directions. In
            // drawText both v and pixel y fall from the first corner to the third, so the two
            // agree and no flip is set.
            if ((u0 > u1) != (a.position.x > b.position.x)) flip |= SDL_FLIP_HORIZONTAL;
            if ((v0 > v1) != (a.position.y > c.position.y)) flip |= SDL_FLIP_VERTICAL;
            q.flip = flip;
        }
        rects_.push_back(q);
    }
    if (texture) {
        SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(texture, col.a);
    } else {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    }
    // A fill on the software renderer is copied from a block of its colour: SDL fills each row
    // of an opaque one with streaming stores, which costs far more per row than a plain copy,
    // and blends a translucent one a pixel at a time, about six times slower than blending the
    // block at the fill's opacity.
    const bool copyFill = !texture && software_ &&
                          ((col.a == 255 && mode == SDL_BLENDMODE_NONE) || mode == SDL_BLENDMODE_BLEND);
    for (const QuadRect& q : rects_) {
        const SDL_FRect dst{q.dx, q.dy, q.dw, q.dh};
        const SDL_Rect src{q.sx, q.sy, q.sw, q.sh};
        // A quad squeezed to nothing is skipped but does not make the batch fail.
        if (dst.w <= 0 || dst.h <= 0) continue;
        if (copyFill && dst.w >= 1 && dst.h >= 1 && copySolid(col, mode, dst)) continue;
        if (!texture) SDL_RenderFillRectF(renderer_, &dst);
        else if (src.w <= 0 || src.h <= 0) continue;
        else if (q.flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, texture, &src, &dst);
        else SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr, SDL_RendererFlip(q.flip));
    }
    return true;
}

// Goes through the same six-vertex path as pictures, so an upright fill becomes a rectangle and a
// rotated one is drawn as geometry.
void SdlRenderer::fillRect(const AffineTransform& world, const Rect& rect, Color4B color) {
    const Vec2 c[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                       {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    vertices_.clear();
    SDL_Color col = vertexColor(color);
    for (int i : kOrder) {
        Vec2 p = toPixels(world.apply(c[i]));
        vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, col, SDL_FPoint{0, 0}});
    }
    DrawStyle st;
    st.color = color;
    submit(nullptr, st, true);
}

void SdlRenderer::drawTriangles(const AffineTransform& world, const Texture* texture, const TexVertex* v,
                                int count, const DrawStyle& style) {
    if (count < 3) return;
    SDL_Texture* tex = nullptr;
    bool opaque = true;
    // Texture coordinates into the copy drawn: the whole picture's, or those of one of its parts.
    float us = 1, vs = 1, uo = 0, vo = 0;
    if (texture) {
        TexEntry& e = textures_[texture->id()];
        // If the whole picture is already uploaded in this variant it is used directly, since a
        // part copy would only take more memory.
        const int part = (style.grey ? e.grey : e.normal) ? -1 : partFor(e, *texture, v, count);
        if (part >= 0) {
            const Copy* c = uploadPart(e, *texture, part, style.grey);
            tex = style.grey ? c->grey : c->normal;
            if (!tex) return;
            opaque = c->opaque;
            // Moves whole-sheet coordinates into the part. For a part at x = 512, 256 wide, on a
            // sheet 2048 wide, us is 8 and uo is 0.25, so u = 0.3125 becomes 0.0625 * 8 = 0.5, the
            // middle of the part.
            us = float(texture->pixelsWide()) / float(c->w);
            vs = float(texture->pixelsHigh()) / float(c->h);
            uo = float(c->x) / float(texture->pixelsWide());
            vo = float(c->y) / float(texture->pixelsHigh());
        } else {
            tex = upload(*texture, style.grey);
            opaque = e.opaque;
        }
        if (!tex) return;
    }
    vertices_.clear();
    SDL_Color col = vertexColor(style.color);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < count; ++i) {
        Vec2 p = toPixels(world.apply(v[i].pos));
        x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
        vertices_.push_back(
            SDL_Vertex{SDL_FPoint{p.x, p.y}, col, SDL_FPoint{(v[i].uv.x - uo) * us, (v[i].uv.y - vo) * vs}});
    }
    // Kept in output pixels for labelPlaceholder, which has to run after this and before the next
    // draw changes them.
    bounds_[0] = x0; bounds_[1] = y0; bounds_[2] = x1; bounds_[3] = y1;
    submit(tex, style, opaque);
    if (texture && texture->isPlaceholder()) labelPlaceholder(*texture);
}

// The label's TextBlock is made once per texture and then reused, so its rendered image stays
// cached in texts_ like any other text. It is drawn upright even over a rotated placeholder.
void SdlRenderer::labelPlaceholder(const Texture& texture) {
    if (texture.placeholderLabel().empty()) return;
    auto& block = placeholderLabels_[texture.id()];
    if (!block) {
        block = std::make_unique<TextBlock>();
        TextStyle st;
        st.fontSize = 12;
        st.outline = 1;
        block->set(texture.placeholderLabel(), st);
    }
    TextEntry* e = textImage(*block);
    if (!e || !e->texture) return;
    // Centred over the placeholder, shrunk to its width.
    float boxW = bounds_[2] - bounds_[0];
    float w = e->width * view_.scale, h = e->height * view_.scale;
    // Height shrinks by the same ratio to keep the letters' shape: 200x20 over a box 100 wide
    // becomes 100x10.
    if (w > boxW && boxW > 0) {
        h *= boxW / w;
        w = boxW;
    }
    SDL_FRect dst{(bounds_[0] + bounds_[2] - w) / 2, (bounds_[1] + bounds_[3] - h) / 2, w, h};
    SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(e->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(e->texture, 255);
    SDL_RenderCopyF(renderer_, e->texture, nullptr, &dst);
}

// Returns the cached image entry for a text, rendering the variant asked for if needed. A pointer
// comes back even when rendering fails, so callers have to check the texture inside it.
SdlRenderer::TextEntry* SdlRenderer::textImage(const TextBlock& text, bool grey) {
    TextEntry& e = texts_[text.id()];
    e.drawn = frame_;
    // The normal and grey images share one version and scale, so a change to either value discards
    // both before one is rendered again.
    bool current = e.version == text.version() && e.scale == view_.scale && (e.texture || e.grey);
    if (current && (grey ? e.grey : e.texture)) return &e;
    if (!current) {
        destroy(e);
        e.version = text.version();
        e.scale = view_.scale;
    }
    TextImageMargins m;
    // Rendering at the view's scale gives the image one pixel per output pixel, so unrotated text
    // at world scale 1 needs no stretching.
    SDL_Surface* s = renderTextBlock(text, view_.scale, m);
    if (!s) return &e;
    if (grey) desaturate(s);
    SDL_Texture*& slot = grey ? e.grey : e.texture;
    slot = textureFrom(s);
    if (slot) {
        const size_t bytes = size_t(s->w) * size_t(s->h) * 4;
        e.bytes += bytes;
        textureBytes_ += bytes;
    }
    SDL_FreeSurface(s);
    e.left = m.left;
    e.top = m.top;
    e.width = m.width;
    e.height = m.height;
    return &e;
}

void SdlRenderer::drawText(const AffineTransform& world, const TextBlock& text, Vec2 origin,
                           const DrawStyle& style) {
    if (text.lines().empty()) return;
    TextEntry* e = textImage(text, style.grey);
    SDL_Texture* image = e ? (style.grey ? e->grey : e->texture) : nullptr;
    if (!image) return;
    float left = origin.x - e->left;
    // The image may reach beyond the text box by its margins. With origin.y = 100, a box 30 high,
    // a top margin of 2 and an image 36 high, it spans from y = 96 up to 132.
    float top = origin.y + text.boxSize().height + e->top;
    Rect dst{left, top - e->height, e->width, e->height};
    const Vec2 c[4] = {{dst.minX(), dst.minY()}, {dst.maxX(), dst.minY()}, {dst.minX(), dst.maxY()},
                       {dst.maxX(), dst.maxY()}};
    // The lower corners take v = 1 because image rows run downwards while design y runs upwards.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    vertices_.clear();
    SDL_Color col = vertexColor(style.color);
    for (int i : kOrder) {
        Vec2 p = toPixels(world.apply(c[i]));
        vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, col, SDL_FPoint{uv[i].x, uv[i].y}});
    }
    submit(image, style);
}

// SDL clips only to upright rectangles, so a rotated clip becomes the box around its four corners,
// which can let more through than the rotated shape.
void SdlRenderer::pushClip(const AffineTransform& world, const Rect& rect) {
    const Vec2 c[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                       {rect.minX(), rect.maxY()}, {rect.maxX(), rect.maxY()}};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 q : c) {
        Vec2 p = toPixels(world.apply(q));
        x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
    }
    // Edges are rounded outwards so partly covered pixels stay visible: 10.3 to 20.1 becomes x =
    // 10 with a width of 11.
    ClipRect r{int(std::floor(x0)), int(std::floor(y0)), 0, 0};
    r.w = std::max(0, int(std::ceil(x1)) - r.x);
    r.h = std::max(0, int(std::ceil(y1)) - r.y);
    // The top of the stack is already cut to everything below it, so one intersection is enough.
    // Spans 0 to 100 and 80 to 150 leave x = 80 with a width of 20; spans that do not meet give a
    // width of 0.
    if (!clips_.empty()) {
        const ClipRect& o = clips_.back();
        int nx0 = std::max(r.x, o.x), ny0 = std::max(r.y, o.y);
        int nx1 = std::min(r.x + r.w, o.x + o.w), ny1 = std::min(r.y + r.h, o.y + o.h);
        r = {nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
    }
    clips_.push_back(r);
    applyClip();
}

// Popping returns to the enclosing clip without recomputing it; on an empty stack it just leaves
// clipping off.
void SdlRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const ClipRect& c = clips_.back();
    // SDL treats an empty clip rectangle as "no clip"; clip to one pixel outside instead.
    SDL_Rect r = c.w > 0 && c.h > 0 ? SDL_Rect{c.x, c.y, c.w, c.h} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace engine
