#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One TrueType face at one pixel size. Glyph advances are cached per font, so measuring the same
// text again (lists, rich text) costs table look-ups only. Kerning is off so that the measured
// width of a line is exactly the sum of its advances, which is also how it is drawn. The sizes
// and outline widths of one file are drawn by at most kFacesPerFile opened faces, each set to the
// size and outline asked for when it is taken (its glyph cache then starts over).
class Font {
public:
    // The font file `file` (looked up as given, under "fonts/", through the asset resolver) at
    // `size` pixels. A missing or unreadable file falls back to the system CJK font with one
    // console line per name; without any font the metrics are estimated. Never null.
    static std::shared_ptr<Font> get(std::string_view file, int size);
    // The font of labels that name none: "DFYuan.ttf" until set.
    static const std::string& defaultFontName();
    static void setDefaultFontName(std::string name);
    // The CJK font used when a font is missing.
    static const char* fallbackFontPath();
    // Forgets every cached font (tests that change the resolver).
    static void clearCache();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int size() const { return size_; }
    const std::string& name() const { return name_; }
    // The file actually opened ("" when the metrics are estimated).
    const std::string& path() const { return path_; }
    float advance(char32_t cp) const;
    // Distance between the baselines of two lines; the height of one line of text.
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    // Width of the text as one line (line breaks are not interpreted).
    float measureLine(std::string_view utf8) const;

    // The face for drawing at this size, drawing only the glyph outlines `outline` pixels wide
    // when outline > 0; null when estimated. The faces are shared by every font of the file: use
    // one before taking a face again for another font, size or outline.
    TTF_Font* face(int outline = 0) const;
    // Faces opened on one file at most: a face takes about 200 KB, and setting one to another
    // size costs about as much as drawing a short text.
    static constexpr size_t kFacesPerFile = 4;
    // Faces open now, on every file (tests).
    static size_t openFaces();

    struct SharedFace;

private:
    Font(std::string name, std::string path, int size, std::shared_ptr<SharedFace> face);

    std::string name_;
    std::string path_;
    int size_;
    std::shared_ptr<SharedFace> face_;
    float lineHeight_ = 0;
    float ascent_ = 0;
    // Advances: pages of 256 code points for the basic plane (filled on first use), a map above.
    mutable std::array<std::unique_ptr<std::array<float, 256>>, 256> pages_;
    mutable std::unordered_map<char32_t, float> astral_;
};

// Break opportunities fall between any two of these (ideographs, kana, hangul, CJK and
// full-width punctuation), while Latin words stay whole.
bool isCjk(char32_t cp);

// One line of laid-out text: bytes [begin, end) of the source and the line's width.
struct TextLine {
    uint32_t begin = 0;
    uint32_t end = 0;
    float width = 0;
};

// Splits `text` at "\n" and, when maxWidth > 0, wraps each paragraph within maxWidth: a line may
// break between two CJK characters or at spaces; spaces at a wrap are dropped; a word wider than
// the whole width is split between characters. `out` is cleared first (reuse it to avoid
// allocating).
void wrapText(const Font& font, std::string_view text, float maxWidth, std::vector<TextLine>& out);

// The size the text takes: widest line by line count times the line height, grown by the outline
// on every side. Empty text measures 0 x 0.
Size measureText(const Font& font, std::string_view text, float maxWidth = 0, int outline = 0);
Size measureText(std::string_view fontFile, int size, std::string_view text, float maxWidth = 0,
                 int outline = 0);

}  // namespace engine
