/*
 * Stretches one frame over the node's size as a three by three grid. Setters that affect the
 * geometry, flips included, mark it stale and vertices() rebuilds it on demand, while grey, blend
 * and colour are read at each draw and need no rebuild. sizeSet_ records whether a size was given
 * through setContentSize(), which decides if a new frame may resize the node.
 */
#include "engine/display/Scale9Sprite.h"

#include <algorithm>

#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Scale9SpritePtr Scale9Sprite::create() { return std::make_shared<Scale9Sprite>(); }

Scale9SpritePtr Scale9Sprite::create(const std::string& file, Rect capInsets) {
    return createWithSpriteFrame(SpriteFrame::fromTexture(TextureCache::instance().addImage(file)), capInsets);
}

Scale9SpritePtr Scale9Sprite::createWithSpriteFrameName(const std::string& name, Rect capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::instance().frameOrPlaceholder(name), capInsets);
}

Scale9SpritePtr Scale9Sprite::createWithSpriteFrame(const SpriteFramePtr& frame, Rect capInsets) {
    auto s = create();
    s->insets_ = capInsets;
    s->setSpriteFrame(frame);
    return s;
}

void Scale9Sprite::setSpriteFrame(const SpriteFramePtr& frame) {
    frame_ = frame;
    dirty_ = true;
    if (!sizeSet_) {
        // The qualified call skips this class's override, which would mark the size as chosen and
        // stop later frames from setting it.
        Node::setContentSize(getOriginalSize());
    }
}

void Scale9Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::instance().frameOrPlaceholder(frameName));
}

void Scale9Sprite::setCapInsets(Rect insets) {
    insets_ = insets;
    dirty_ = true;
}

void Scale9Sprite::setContentSize(Size s) {
    Node::setContentSize(s);
    sizeSet_ = true;
    dirty_ = true;
}

const std::vector<TexVertex>& Scale9Sprite::vertices() {
    if (dirty_) rebuild();
    return vertices_;
}

void Scale9Sprite::rebuild() {
    dirty_ = false;
    vertices_.clear();
    if (!frame_) return;
    const Rect fr = frame_->rect();
    const float fw = fr.size.width, fh = fr.size.height;
    const float tw = float(frame_->texture()->pixelsWide()), th = float(frame_->texture()->pixelsHigh());
    // An empty frame or texture gives no triangles, which also keeps zero out of the divisions
    // below.
    if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0) return;
    Rect c = insets_;
    // Insets that are empty or reach past the frame's right or bottom edge are replaced whole: a
    // 30 by 30 frame gets {10, 10, 10, 10}, so sx is 0, 10, 20, 30.
    if (c.size.width <= 0 || c.size.height <= 0 || c.maxX() > fw || c.maxY() > fh)
        c = {fw / 3, fh / 3, fw / 3, fh / 3};
    // Source columns and rows (frame pixels, rows from the top).
    const float sx[4] = {0, c.minX(), c.maxX(), fw};
    const float sy[4] = {0, c.minY(), c.maxY(), fh};
    // Destination: the fixed borders, shrunk alike when the size is smaller than both together.
    const Size size = getContentSize();
    float left = sx[1], right = fw - sx[2], top = sy[1], bottom = fh - sy[2];
    // Borders of 10 and 10 in a width of 16 give 0.8, so each is 8 wide and the centre column has
    // no width left.
    float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1;
    float ky = top + bottom > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1;
    const float dx[4] = {0, left * kx, size.width - right * kx, size.width};
    // y up: the top row of the picture is at the top of the node.
    const float dy[4] = {size.height, size.height - top * ky, bottom * ky, 0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // An inset that touches the frame's edge leaves a column or row with no source pixels.
            if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row]) continue;
            // dy falls from top to bottom, so its test runs the other way from dx.
            if (dx[col + 1] <= dx[col] || dy[row] <= dy[row + 1]) continue;
            // A flip mirrors each part's place and its picture.
            float x0 = isFlippedX() ? size.width - dx[col + 1] : dx[col];
            float x1 = isFlippedX() ? size.width - dx[col] : dx[col + 1];
            float yTop = isFlippedY() ? size.height - dy[row + 1] : dy[row];
            float yBot = isFlippedY() ? size.height - dy[row] : dy[row + 1];
            float u0 = (fr.minX() + sx[col]) / tw, u1 = (fr.minX() + sx[col + 1]) / tw;
            float v0 = (fr.minY() + sy[row]) / th, v1 = (fr.minY() + sy[row + 1]) / th;
            if (isFlippedX()) std::swap(u0, u1);
            if (isFlippedY()) std::swap(v0, v1);
            TexVertex bl{{x0, yBot}, {u0, v1}}, br{{x1, yBot}, {u1, v1}};
            TexVertex tl{{x0, yTop}, {u0, v0}}, tr{{x1, yTop}, {u1, v0}};
            // Both triangles share the tl to br diagonal; nine full parts give 54 vertices.
            vertices_.insert(vertices_.end(), {bl, br, tl, tl, br, tr});
        }
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!frame_ || getDisplayedOpacity() == 0) return;
    const auto& v = vertices();
    if (v.empty()) return;
    DrawStyle st;
    st.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    st.grey = grey_;
    st.blend = blend_;
    renderer.drawTriangles(world, frame_->texture().get(), v.data(), int(v.size()), st);
}

NodePtr Scale9Sprite::cloneSelf() const {
    // The copy stretches the same frame with the same insets.
    auto s = createWithSpriteFrame(frame_, insets_);
    s->grey_ = grey_;
    s->blend_ = blend_;
    return s;
}

}  // namespace engine
