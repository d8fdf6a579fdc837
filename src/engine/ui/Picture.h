#pragma once

#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/display/SpriteFrame.h"

namespace engine::ui {

// Where a picture comes from: a file, or a frame of the loaded sprite sheets (the values the
// game passes around: 0 file, 1 frame).
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// A picture a widget draws: a sprite frame (a file is a frame over its whole texture), drawn
// plain or as scale-nine. A missing picture is a labelled placeholder, never an empty hole.
class Picture {
public:
    // Loads a picture of that source; false (and the placeholder) when it is missing.
    bool load(const std::string& name, TextureResType type);
    // A frame of that name when one is loaded, else a file.
    bool loadAny(const std::string& name);
    void clear();

    bool empty() const { return !frame_; }
    bool isPlaceholder() const { return frame_ && frame_->isPlaceholder(); }
    const std::string& name() const { return name_; }
    TextureResType type() const { return type_; }
    // The untrimmed size of the picture.
    Size naturalSize() const;
    const std::shared_ptr<SpriteFrame>& frame() const { return frame_; }

    // Scale-nine: the centre rectangle (picture pixels, top-left origin) stretches, the borders
    // keep their size. An empty rectangle splits the picture in thirds.
    void setScale9(bool enabled, Rect capInsets = {});
    bool isScale9() const { return scale9_; }
    const Rect& capInsets() const { return insets_; }

    // Draws the picture over dst (node space).
    void draw(Renderer& r, const AffineTransform& world, const Rect& dst, const DrawStyle& style) const;

    bool operator==(const Picture& o) const { return name_ == o.name_ && type_ == o.type_; }

private:
    void drawNine(Renderer& r, const AffineTransform& world, const Rect& dst, const DrawStyle& style) const;

    std::shared_ptr<SpriteFrame> frame_;
    std::string name_;
    TextureResType type_ = TextureResType::LOCAL;
    bool scale9_ = false;
    Rect insets_;
};

// The drawing style of a widget's look: node colour and displayed opacity, grey when asked.
DrawStyle lookStyle(const Node& node, bool grey, float dim = 1.0f);

}  // namespace engine::ui
