/*
 * Turns parsed markup elements into positioned pieces and lines, using the measurer for text
 * metrics. layoutElements runs a Breaker over three passes that must keep their order. collect
 * flattens the elements into atoms, one per code point, image or break; wrap picks the line ends
 * and has endLine merge neighbouring atoms back into pieces; place then sets the vertical
 * positions and the alignment, which need the finished line sizes. The passes share atoms_, info_
 * and out_, and atoms and pieces refer to their source by element index.
 */
#include "engine/richtext/RichLayout.h"

#include <algorithm>
#include <cstdint>

namespace engine::richtext {

namespace {

// Decodes one code point; malformed bytes read as U+FFFD one byte at a time, so text from
// outside never stops the layout.
char32_t decodeUtf8(const std::string& s, size_t& i) {
    // Needs i < s.size(). Each path moves i forward by at least one byte, so the caller's loop
    // ends.
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // A stray continuation byte, or a sequence cut off by the end of the string, uses up one byte
    // only.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E4 B8 AD, len is 3 and the mask 0x0F, giving 4;
    // the two following bytes add six bits each: 0x138, then 0x4E2D.
    char32_t cp = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Steps over the lead byte alone, so the byte that broke the sequence is read again as
            // a possible start of its own.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

// Closing marks that must not start a line. breakBetween asks this only when a CJK character is on
// one side.
bool noBreakBefore(char32_t c) {
    switch (c) {
        case U'，': case U'。': case U'、': case U'；': case U'：': case U'？': case U'！':
        case U'）': case U'》': case U'」': case U'』': case U'】': case U'〉': case U'…':
        case U'’': case U'”': case U'〕': case U'｝': case U'］': case U'％': case U'·':
        case U'～': case U',': case U'.': case U';': case U':': case U'!': case U'?':
        case U')': case U']': case U'}': case U'%':
            return true;
        default:
            return false;
    }
}

// Opening marks that must not be left at a line end, the counterpart of noBreakBefore.
bool noBreakAfter(char32_t c) {
    switch (c) {
        case U'（': case U'《': case U'「': case U'『': case U'【': case U'〈': case U'‘':
        case U'“': case U'〔': case U'｛': case U'［': case U'(': case U'[': case U'{':
            return true;
        default:
            return false;
    }
}

// U+3000, the full-width space, also counts as CJK in isCjk; breakBetween tests blanks first, so
// it behaves as a space.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Smallest unit the line breaker moves. The byte range points into the element's text so that
// endLine can cut a piece out of it; images and breaks have the range 0 to 0.
struct Atom {
    uint32_t element;
    uint32_t byteStart;
    uint32_t byteEnd;
    char32_t cp;
    float advance;
    float height;
    bool blank;
    bool cjk;
    bool image;
    bool forced;
};

// Whether a line may end between two neighbours; the order of the tests matters. A blank stays
// with what precedes it, and the break comes after the last blank of a run. Images come before the
// punctuation test, so a comma may start a line after an image. Two Latin letters give no break.
bool breakBetween(const Atom& a, const Atom& b) {
    if (b.blank) return false;  // blanks hang at the line end
    if (a.blank) return true;
    if (a.image || b.image) return true;
    if (a.cjk || b.cjk) return !noBreakBefore(b.cp) && !noBreakAfter(a.cp);
    return false;
}

// Font and colour resolved once per element and indexed like elements_. Images keep the default
// values, since endLine reads this for text only.
struct ElementInfo {
    FontSpec font;
    Color3B color;
};

// Good for one run: out_ is moved to the caller at the end. It holds references to its inputs,
// which must outlive it.
class Breaker {
public:
    Breaker(const std::vector<Element>& elements, const LayoutParams& params, TextMeasurer& m)
        : elements_(elements), params_(params), measurer_(m) {}

    Layout run() {
        collect();
        wrap();
        place();
        return std::move(out_);
    }

private:
    void collect() {
        info_.resize(elements_.size());
        atoms_.reserve(elements_.size() * 8);
        for (size_t e = 0; e < elements_.size(); ++e) {
            const Element& el = elements_[e];
            ElementInfo& inf = info_[e];
            if (el.kind != ElementKind::Image) {
                inf.font = resolveFont(el.style, params_);
                inf.color = el.style.color.value_or(params_.fontColor);
            }
            if (el.kind == ElementKind::Break) {
                atoms_.push_back(Atom{uint32_t(e), 0, 0, U'\n', 0, measurer_.lineHeight(inf.font),
                                      false, false, false, true});
                continue;
            }
            if (el.kind == ElementKind::Image) {
                Size sz{el.boxWidth, el.boxHeight};
                // The box size counts only when both sides are positive. A box of 30 by 0 with a
                // display size of 40 by 20 gives 40 by 20.
                if (sz.width <= 0 || sz.height <= 0) sz = {el.displayWidth, el.displayHeight};
                if ((sz.width <= 0 || sz.height <= 0) && params_.imageSize && !el.src.empty()) {
                    Size natural = params_.imageSize(el.src, el.srcType);
                    // Each side is filled on its own: width 40 without a height and a natural size
                    // of 100 by 50 gives 40 by 50.
                    if (sz.width <= 0) sz.width = natural.width;
                    if (sz.height <= 0) sz.height = natural.height;
                }
                atoms_.push_back(Atom{uint32_t(e), 0, 0, 0xFFFC, std::max(0.f, sz.width),
                                      std::max(0.f, sz.height), false, false, true, false});
                continue;
            }
            float lh = measurer_.lineHeight(inf.font);
            const std::string& t = el.text;
            size_t i = 0;
            while (i < t.size()) {
                size_t start = i;
                char32_t cp = decodeUtf8(t, i);
                atoms_.push_back(Atom{uint32_t(e), uint32_t(start), uint32_t(i), cp,
                                      measurer_.advance(inf.font, cp), lh, isBlank(cp), isCjk(cp),
                                      false, false});
            }
        }
    }

    // Greedy wrapping. lastBreak is the latest index at which the current line may end, SIZE_MAX
    // while there is none, and x is the width so far, blanks included. With width 40 and advances
    // of 10, "ab cd" overflows at d; the line ends before c, and x restarts at 10 for the c
    // carried over.
    void wrap() {
        const float maxW = params_.width;
        size_t lineStart = 0;
        size_t lastBreak = SIZE_MAX;
        float x = 0;
        for (size_t i = 0; i < atoms_.size(); ++i) {
            const Atom& a = atoms_[i];
            if (a.forced) {
                // The break's own height matters only if the line has no pieces. A break at the
                // very end adds no further line, because lineStart then equals the atom count.
                endLine(lineStart, i, a.height);
                lineStart = i + 1;
                lastBreak = SIZE_MAX;
                x = 0;
                continue;
            }
            if (i > lineStart && breakBetween(atoms_[i - 1], a)) lastBreak = i;
            // Blanks may run past the width, as endLine trims them. The test i > lineStart keeps
            // at least one atom on each line, so an atom wider than the line stands there instead
            // of producing an empty line.
            if (maxW > 0 && !a.blank && i > lineStart && x + a.advance > maxW) {
                // Without a break opportunity the word is cut right before the atom that does not
                // fit.
                size_t end = (lastBreak != SIZE_MAX && lastBreak > lineStart) ? lastBreak : i;
                endLine(lineStart, end, 0);
                lineStart = end;
                lastBreak = SIZE_MAX;
                x = 0;
                for (size_t k = lineStart; k < i; ++k) x += atoms_[k].advance;
            }
            x += a.advance;
        }
        if (lineStart < atoms_.size()) endLine(lineStart, atoms_.size(), 0);
    }

    // Records the line [start, end) without its trailing blanks.
    void endLine(size_t start, size_t end, float emptyHeight) {
        size_t last = end;
        while (last > start && atoms_[last - 1].blank) --last;
        Line line;
        line.firstPiece = out_.pieces.size();
        float x = 0;
        float h = 0;
        size_t k = start;
        while (k < last) {
            const Atom& first = atoms_[k];
            Piece p;
            p.element = first.element;
            p.line = out_.lines.size();
            float w = 0;
            float ph = 0;
            size_t j = k;
            // A piece is a run of atoms from one element; a change of element starts a new piece
            // even if the style is the same.
            while (j < last && atoms_[j].element == first.element) {
                w += atoms_[j].advance;
                ph = std::max(ph, atoms_[j].height);
                ++j;
            }
            const Element& el = elements_[first.element];
            if (el.kind == ElementKind::Text) {
                // The atoms of a run are adjacent in the text, so one substring covers them, inner
                // blanks included.
                p.text = el.text.substr(first.byteStart, atoms_[j - 1].byteEnd - first.byteStart);
                p.font = info_[first.element].font;
                p.color = info_[first.element].color;
            }
            p.rect = Rect(x, 0, w, ph);
            x += w;
            h = std::max(h, ph);
            out_.pieces.push_back(std::move(p));
            k = j;
        }
        line.pieceCount = out_.pieces.size() - line.firstPiece;
        line.width = x;
        line.height = line.pieceCount ? h : emptyHeight;
        if (line.pieceCount == 0 && emptyHeight <= 0) return;  // blanks only: no line
        out_.lines.push_back(line);
    }

    void place() {
        float top = params_.boxHeight;
        float widest = 0;
        for (const Line& l : out_.lines) widest = std::max(widest, l.width);
        out_.width = widest;
        // Without a wrapping width, lines are aligned within the widest one.
        const float alignW = params_.width > 0 ? params_.width : widest;
        for (size_t n = 0; n < out_.lines.size(); ++n) {
            Line& l = out_.lines[n];
            if (n > 0) top -= params_.lineGap;
            l.y = top - l.height;
            top = l.y;
            float dx = 0;
            if (params_.align == HAlign::Center) dx = (alignW - l.width) / 2;
            else if (params_.align == HAlign::Right) dx = alignW - l.width;
            for (size_t p = l.firstPiece; p < l.firstPiece + l.pieceCount; ++p) {
                out_.pieces[p].rect.origin.x += dx;
                out_.pieces[p].rect.origin.y = l.y;
            }
        }
        out_.height = params_.boxHeight - top;
        if (out_.lines.empty()) out_.height = 0;
    }

    const std::vector<Element>& elements_;
    const LayoutParams& params_;
    TextMeasurer& measurer_;
    std::vector<ElementInfo> info_;
    std::vector<Atom> atoms_;
    Layout out_;
};

}  // namespace

// Curly quotes and the ellipsis lie outside these ranges, so breakBetween handles them by way of
// their CJK neighbour.
bool isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
           (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) ||
           (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

FontSpec resolveFont(const TextStyle& style, const LayoutParams& params) {
    FontSpec f;
    f.face = style.face.value_or(params.fontFace);
    f.size = style.size.value_or(params.fontSize);
    f.bold = style.bold;
    f.italic = style.italic;
    // A style without outline gives 0 even though its outlineSize defaults to 1.
    f.outline = style.outline ? style.outlineSize : 0;
    return f;
}

Layout layoutElements(const std::vector<Element>& elements, const LayoutParams& params,
                      TextMeasurer& measurer) {
    return Breaker(elements, params, measurer).run();
}

}  // namespace engine::richtext
