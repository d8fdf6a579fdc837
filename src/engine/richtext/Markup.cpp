/*
 * Turns a markup string into a flat, ordered list of text, break and image elements, each carrying
 * the style and parameter in force where it stood. One scan runs over the input: the text before a
 * readable tag is emitted first, then the tag adds an element or changes a stack of open
 * containers, whose top supplies the current style. Input is not rejected as a whole: an
 * unreadable tag stays as text, an unknown one vanishes around its content, and a malformed
 * attribute leaves the inherited value. The colour and picture-name checks at the end stand apart
 * from the parser and serve its attributes.
 */
#include "engine/richtext/Markup.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <utility>

namespace engine::richtext {

namespace {

// The cast matters: the ctype functions are undefined for negative values, which a plain char can
// hold for bytes of non-ASCII text.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Attr {
    std::string name;
    std::string value;
};

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attr> attrs;

    // The first of duplicate attributes wins. An attribute written without a value gives an empty
    // string, not null, so callers test for both where empty means unset.
    const std::string* attr(std::string_view key) const {
        for (const auto& a : attrs)
            if (a.name == key) return &a.value;
        return nullptr;
    }
};

// Reads a tag starting at markup[pos] == '<'. On success sets `end` past the '>'.
std::optional<Tag> readTag(std::string_view s, size_t pos, size_t& end) {
    size_t i = pos + 1;
    Tag tag;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    size_t nameStart = i;
    while (i < s.size() && isNameChar(s[i])) ++i;
    // A name must start with a letter directly after '<' or '</', so "<3" and "a < b" stay text.
    if (i == nameStart || !std::isalpha(static_cast<unsigned char>(s[nameStart]))) return std::nullopt;
    tag.name = lower(s.substr(nameStart, i - nameStart));
    while (true) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '>') {
            end = i + 1;
            return tag;
        }
        if (s[i] == '/') {
            if (i + 1 < s.size() && s[i + 1] == '>') {
                tag.selfClosing = true;
                end = i + 2;
                return tag;
            }
            return std::nullopt;
        }
        // A closing tag takes no attributes: "</b x>" is unreadable and stays text.
        if (tag.closing) return std::nullopt;
        size_t an = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        if (i == an) return std::nullopt;
        Attr attr{lower(s.substr(an, i - an)), {}};
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) return std::nullopt;
            // A quoted value runs to the same quote character, so it may hold '>' or the other
            // quote. Entities inside it are not decoded.
            if (s[i] == '\'' || s[i] == '"') {
                char q = s[i++];
                size_t vs = i;
                while (i < s.size() && s[i] != q) ++i;
                if (i >= s.size()) return std::nullopt;
                attr.value = std::string(s.substr(vs, i - vs));
                ++i;
            } else {
                size_t vs = i;
                // An unquoted value may contain slashes; just the pair "/>" ends it, so
                // src=a/b.png/> gives "a/b.png".
                while (i < s.size() && !isSpace(s[i]) && s[i] != '>' &&
                       !(s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>'))
                    ++i;
                attr.value = std::string(s.substr(vs, i - vs));
            }
        }
        tag.attrs.push_back(std::move(attr));
    }
}

