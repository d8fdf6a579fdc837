#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A container: an optional background (a solid colour or a picture) and optional clipping of
// its children to its rectangle. Anchored at its lower-left corner; takes no touches by default.
class Layout : public Widget {
public:
    enum class BackgroundColorType { NONE, SOLID };

    Layout();
    static std::shared_ptr<Layout> create();
    std::string getDescription() const override { return "Layout"; }

    void setBackgroundColorType(BackgroundColorType t) { colorType_ = t; }
    BackgroundColorType getBackgroundColorType() const { return colorType_; }
    // Also switches the solid background on.
    void setBackgroundColor(const Color3B& c);
    const Color3B& getBackgroundColor() const { return bgColor_; }
    void setBackgroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackgroundColorOpacity() const { return bgOpacity_; }

    void setBackgroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setBackgroundImageScale9Enabled(bool enabled);
    void setBackgroundImageCapInsets(const Rect& insets);
    void removeBackgroundImage() { bgImage_.clear(); }
    const Picture& getBackgroundImage() const { return bgImage_; }

    void setClippingEnabled(bool enabled) { setClippingEnabledInternal(enabled); }

    // Containers that arrange their children (lists, pages) lay them out on demand.
    void requestArrange() { layoutDirty_ = true; }
    bool needsArrange() const { return layoutDirty_; }
    void arrangeNow();

    void draw(Renderer& r, const AffineTransform& world) override;
    void visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    virtual void arrangeChildren() {}
    void onSizeChanged() override { requestArrange(); }

private:
    BackgroundColorType colorType_ = BackgroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    uint8_t bgOpacity_ = 255;
    Picture bgImage_;
    bool layoutDirty_ = true;
};

}  // namespace engine::ui
