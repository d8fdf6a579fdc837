#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A container: an optional background (a solid colour or a picture) and optional clipping of
// its children to its rectangle. Anchored at its lower-left corner; takes no touches by default.
class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    Layout();
    static std::shared_ptr<Layout> create();
    std::string getDescription() const override { return "Layout"; }

    void setBackGroundColorType(BackGroundColorType t) { colorType_ = t; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    // Also switches the solid background on.
    void setBackGroundColor(const Color3B& c);
    const Color3B& getBackGroundColor() const { return bgColor_; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }

    void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    void setBackGroundImageCapInsets(const Rect& insets);
    void removeBackGroundImage() { bgImage_.clear(); }
    const Picture& getBackGroundImage() const { return bgImage_; }

    void setClippingEnabled(bool enabled) { setClippingEnabledInternal(enabled); }

    // Containers that arrange their children (lists, pages) lay them out on demand.
    void requestDoLayout() { layoutDirty_ = true; }
    bool isLayoutDirty() const { return layoutDirty_; }
    void forceDoLayout();

    void draw(Renderer& r, const AffineTransform& world) override;
    void visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) override;

protected:
    WidgetPtr createCloneInstance() const override;
    void copySpecialProperties(const Widget& from) override;
    virtual void doLayout() {}
    void onSizeChanged() override { requestDoLayout(); }

private:
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    uint8_t bgOpacity_ = 255;
    Picture bgImage_;
    bool layoutDirty_ = true;
};

}  // namespace engine::ui
