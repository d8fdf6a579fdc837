#pragma once

#include "engine/display/TextBlock.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A text: font, size, colour, outline, alignment inside an optional text area. Without an area
// (and without a set size) the widget takes the text's measured size.
class Text : public Widget {
public:
    static std::shared_ptr<Text> create();
    static std::shared_ptr<Text> create(const std::string& text, const std::string& font, float size);
    std::string getDescription() const override { return "Text"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters (code points), not bytes.
    size_t getStringLength() const;
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return style_.fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return float(style_.fontSize); }
    void setTextColor(const Color3B& c);
    const Color3B& getTextColor() const { return style_.color; }
    void enableOutline(const Color4B& color, int size = 1);
    void disableOutline();
    int getOutlineSize() const { return style_.outline; }
    const Color4B& getOutlineColor() const { return style_.outlineColor; }
    void setTextHorizontalAlignment(TextHAlignment a);
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
    void setTextVerticalAlignment(TextVAlignment a);
    TextVAlignment getTextVerticalAlignment() const { return vAlign_; }
    // The text box: a width wraps the text, a height fixes the box. {0, 0}: the text's own size.
    void setTextAreaSize(Size area);
    Size getTextAreaSize() const { return area_; }
    // The measured size of the text (laid out in the area when one is set).
    Size getAutoRenderSize() const;
    const TextBlock& getTextBlock() const;

    void draw(Renderer& r, const AffineTransform& world) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    Size contentAdaptSize() const override;
    void onSizeChanged() override { dirty_ = true; }

private:
    void relayout();

    std::string text_;
    engine::TextStyle style_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size area_;
    mutable TextBlock block_;
    mutable bool dirty_ = true;
};

}  // namespace engine::ui
