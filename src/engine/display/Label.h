#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/TextBlock.h"

namespace engine {

// Text. Three kinds: TrueType text (outline, shadow, wrapping, alignment in a box), bitmap-font
// text (a ".fnt" description and its image) and "char map" text (digits cut from one image in
// cells of a fixed size, starting at a given character). The content size is measured when the
// text or a property changes, without drawing.
class Label : public Node {
public:
    enum class Kind { TTF, BMFONT, CHARMAP };

    Label();
    // TrueType text in the default font at size 20.
    static std::shared_ptr<Label> create();
    // An empty font file name is the default font.
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                                Size dimensions = {}, TextHAlignment h = TextHAlignment::LEFT,
                                                TextVAlignment v = TextVAlignment::TOP);
    // The same: "system" fonts are found through the asset paths like any other.
    static std::shared_ptr<Label> createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                                       Size dimensions = {}, TextHAlignment h = TextHAlignment::LEFT,
                                                       TextVAlignment v = TextVAlignment::TOP);
    // A missing or malformed description logs once and shows the text in the default font.
    static std::shared_ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                                   TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);
    // Cells of itemWidth x itemHeight pixels, row by row, the first holding `startChar`.
    static std::shared_ptr<Label> createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight,
                                                    int startChar);

    std::string getDescription() const override { return "Label"; }
    Kind kind() const { return kind_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // TrueType kind: font file and size. A bitmap-font label takes a ".fnt" file here.
    void setFontName(const std::string& file);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return float(style_.fontSize); }
    void setBMFontFilePath(const std::string& fntFile);

    // The colour of the glyphs themselves; the node colour tints on top.
    void setTextColor(Color4B c);
    Color4B getTextColor() const { return textColor_; }
    // Outline `size` pixels wide (TrueType only; a size of 0 turns it off).
    void enableOutline(Color4B color, int size = 1);
    // A blur above 0 softens the shadow by that many points.
    void enableShadow(Color4B color = {0, 0, 0, 255}, Size offset = {2, -2}, int blur = 0);
    // Drops outline and shadow.
    void disableEffect();
    int getOutlineSize() const { return style_.outline; }
    Color4B getOutlineColor() const { return style_.outlineColor; }
    bool isShadowEnabled() const { return style_.shadow; }

    // A width > 0 wraps the text in it and fixes the box width; a height > 0 fixes the box height.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Wraps without fixing the box width (the box takes the widest line).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, v_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(h_, v); }
    TextHAlignment getHorizontalAlignment() const { return h_; }
    TextVAlignment getVerticalAlignment() const { return v_; }

    // Drawn desaturated (a disabled look), like a grey sprite.
    void setGrey(bool grey) { grey_ = grey; }
    bool isGrey() const { return grey_; }

    int getStringNumLines() const;
    float getLineHeight() const;
    // Each laid-out line's rectangle in node space (y up), top line first: where underlines go.
    std::vector<Rect> lineRects() const;

    // Defaults handed over by the configuration: font outline of button titles.
    static void setDefaultOutline(Color3B color, uint8_t opacity);
    static Color4B defaultOutlineColor();

    const TextBlock& textBlock() const { return block_; }
    // Glyph quads of bitmap-font and char-map labels (node space).
    const std::vector<TexVertex>& glyphVertices() const { return glyphs_; }
    const std::shared_ptr<Texture>& glyphTexture() const { return glyphTexture_; }

    void draw(Renderer& renderer, const AffineTransform& world) override;
    NodePtr cloneSelf() const override;

private:
    void relayout();
    void layoutGlyphs();

    Kind kind_ = Kind::TTF;
    bool grey_ = false;
    std::string text_;
    std::string fontName_;
    TextStyle style_;
    Color4B textColor_{255, 255, 255, 255};
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment h_ = TextHAlignment::LEFT;
    TextVAlignment v_ = TextVAlignment::TOP;
    TextBlock block_;
    // Bitmap kinds.
    std::shared_ptr<BitmapFont> bmFont_;
    std::string charMapFile_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    std::shared_ptr<Texture> glyphTexture_;
    std::vector<TexVertex> glyphs_;
    std::vector<TextLine> lines_;
    float glyphLineHeight_ = 0;
};
using LabelPtr = std::shared_ptr<Label>;

}  // namespace engine
