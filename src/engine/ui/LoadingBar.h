#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A bar showing a percentage of its picture: filled from the left (LEFT) or from the right.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static std::shared_ptr<LoadingBar> create();
    static std::shared_ptr<LoadingBar> create(const std::string& name, float percent = 0);
    std::string getDescription() const override { return "LoadingBar"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureAny(const std::string& name);
    const Picture& getPicture() const { return picture_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // 0 to 100; values outside are clamped.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    // The progress actions drive the bar through these.
    void setPercentage(float p) override { setPercent(p); }
    float getPercentage() const override { return percent_; }
    void setScale9Enabled(bool enabled) { picture_.setScale9(enabled, picture_.capInsets()); }
    void setCapInsets(const Rect& insets) { picture_.setScale9(picture_.isScale9(), insets); }
    // The part of the widget the bar covers now (node space).
    Rect filledRect() const;

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override { return picture_.naturalSize(); }

private:
    Picture picture_;
    Direction direction_ = Direction::LEFT;
    float percent_ = 100;
};

// A slider: a bar, the progress over it and a ball that the finger drags.
class Slider : public Widget {
public:
    enum class EventType { PERCENT_CHANGED, BALL_DOWN, BALL_UP, BALL_CANCELED };
    using Callback = std::function<void(Slider*, EventType)>;

    Slider();
    static std::shared_ptr<Slider> create();
    std::string getDescription() const override { return "Slider"; }

    Picture& barPicture() { return bar_; }
    Picture& progressPicture() { return progress_; }
    Picture& ballPicture() { return ball_; }
    Picture& ballPressedPicture() { return ballPressed_; }
    Picture& ballDisabledPicture() { return ballDisabled_; }
    void refreshSize() { adaptSizeToContent(); }
    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);

    // 0 to 100, clamped; does not tell the listener.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void addEventListener(Callback cb) { listener_ = std::move(cb); }

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override { return bar_.naturalSize(); }
    void onPressed(Vec2 world) override;
    void onDragged(Vec2 world) override;
    void onReleased(Vec2 world, bool inside) override;

private:
    void follow(Vec2 world);
    void emit(EventType t);

    Picture bar_, progress_, ball_, ballPressed_, ballDisabled_;
    float percent_ = 0;
    Callback listener_;
};

}  // namespace engine::ui
