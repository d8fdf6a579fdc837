#pragma once

#include "engine/display/TextBlock.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A button: pictures for the normal, pressed and disabled looks, an optional title, and a
// press zoom (the pressed button grows by the zoom scale when it has no pressed picture, or
// when press zoom is switched on). The dimmed look (bright off) draws the normal picture darker
// and still takes taps; the disabled look uses the disabled picture (grey normal picture when
// there is none) and takes none. Touch is on from creation.
class Button : public Widget {
public:
    Button();
    static std::shared_ptr<Button> create();
    static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                                          const std::string& disabled = "",
                                          TextureResType type = TextureResType::LOCAL);
    std::string getDescription() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // The same taking a frame when one of the name is loaded, else a file.
    void loadTextureNormalAny(const std::string& name);
    void loadTexturePressedAny(const std::string& name);
    void loadTextureDisabledAny(const std::string& name);
    const Picture& getNormalPicture() const { return normal_; }
    const Picture& getPressedPicture() const { return pressed_; }
    const Picture& getDisabledPicture() const { return disabled_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets);

    void setPressZoomEnabled(bool enabled) { pressZoom_ = enabled; }
    bool isPressZoomEnabled() const { return pressZoom_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float getZoomScale() const { return zoomScale_; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return title_; }
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return titleStyle_.fontFile; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return float(titleStyle_.fontSize); }
    void setTitleColor(const Color3B& c);
    const Color3B& getTitleColor() const { return titleStyle_.color; }
    void enableTitleOutline(const Color4B& color, int size);
    const TextBlock& getTitleBlock() const;

    // The picture the current look draws (for tests and tools).
    const Picture& currentPicture() const;
    bool isZoomedNow() const;

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override;

private:
    Picture normal_, pressed_, disabled_;
    bool scale9_ = false;
    Rect insets_;
    bool pressZoom_ = false;
    float zoomScale_ = 0.1f;
    std::string title_;
    engine::TextStyle titleStyle_;
    mutable TextBlock titleBlock_;
    mutable bool titleDirty_ = true;
};

}  // namespace engine::ui