std::optional<float> parseNumber(const std::string* text) {
    if (!text) return std::nullopt;
    std::string_view v = *text;
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    float out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole text must be a number: "12px" is refused, and so are "inf" and "nan", which
    // from_chars would accept.
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

// A positive size within [min, max], or nothing for a missing, malformed or non-positive one.
std::optional<float> boundedSize(const std::string* text, float min, float max) {
    auto n = parseNumber(text);
    // Small positive values are raised to the minimum: with min 1, "0.5" gives 1 while "-3" gives
    // nothing.
    if (!n || *n < min) return n && *n > 0 ? std::optional<float>(min) : std::nullopt;
    return std::min(*n, max);
}

// Appends text, decoding the five common entities; others stay as written.
void appendDecoded(std::string& out, std::string_view s) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // A single pass, so decoded output is not decoded again: "&amp;lt;" becomes the text "&lt;",
    // not '<'.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            bool done = false;
            for (auto [name, ch] : kEntities) {
                if (s.substr(i, name.size()) == name) {
                    out.push_back(ch);
                    // One less than the entity's length, since the loop's own increment steps over
                    // the last character.
                    i += name.size() - 1;
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        // Dropped so that "\r\n" makes one line break, from the '\n' alone.
        if (s[i] == '\r') continue;
        out.push_back(s[i]);
    }
}

// The full state inside one open container, not a difference from its parent, so popping frames is
// enough to restore the outer state.
struct Frame {
    std::string tag;
    TextStyle style;
    std::string param;
};

class Parser {
public:
    std::vector<Element> run(std::string_view s) {
        // The base frame has an empty tag and is never popped, so top() is valid throughout, even
        // with unbalanced closing tags.
        stack_.push_back(Frame{});
        size_t i = 0;
        size_t textStart = 0;
        while (i < s.size()) {
            if (s[i] != '<') {
                ++i;
                continue;
            }
            size_t end = 0;
            auto tag = readTag(s, i, end);
            if (!tag) {
                ++i;  // a stray '<' stays in the text
                continue;
            }
            // Must come before apply(): this text belongs to the style in force before the tag.
            text(s.substr(textStart, i - textStart));
            apply(*tag);
            i = end;
            textStart = i;
        }
        text(s.substr(textStart));
        return std::move(out_);
    }

private:
    const Frame& top() const { return stack_.back(); }

    void text(std::string_view raw) {
        if (raw.empty()) return;
        std::string decoded;
        appendDecoded(decoded, raw);
        size_t start = 0;
        // Splits at newlines, keeping empty lines: "a\n\nb" gives a, break, break, b. The start
        // may equal the size after a final newline; the piece is then empty and the loop ends.
        while (start <= decoded.size()) {
            size_t nl = decoded.find('\n', start);
            std::string_view piece = std::string_view(decoded).substr(
                start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!piece.empty()) {
                // Joins neighbouring runs that look the same, so a dropped unknown tag leaves no
                // seam: "a<x>b" becomes one element "ab".
                if (!out_.empty() && out_.back().kind == ElementKind::Text &&
                    out_.back().style == top().style && out_.back().param == top().param) {
                    out_.back().text.append(piece);
                } else {
                    Element e;
                    e.kind = ElementKind::Text;
                    e.text = std::string(piece);
                    e.style = top().style;
                    e.param = top().param;
                    out_.push_back(std::move(e));
                }
            }
            if (nl == std::string::npos) break;
            lineBreak();
            start = nl + 1;
        }
    }

    void lineBreak() {
        Element e;
        e.kind = ElementKind::Break;
        e.style = top().style;
        out_.push_back(std::move(e));
    }

    void image(const Tag& t) {
        Element e;
        e.kind = ElementKind::Image;
        e.style = top().style;
        // A refused name leaves the source empty, yet the element is kept below if it has a size,
        // as an empty box.
        if (auto* v = t.attr("src"); v && isPictureName(*v)) e.src = *v;
        // The bound keeps the conversion to int in range, as it is undefined for a float that does
        // not fit. Fractions are cut: 2.9 gives 2.
        if (auto n = parseNumber(t.attr("type")); n && std::fabs(*n) < 1e6f) e.srcType = static_cast<int>(*n);
        if (auto n = boundedSize(t.attr("width"), 0, kMaxImageSide)) e.displayWidth = *n;
        if (auto n = boundedSize(t.attr("height"), 0, kMaxImageSide)) e.displayHeight = *n;
        if (auto n = boundedSize(t.attr("w"), 0, kMaxImageSide)) e.boxWidth = *n;
        if (auto n = boundedSize(t.attr("h"), 0, kMaxImageSide)) e.boxHeight = *n;
        // The cue is the image's own parameter; `lua` is its older spelling, href the fallback.
        if (auto* v = t.attr("cue"); v && !v->empty()) e.param = *v;
        else if (auto* l = t.attr("lua"); l && !l->empty()) e.param = *l;
        else if (auto* h = t.attr("href"); h && !h->empty()) e.param = *h;
        else e.param = top().param;
        if (e.src.empty() && e.boxWidth <= 0 && e.boxHeight <= 0 && e.displayWidth <= 0 &&
            e.displayHeight <= 0)
            return;  // nothing to show
        out_.push_back(std::move(e));
    }

    void apply(const Tag& t) {
        const std::string& n = t.name;
        if (n == "br") {
            if (!t.closing) lineBreak();
            return;
        }
        if (n == "img") {
            if (!t.closing) image(t);
            return;
        }
        static constexpr std::string_view kContainers[] = {"font", "b", "i", "del", "u",
                                                           "outline", "glow", "a"};
        bool known = false;
        for (auto k : kContainers) known = known || n == k;
        if (!known) return;  // unknown tags are dropped, their content kept
        if (t.closing) {
            // Searches from the innermost frame down to index 1, sparing the base frame. With
            // three frames, k takes 2, then 1.
            for (size_t k = stack_.size(); k-- > 1;) {
                if (stack_[k].tag == n) {
                    // Also closes whatever was opened inside: in "<b><i>x</b>y" the y is plain,
                    // and a later "</i>" finds no match and does nothing.
                    stack_.resize(k);
                    return;
                }
            }
            return;
        }
        // A self-closed container encloses nothing; pushing it would style all the text after it.
        if (t.selfClosing) return;
        // Starting from a copy lets nested containers add up, and attributes left out or malformed
        // keep the outer value.
        Frame f = top();
        f.tag = n;
        TextStyle& st = f.style;
        if (n == "font") {
            if (auto* v = t.attr("face"); v && !v->empty()) st.face = *v;
            if (auto s = boundedSize(t.attr("size"), 1, kMaxFontSize)) st.size = *s;
            if (auto* v = t.attr("color"))
                if (auto c = parseColor(*v)) st.color = *c;
        } else if (n == "b") {
            st.bold = true;
        } else if (n == "i") {
            st.italic = true;
        } else if (n == "del") {
            st.strike = true;
        } else if (n == "u") {
            st.underline = true;
        } else if (n == "outline") {
            st.outline = true;
            if (auto* v = t.attr("color"))
                if (auto c = parseColor(*v)) st.outlineColor = *c;
            // Zero is accepted here, unlike the font size, and negative values are ignored.
            if (auto s = parseNumber(t.attr("size")); s && *s >= 0) st.outlineSize = std::min(*s, kMaxOutlineSize);
        } else if (n == "glow") {
            st.glow = true;
            if (auto* v = t.attr("color"))
                if (auto c = parseColor(*v)) st.glowColor = *c;
        } else if (n == "a") {
            // An empty href replaces an outer link's parameter with nothing, while a missing one
            // keeps it.
            if (auto* v = t.attr("href")) f.param = *v;
            if (auto* v = t.attr("color"))
                if (auto c = parseColor(*v)) st.color = *c;
        }
        stack_.push_back(std::move(f));
    }

    std::vector<Frame> stack_;
    std::vector<Element> out_;
};

}  // namespace

std::optional<Color3B> parseColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + 6, v, 16);
    // Catches a bad digit further in: "12345g" parses five digits, then stops short of the end.
    if (ec != std::errc() || p != text.data() + 6) return std::nullopt;
    return Color3B::fromRGB(v);
}

// A new parser for each call, because run() adds to the stack and moves the result out.
std::vector<Element> parseMarkup(std::string_view markup) { return Parser{}.run(markup); }

bool isPictureName(std::string_view src) {
    if (src.empty() || src.size() > 128 || src.front() == '/') return false;
    // Case matters here: "a.PNG" is refused.
    if (!src.ends_with(".png") && !src.ends_with(".jpg")) return false;
    for (char c : src) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.' || c == '/';
        if (!plain) return false;
    }
    // No part may climb out ("..") or be empty ("a//b").
    for (size_t start = 0; start <= src.size();) {
        // The last part has no slash after it, so find's npos is cut to the size. For "ui/a.png"
        // the parts end at 2 and 8, and start becomes 9, past the size, which ends the loop.
        const size_t end = std::min(src.find('/', start), src.size());
        const std::string_view part = src.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace engine::richtext
