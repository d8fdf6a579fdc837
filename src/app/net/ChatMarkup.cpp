/*
 * Rebuilds chat text from outside as markup: pieces that match an accepted form are written out
 * again and the rest is escaped or dropped. sanitize filters existing markup tag by tag,
 * playerLine starts from plain typed text, and foreignBody lets two exact link forms through.
 * These three cut their input first, so the result can exceed the limit once escaping has
 * lengthened it. colourItemNames works on markup that is already built, and neither cuts nor
 * escapes it.
 */
#include "app/net/ChatMarkup.h"

#include "app/util/Text.h"
#include "engine/richtext/Markup.h"

#include <cctype>
#include <set>
#include <vector>

namespace ChatMarkup {

namespace {

// At most kMaxLineBytes, never ending inside a UTF-8 sequence.
std::string_view capped(std::string_view s) {
    if (s.size() <= kMaxLineBytes) return s;
    // s[n] is the first byte to be cut off. While it is a continuation byte the cut moves back, so
    // a three-byte character at bytes 1022 to 1024 is dropped whole and n ends at 1022.
    size_t n = kMaxLineBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

std::vector<std::string_view> splitUnderscore(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // i runs one past the last byte so that the final field is pushed too. Empty fields are kept,
    // which holds the others at fixed positions: "a__b" gives "a", "" and "b".
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '_') {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool isEntityAt(std::string_view s, size_t i) {
    for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;"})
        if (s.substr(i, e.size()) == e) return true;
    return false;
}

// Text between tags: entities the markup already has stay, everything else is escaped.
void appendText(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Only the '&' is written here; the rest of the entity follows as ordinary characters.
        // "&lt;" therefore stays as it is, where escape would give "&amp;lt;".
        if (c == '&' && isEntityAt(s, i)) out += c;
        else if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\'') out += "&apos;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
}

// Undoes the five entities escape writes (an attribute value read back).
std::string unescape(std::string_view s) {
    std::string out;
    // A single pass that never looks again at what it wrote: "&amp;lt;" becomes "&lt;" and not
    // "<".
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            bool done = false;
            for (auto [e, c] : {std::pair<std::string_view, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                {"&apos;", '\''}, {"&quot;", '"'}}) {
                if (s.substr(i, e.size()) == e) {
                    out += c;
                    i += e.size();
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        out += s[i++];
    }
    return out;
}

// One parsed tag. Name and attribute keys are lower case, values are unescaped, and attributes
// keep their order, repeated keys included.
struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::string>> attrs;
};

// The cast matters: std::isalnum is undefined for the negative values that bytes of UTF-8 text
// have where char is signed.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// Reads the inside of "<...>"; false when it is not a well-formed tag.
bool readTag(std::string_view s, Tag& t) {
    // When the result is false, t may already be partly filled, so the caller must discard it.
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    };
    skip();
    if (i < s.size() && s[i] == '/') {
        t.closing = true;
        ++i;
    }
    size_t start = i;
    while (i < s.size() && isNameChar(s[i])) ++i;
    if (i == start) return false;
    t.name = std::string(s.substr(start, i - start));
    for (auto& c : t.name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (;;) {
        skip();
        if (i >= s.size()) return true;
        if (s[i] == '/') {
            ++i;
            skip();
            // The slash has to be the last thing in the tag: "br /" passes, while "br / x" and "/a
            // /" fail.
            if (i != s.size() || t.closing) return false;
            t.selfClosing = true;
            return true;
        }
        if (t.closing) return false;
        size_t ks = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        if (i == ks) return false;
        std::string key(s.substr(ks, i - ks));
        for (auto& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        skip();
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        skip();
        if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it. A value left open fails the whole tag.
        const char q = s[i++];
        size_t vs = i;
        while (i < s.size() && s[i] != q) ++i;
        if (i >= s.size()) return false;
        // Stored unescaped so that the link and picture checks judge the real characters; sanitize
        // escapes the value again on output.
        t.attrs.emplace_back(std::move(key), unescape(s.substr(vs, i - vs)));
        ++i;
    }
}

}  // namespace

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Every '&' is escaped, even one that begins an entity, so a typed "&lt;" is shown as those
    // four characters.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool isSafeLink(std::string_view link) {
    const bool event = link.starts_with("event:");
    std::string_view body = event ? link.substr(6) : link;
    for (std::string_view p : {"tips_", "item_", "voice_"})
        if (body.starts_with(p)) return true;
    // These two forms count only behind "event:"; a bare "guild_" link is refused.
    if (event && (body.starts_with("guild_") || body.starts_with("local_func_"))) return true;
    if (body.starts_with("local_goto_") || body.starts_with("local_walkto_")) {
        auto f = splitUnderscore(body);
        // Fields count from zero with "local" first, so in "local_goto_m1_10_20_noFeiXie" the
        // marker is field 5. Field 6 allows one more field in front of it. A link without the
        // marker in either place is refused.
        return (f.size() > 5 && f[5] == "noFeiXie") || (f.size() > 6 && f[6] == "noFeiXie");
    }
    return false;
}

std::string sanitize(std::string_view markup) {
    // Lookups rely on readTag having lowered the names. Attributes in kPlain pass with any value
    // except for src, which has its own check; those in kLinks must also pass isSafeLink.
    static const std::set<std::string, std::less<>> kTags{"font", "b", "i", "u", "del", "outline", "glow", "br", "a", "img"};
    static const std::set<std::string, std::less<>> kPlain{"face", "size", "color", "src", "type", "width", "height",
                                                           "w", "h"};
    static const std::set<std::string, std::less<>> kLinks{"href", "cue"};
    markup = capped(markup);
    std::string out;
    size_t i = 0;
    while (i < markup.size()) {
        size_t lt = markup.find('<', i);
        if (lt == std::string_view::npos) {
            appendText(out, markup.substr(i));
            break;
        }
        appendText(out, markup.substr(i, lt - i));
        // The first '>' ends the tag even inside quotes. readTag then meets an unclosed value and
        // fails, and the '<' becomes text.
        size_t gt = markup.find('>', lt + 1);
        // Another '<' before the '>' means this one opens no tag. In "a < b <b>x</b>" the first is
        // escaped and the scan resumes one byte later, so "<b>" is still read as a tag.
        size_t nextLt = markup.find('<', lt + 1);
        Tag t;
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt) ||
            !readTag(markup.substr(lt + 1, gt - lt - 1), t) || !kTags.count(t.name)) {
            out += "&lt;";
            i = lt + 1;
            continue;
        }
        if (t.closing) {
            out += "</" + t.name + ">";
        } else {
            out += "<" + t.name;
            for (const auto& [k, v] : t.attrs) {
                // Only the attribute is dropped; the tag itself stays.
                if (k == "src" && !engine::richtext::isPictureName(v)) continue;
                // Output always uses single quotes, whatever the input had. escape turns a quote
                // in the value into an entity, so the value cannot end the attribute early.
                if (kPlain.count(k) || (kLinks.count(k) && isSafeLink(v))) out += " " + k + "='" + escape(v) + "'";
            }
            out += t.selfClosing ? " />" : ">";
        }
        i = gt + 1;
    }
    return out;
}

