/*
 * Resolves a name to a sprite frame, from a file or the loaded sprite sheets, and draws that frame
 * over a target rectangle. loadAny picks the source and hands over to load, which sets the frame
 * that the size and drawing methods read. draw scales the picture as a whole or, with scale-nine
 * on, leaves the work to drawNine. Without a frame nothing is drawn.
 */
#include "engine/ui/Picture.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine::ui {

bool Picture::load(const std::string& name, TextureResType type) {
    name_ = name;
    type_ = type;
    // An empty name means no picture at all: the frame is dropped instead of becoming a
    // placeholder.
    if (name.empty()) {
        frame_.reset();
        return false;
    }
    if (type == TextureResType::PLIST) {
        frame_ = SpriteFrameCache::instance().frameOrPlaceholder(name);
    } else {
        auto tex = TextureCache::instance().addImage(name);
        frame_ = SpriteFrame::fromTexture(tex);
    }
    return frame_ && !frame_->isPlaceholder();
}

bool Picture::loadAny(const std::string& name) {
    if (!name.empty() && SpriteFrameCache::instance().getSpriteFrameByName(name))
        return load(name, TextureResType::PLIST);
    return load(name, TextureResType::LOCAL);
}

void Picture::clear() {
    frame_.reset();
    name_.clear();
}

Size Picture::naturalSize() const {
    if (!frame_) return {};
    Size s = frame_->originalSize();
    if (s.width <= 0 || s.height <= 0) s = frame_->rect().size;
    return s;
}

void Picture::setScale9(bool enabled, Rect capInsets) {
    scale9_ = enabled;
    insets_ = capInsets;
}

void Picture::draw(Renderer& r, const AffineTransform& world, const Rect& dst, const DrawStyle& style) const {
    if (!frame_ || dst.size.width <= 0 || dst.size.height <= 0) return;
    if (scale9_) {
        drawNine(r, world, dst, style);
        return;
    }
    Size nat = naturalSize();
    if (nat.width <= 0 || nat.height <= 0) return;
    // A trimmed frame keeps its place inside the untrimmed picture.
    Rect in = frame_->drawRect();
    float sx = dst.size.width / nat.width;
    float sy = dst.size.height / nat.height;
    // With a natural size of 100x50 and a target of 200x100 both scales are 2, so a drawRect of
    // (10, 5, 80, 40) lands at offset (20, 10), 160x80 in size.
    Rect out(dst.origin.x + in.origin.x * sx, dst.origin.y + in.origin.y * sy, in.size.width * sx,
             in.size.height * sy);
    r.drawTexture(world, *frame_->texture(), frame_->rect(), out, style);
}

void Picture::drawNine(Renderer& r, const AffineTransform& world, const Rect& dst, const DrawStyle& style) const {
    const Rect src = frame_->rect();
    const float W = src.size.width, H = src.size.height;
    Rect in = insets_;
    // Insets reaching past the frame's width or height also fall back to thirds, as they would
    // give the last column or row a negative size.
    if (in.size.width <= 0 || in.size.height <= 0 || in.maxX() > W || in.maxY() > H)
        in = Rect(W / 3, H / 3, W / 3, H / 3);
    // Source columns and rows (pixels, rows from the top).
    const float sx[4] = {0, in.minX(), in.maxX(), W};
    const float sy[4] = {0, in.minY(), in.maxY(), H};
    float left = sx[1], right = W - sx[2], top = sy[1], bottom = H - sy[2];
    // Borders shrink evenly when the target is smaller than they are.
    float kx = std::min(1.0f, dst.size.width / std::max(1.0f, left + right));
    float ky = std::min(1.0f, dst.size.height / std::max(1.0f, top + bottom));
    left *= kx, right *= kx, top *= ky, bottom *= ky;
    const float dx[4] = {dst.minX(), dst.minX() + left, dst.maxX() - right, dst.maxX()};
    // Target rows from the top edge down (y up in node space).
    const float dy[4] = {dst.maxY(), dst.maxY() - top, dst.minY() + bottom, dst.minY()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect s(src.origin.x + sx[col], src.origin.y + sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            Rect d(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            // Shrunken borders leave no room for the centre, so its cells have no area.
            if (s.size.width <= 0 || s.size.height <= 0 || d.size.width <= 0 || d.size.height <= 0) continue;
            r.drawTexture(world, *frame_->texture(), s, d, style);
        }
    }
}

DrawStyle lookStyle(const Node& node, bool grey, float dim) {
    DrawStyle st;
    const Color3B& c = node.getDisplayedColor();
    // dim darkens the colour but not the opacity: 200 at 0.5 gives 100. It must keep each product
    // within 0 to 255, the range of uint8_t.
    st.color = Color4B(uint8_t(c.r * dim), uint8_t(c.g * dim), uint8_t(c.b * dim), node.getDisplayedOpacity());
    st.grey = grey;
    return st;
}

}  // namespace engine::ui
