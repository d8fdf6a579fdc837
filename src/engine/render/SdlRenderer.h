#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/display/PngRows.h"
#include "engine/display/TextBlock.h"
#include "engine/display/Texture.h"

#include <SDL_blendmode.h>
#include <SDL_pixels.h>
#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

// How design points map to the target's pixels: `origin` is the design point at the target's
// bottom-left corner and `scale` pixels per point (the fit rule decides both).
struct RenderView {
    int pixelWidth = 1334;
    int pixelHeight = 750;
    float scale = 1;
    Vec2 origin;
};

// The desktop backend on an SDL renderer (window or off-screen surface). A picture file is decoded
// and uploaded when it is first drawn (pixels at hand when they are made), text blocks
// rasterised when they change; a copy not drawn for kIdleFrames frames is dropped (a picture
// file's is decoded again when drawn again, a text's rasterised again). A picture of at least
// kPartCopyBytes with parts (a sheet's frames) is copied by the parts drawn, each read from its
// file alone. Draws reuse buffers, so a steady frame allocates nothing.
class SdlRenderer final : public Renderer, private render::ResourceListener {
public:
    // Does not own the SDL renderer.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    void setView(const RenderView& view);
    const RenderView& view() const { return view_; }
    // endFrame presents the frame (window targets); off-screen targets turn it off.
    void setPresent(bool present) { present_ = present; }
    // Saves the frame being drawn as PNG when it ends (before presenting); the result is in
    // lastScreenshotOk().
    void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
    bool lastScreenshotOk() const { return screenshotOk_; }
    // Bytes of the picture and text copies this backend keeps (4 a pixel).
    size_t textureBytes() const { return textureBytes_; }
    // Frames a copy may go undrawn before it is dropped (30 s at 60 frames a second).
    static constexpr uint64_t kIdleFrames = 1800;
    // Pictures this large (4 bytes a pixel) with parts are copied by the parts drawn.
    static constexpr size_t kPartCopyBytes = 1 << 20;
    // Writes the current target as PNG now; false (and a console line) on failure.
    bool saveScreenshot(const std::string& path);

    void beginFrame(Color4B clear) override;
    void endFrame() override;
    void fillRect(const AffineTransform& world, const Rect& rect, Color4B color) override;
    void drawTriangles(const AffineTransform& world, const Texture* texture, const TexVertex* vertices,
                       int count, const DrawStyle& style) override;
    void drawText(const AffineTransform& world, const TextBlock& text, Vec2 origin,
                  const DrawStyle& style) override;
    void pushClip(const AffineTransform& world, const Rect& rect) override;
    void popClip() override;

private:
    // The copies of a picture, or of one of its parts.
    struct Copy {
        SDL_Texture* normal = nullptr;
        SDL_Texture* grey = nullptr;
        bool failed = false;  // upload refused (reported once, not retried every frame)
        bool opaque = false;  // every pixel at full alpha
        size_t bytes = 0;  // of both copies
        uint64_t drawn = 0;  // frame of the last draw
        int x = 0, y = 0, w = 0, h = 0;  // a part's region of the picture
    };
    struct TexEntry : Copy {
        bool reloadable = false;  // its pixels can be had again (a file, a placeholder)
        std::unordered_map<int, Copy> parts;  // by index of Texture::parts()
        const Rect* partsSeen = nullptr;  // Texture::parts() when those were made
        int lastPart = -1;  // the part found for the last draw
    };
    struct TextEntry {
        uint32_t version = 0;
        float scale = 0;
        SDL_Texture* texture = nullptr;
        SDL_Texture* grey = nullptr;  // made on the first grey draw
        float left = 0, top = 0, width = 0, height = 0;
        size_t bytes = 0;
        uint64_t drawn = 0;
    };
    struct ClipRect {
        int x, y, w, h;
    };

    void resourceReleased(uint64_t id) override;
    // Copies a texture while it still has its pixels (they are freed right after).
    void textureMade(const Texture& texture) override { upload(texture, false); }
    SDL_Texture* upload(const Texture& texture, bool grey);
    // The part of a large picture holding every texel the vertices sample, or -1 (the whole
    // picture is copied then). Drops the part copies of frames given before.
    int partFor(TexEntry& e, const Texture& texture, const TexVertex* v, int count);
    Copy* uploadPart(TexEntry& e, const Texture& texture, int index, bool grey);
    // RGBA32 pixels of a region of the picture (the caller frees them), a PNG file read only down
    // to the region's last row.
    SDL_Surface* regionPixels(const Texture& texture, int x, int y, int w, int h);
    SDL_Texture* textureFrom(SDL_Surface* surface);
    TextEntry* textImage(const TextBlock& text, bool grey = false);
    // Frees a pair of copies and takes their bytes off the count.
    void release(SDL_Texture*& normal, SDL_Texture*& grey, size_t& bytes);
    void destroy(Copy& c);
    void dropParts(TexEntry& e);
    void destroy(TexEntry& e);
    void destroy(TextEntry& e);
    // Drops the copies not drawn for kIdleFrames frames.
    void dropIdle();
    Vec2 toPixels(Vec2 world) const;
    // `opaque`: the texture (or, without one, the fill) has no translucent pixel of its own.
    void submit(SDL_Texture* texture, const DrawStyle& style, bool opaque = false);
    // Draws the vertex buffer as rectangle copies and fills when it is a run of axis-aligned
    // quads (SDL's software renderer blits rectangles far faster than it fills triangles);
    // false, drawing nothing, otherwise.
    bool submitRects(SDL_Texture* texture, SDL_BlendMode mode);
    // A texture of one opaque colour at least w x h, made for copying or for blending (null: too
    // big, too many colours, or failed).
    static constexpr int kSolidSide = 256;
    SDL_Texture* solidBlock(SDL_Color color, bool blended, int w, int h);
    // Copies a fill of the colour (blended at its alpha when mode blends) from its block; false
    // when there is no block for it.
    bool copySolid(SDL_Color color, SDL_BlendMode mode, const SDL_FRect& dst);
    void labelPlaceholder(const Texture& texture);
    void applyClip();

    SDL_Renderer* renderer_;
    RenderView view_;
    bool present_ = true;
    std::string screenshotPath_;
    bool screenshotOk_ = false;
    std::unordered_map<uint64_t, TexEntry> textures_;
    std::unordered_map<uint64_t, TextEntry> texts_;
    std::unordered_map<uint64_t, std::unique_ptr<TextBlock>> placeholderLabels_;
    // Readers of the PNG files whose parts this frame copied, kept to the frame's end: parts
    // further down a file continue where the last one stopped.
    std::unordered_map<uint64_t, std::unique_ptr<PngRowReader>> readers_;
    std::vector<SDL_Vertex> vertices_;
    struct QuadRect {
        int sx, sy, sw, sh;        // texels
        float dx, dy, dw, dh;      // pixels
        int flip;
    };
    std::vector<QuadRect> rects_;
    struct SolidFill {
        uint32_t colour;  // red, green, blue and whether it is the block for blending
        int w, h;
        SDL_Texture* texture;
    };
    std::vector<SolidFill> solids_;
    bool software_ = false;  // SDL's software renderer
    std::vector<ClipRect> clips_;
    float bounds_[4] = {0, 0, 0, 0};  // pixel bounds of the last submitted triangles
    uint64_t frame_ = 0;
    size_t textureBytes_ = 0;
};

}  // namespace engine
