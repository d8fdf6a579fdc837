#pragma once

#include <string>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

// The backend of tests and CI: draws nothing and needs no display. It counts frames and draw
// calls, and when recording keeps a description of every call of the last frame.
class HeadlessRenderer final : public Renderer {
public:
    enum class Kind { FILL, TRIANGLES, TEXT };
    struct Call {
        Kind kind;
        Rect bounds;  // world-space bounds of what was drawn
        Color4B color;
        std::string name;  // texture name, or the text of a text block
        bool placeholder = false;
        bool grey = false;
        BlendFunc blend;
        int vertices = 0;
        std::vector<TexVertex> triangles;  // node-space vertices (triangle calls)
    };

    void setRecording(bool on) { recording_ = on; }
    // Calls of the frame being drawn, or of the last finished one between frames.
    const std::vector<Call>& calls() const { return calls_; }
    int frames() const { return frames_; }
    int drawCalls() const { return drawCalls_; }
    int clipDepth() const { return clipDepth_; }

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
    bool recording_ = false;
    std::vector<Call> calls_;
    int frames_ = 0;
    int drawCalls_ = 0;
    int clipDepth_ = 0;
};

}  // namespace engine