std::string playerLine(std::string_view text, int iconSize) {
    text = capped(text);
    std::string out;
    const std::string size = std::to_string(iconSize);
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find("##", i);
        // Without an opening mark close is npos as well, so one test covers both. An empty name,
        // as in "####", also ends the search, and the rest of the line is shown as text.
        size_t close = open == std::string_view::npos ? open : text.find("##", open + 2);
        if (close == std::string_view::npos || close == open + 2) {
            out += escape(text.substr(i));
            break;
        }
        out += escape(text.substr(i, open - i));
        // Escaped once, because the same string goes into two quoted attributes and the visible
        // label.
        const std::string name = escape(text.substr(open + 2, close - open - 2));
        out += "<img w='" + size + "' h='" + size + "' cue='item_" + name + "' /><a href='tips_" + name + "'>" + name +
               "</a>";
        // Skips the closing marks so they cannot open the next pair: "##a##b##c##" gives item a,
        // the text "b" and item c.
        i = close + 2;
    }
    return out;
}

bool isGuildName(std::string_view name) {
    if (name.empty() || name.size() > kMaxGuildNameBytes) return false;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '\'' || c == '"' || c == '&') return false;
        // The lead byte gives the length of the sequence: 0xxxxxxx one, 110xxxxx two, 1110xxxx
        // three, 11110xxx four. Any other byte, such as a continuation byte without a lead, gives
        // 0 and fails the name.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Tested before the loop below, which would otherwise read past the end when the last
        // sequence is incomplete.
        if (len == 0 || i + len > name.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

namespace {

bool isWholeNumber(std::string_view s) {
    if (s.starts_with('-')) s.remove_prefix(1);
    // Nine digits at most, so an accepted value fits a 32-bit integer. A lone "-" is empty by now
    // and fails.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Map ids are short words of ASCII letters and digits.
bool isMapId(std::string_view s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The position link at the start of s: its length, 0 when s does not start with one.
size_t positionLinkAt(std::string_view s, std::string& out) {
    // out is written only after every check has passed, so a result of 0 leaves it untouched and
    // the caller can try the next form.
    constexpr std::string_view head = "<a href='event:local_goto_";
    if (!s.starts_with(head)) return 0;
    const size_t q = s.find('\'', head.size());
    // The quote must be followed at once by '>', which leaves no room for a further attribute.
    if (q == std::string_view::npos || s.substr(q, 2) != "'>") return 0;
    auto f = splitUnderscore(s.substr(head.size(), q - head.size()));
    // head already covers "local_goto_", so exactly four fields remain, as in "m1_10_20_noFeiXie".
    if (f.size() != 4 || !isMapId(f[0]) || !isWholeNumber(f[1]) || !isWholeNumber(f[2]) || f[3] != "noFeiXie")
        return 0;
    const size_t end = s.find("</a>", q + 2);
    if (end == std::string_view::npos) return 0;
    const std::string_view label = s.substr(q + 2, end - q - 2);
    // No tag may sit inside the label. Entities already in it are kept by appendText, and stray
    // markup characters are escaped.
    if (label.find('<') != std::string_view::npos) return 0;
    out += s.substr(0, q + 2);
    appendText(out, label);
    out += "</a>";
    return end + 4;
}

// The guild invitation link at the start of s, as positionLinkAt.
size_t guildLinkAt(std::string_view s, std::string& out) {
    constexpr std::string_view head = "<a color='#";
    // The length test ensures six characters for the colour; substr would quietly return fewer.
    if (!s.starts_with(head) || s.size() < head.size() + 6) return 0;
    const std::string_view colour = s.substr(head.size(), 6);
    for (char c : colour)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    std::string_view rest = s.substr(head.size() + 6);
    constexpr std::string_view href = "' href='event:guild_";
    if (!rest.starts_with(href)) return 0;
    rest.remove_prefix(href.size());
    const size_t q = rest.find('\'');
    if (q == std::string_view::npos) return 0;
    const std::string_view name = rest.substr(0, q);
    // The rest of the link is rebuilt from the name in the href and compared as a whole, so the
    // label cannot show a different guild from the one the link opens.
    const std::string tail = "'>[" + std::string(name) + "]</a>";
    if (!isGuildName(name) || rest.substr(q, tail.size()) != tail) return 0;
    out += std::string(head) + std::string(colour) + std::string(href) + std::string(name) + tail;
    return head.size() + 6 + href.size() + q + tail.size();
}

}  // namespace

std::string foreignBody(std::string_view text) {
    text = capped(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::string_view rest = text.substr(i);
            if (size_t n = positionLinkAt(rest, out)) {
                i += n;
                continue;
            }
            if (size_t n = guildLinkAt(rest, out)) {
                i += n;
                continue;
            }
        }
        // The search starts at i + 1, so a '<' that began neither link is escaped together with
        // the text behind it, and each round moves on by at least one byte.
        const size_t next = text.find('<', i + 1);
        out += escape(text.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
        i = next == std::string_view::npos ? text.size() : next;
    }
    return out;
}

namespace {

// Splits text into runs outside tags (false) and tags (true).
std::vector<std::pair<bool, std::string>> splitTags(const std::string& s) {
    // Joining the parts in order gives s back unchanged. A '<' with no '>' after it makes the rest
    // a text run.
    std::vector<std::pair<bool, std::string>> parts;
    size_t i = 0;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        if (lt == std::string::npos) {
            parts.push_back({false, s.substr(i)});
            break;
        }
        size_t gt = s.find('>', lt);
        if (gt == std::string::npos) {
            parts.push_back({false, s.substr(i)});
            break;
        }
        if (lt > i) parts.push_back({false, s.substr(i, lt - i)});
        parts.push_back({true, s.substr(lt, gt - lt + 1)});
        i = gt + 1;
    }
    return parts;
}

}  // namespace

std::string colourItemNames(const std::string& text, const std::function<const ItemDef*(const std::string&)>& itemDef) {
    auto parts = splitTags(text);
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> names;  // piece, colour hex
    for (auto& [isTag, run] : parts) {
        if (isTag) continue;
        for (auto& word : util::split(run, " ").value_or(std::vector<std::string>{})) {
            for (auto& piece : util::split(word, ",").value_or(std::vector<std::string>{})) {
                // The first pass only collects names: text runs are cut at spaces and commas, and
                // seen makes sure a repeated piece is looked up once, even when it is no item.
                if (piece.empty() || !seen.insert(piece).second) continue;
                const ItemDef* d = itemDef(piece);
                if (d) names.push_back({piece, util::getColorHex(d->mColor)});
            }
        }
    }
    if (names.empty()) return text;
    // Longer names come first because the first match wins below: with "Sword" and "Swordfish"
    // both known, the longer one is coloured whole. Names of equal length keep their order of
    // appearance.
    std::stable_sort(names.begin(), names.end(),
                     [](auto& l, auto& r) { return l.first.size() > r.first.size(); });
    std::string out;
    for (auto& [isTag, run] : parts) {
        if (isTag) {
            out += run;
            continue;
        }
        size_t i = 0;
        while (i < run.size()) {
            bool hit = false;
            for (auto& [name, hex] : names) {
                // Tried at each position of the run, not just at the cuts of the first pass, so
                // once "Sword" is known it is coloured inside "Swords" as well. The name came from
                // the run itself and is written back as it stood.
                if (run.compare(i, name.size(), name) == 0) {
                    out += "<font color='#" + hex + "'>" + name + "</font>";
                    i += name.size();
                    hit = true;
                    break;
                }
            }
            if (!hit) out += run[i++];
        }
    }
    return out;
}

}  // namespace ChatMarkup
