#pragma once

#include "engine/display/TextBlock.h"
#include "engine/richtext/RichLayout.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// One laid-out piece of a rich text: a run of text on one line, an image, or an empty box of a
// given size (an item cell is drawn into it). Each carries its element's parameter.
class RichElement : public Widget {
public:
    enum class Kind { TEXT, IMAGE, BOX };

    RichElement();
    static std::shared_ptr<RichElement> create();
    std::string getDescription() const override { return "RichElement"; }

    Kind getKind() const { return kind_; }
    // The parameter: the enclosing link's href, or an image's cue; "" when none.
    const std::string& getCueParam() const { return param_; }
    const std::string& getText() const { return text_; }

    void setTextColor(const Color3B& c);
    const Color3B& getTextColor() const { return style_.color; }
    const engine::TextStyle& getTextStyle() const { return style_; }
    // A line under the text (colour: the text colour when absent).
    void enableUnderline(bool on, std::optional<Color3B> color = {}, float size = 1);
    bool isUnderlined() const { return underline_; }
    bool isStruckThrough() const { return strike_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    const Picture& getPicture() const { return picture_; }
    // Where the picture is drawn inside the element (centred at its display size when one is given).
    Rect pictureRect() const;

    void draw(Renderer& r, const AffineTransform& world) override;

    // Filled by the rich text.
    void setupText(const std::string& text, const engine::TextStyle& style, const richtext::TextStyle& markup);
    void setupImage(const richtext::Element& e);
    void setParam(std::string p) { param_ = std::move(p); }

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;

private:
    Kind kind_ = Kind::TEXT;
    std::string param_;
    std::string text_;
    engine::TextStyle style_;
    bool underline_ = false;
    std::optional<Color3B> underlineColor_;
    float underlineSize_ = 1;
    bool strike_ = false;
    bool bold_ = false;    // drawn as a second stroke half a point to the right
    bool italic_ = false;  // drawn slanted
    bool glow_ = false;
    Color3B glowColor_;
    Picture picture_;
    Size pictureSize_;  // display size of the picture inside the element; empty: the element's
    mutable TextBlock block_, glowBlock_;
    mutable bool dirty_ = true;
};

// Styled text from markup (runs with font, size, colour and outline, links, images, breaks),
// laid out top down in a box: lines wrap at the box width and stand from the box's top edge
// downwards, so lines beyond the box height continue below the widget's origin. Layout needs no
// window: getRealWidth / getRealHeight answer right after setString. Each laid-out piece is a
// child RichElement; a tap on one that has a parameter calls the tap handler with it.
class RichText : public Widget {
public:
    using TapHandler = std::function<void(RichElement*, const std::string& param)>;

    RichText();
    static std::shared_ptr<RichText> create();
    std::string getDescription() const override { return "RichText"; }

    // Reads markup and lays it out at once.
    void setString(const std::string& markup);
    const std::string& getString() const { return markup_; }

    void setFontFace(const std::string& face) { params_.fontFace = face; }
    const std::string& getFontFace() const { return params_.fontFace; }
    void setFontSize(float size) { params_.fontSize = size; }
    float getFontSize() const { return params_.fontSize; }
    void setFontColor(const Color3B& c) { params_.fontColor = c; }
    const Color3B& getFontColor() const { return params_.fontColor; }
    void setLineGap(float gap) { params_.lineGap = gap; }
    float getLineGap() const { return params_.lineGap; }
    void setHorizontalAlignment(richtext::HAlign a) { params_.align = a; }
    // The layout box: wrapping width, and the height from whose top the lines are placed.
    void setBoxSize(Size box);
    Size getBoxSize() const { return box_; }
    // On: no wrapping, the box follows the text (the widget sizes itself).
    void setSizeAdaptation(bool on) { adapt_ = on; }
    bool isSizeAdaptation() const { return adapt_; }

    // Lays the current markup out again with the current settings.
    void formatText();
    float getRealWidth() const { return layout_.width; }
    float getRealHeight() const { return layout_.height; }
    const richtext::Layout& getLayout() const { return layout_; }
    std::vector<RichElement*> getElements() const;

    // Elements with a parameter take taps and report them here; the others take none.
    void setTapHandler(TapHandler handler);

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;

private:
    void wireElements();

    std::string markup_;
    std::vector<richtext::Element> elements_;
    richtext::LayoutParams params_;
    richtext::Layout layout_;
    Size box_{20, 20};
    bool adapt_ = false;
    TapHandler tap_;
};

}  // namespace engine::ui
