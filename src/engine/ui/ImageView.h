#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A picture: from a file or a sprite frame, plain or scale-nine, optionally drawn grey. Until a
// size is set it takes the picture's natural size.
class ImageView : public Widget {
public:
    static std::shared_ptr<ImageView> create();
    static std::shared_ptr<ImageView> create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    std::string getDescription() const override { return "ImageView"; }

    // False when the picture is missing (a placeholder is drawn).
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // A frame when one of that name is loaded, else a file.
    bool loadTextureAny(const std::string& name);
    const Picture& getPicture() const { return picture_; }
    Size getVirtualRendererSize() const { return picture_.naturalSize(); }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return picture_.isScale9(); }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return picture_.capInsets(); }

    void setGrey(bool grey) { grey_ = grey; }
    bool isGrey() const { return grey_; }

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override { return picture_.naturalSize(); }

private:
    Picture picture_;
    bool grey_ = false;
};

}  // namespace engine::ui
