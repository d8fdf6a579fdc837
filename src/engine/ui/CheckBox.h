/*
 * Declares a two-state widget made of five pictures, a selected flag and one listener. Pictures
 * come in through loadTextures, which also adapts the size, or through the picture accessors,
 * after which refreshSize has to be called. Taps reach onReleased, which flips the flag and
 * reports to the listener.
 */
#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A box that a tap selects or unselects; the cross shows while selected.
class CheckBox : public Widget {
public:
    // Names the state after the tap, not the one before.
    enum class EventType { SELECTED, UNSELECTED };
    using Callback = std::function<void(CheckBox*, EventType)>;

    CheckBox();
    static std::shared_ptr<CheckBox> create();
    std::string getDescription() const override { return "CheckBox"; }

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
    // Gives direct access for changing one picture; the widget does not notice, so its size stays
    // until refreshSize.
    Picture& backgroundPicture() { return bg_; }
    Picture& backgroundSelectedPicture() { return bgSelected_; }
    Picture& backgroundDisabledPicture() { return bgDisabled_; }
    Picture& crossPicture() { return cross_; }
    Picture& crossDisabledPicture() { return crossDisabled_; }
    void refreshSize() { adaptSizeToContent(); }

    // Sets the state without telling the listener (as code does).
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // Holds one listener: a second call replaces the first, and an empty callback turns reporting
    // off.
    void addEventListener(Callback cb) { listener_ = std::move(cb); }

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    // The crosses and the other backgrounds do not count; draw fits them into the widget's
    // rectangle.
    Size contentAdaptSize() const override { return bg_.naturalSize(); }
    void onReleased(Vec2 world, bool inside) override;

private:
    Picture bg_, bgSelected_, bgDisabled_, cross_, crossDisabled_;
    bool selected_ = false;
    Callback listener_;
};

}  // namespace engine::ui
