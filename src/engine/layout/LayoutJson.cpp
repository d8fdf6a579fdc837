/*
 * Recursive-descent JSON parsing in one pass: a reader keeps a cursor and an end pointer, and its
 * grammar methods consume their part of the text or return false at the first mismatch, which
 * unwinds to an empty optional. A first character picks the method for a value, and containers
 * call back into that choice one depth further. After a false, neither the cursor nor the output
 * value may be used, since both can be left half way. Keys and strings are copied out, so the text
 * need only live through the call.
 */
#include "engine/layout/LayoutJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace engine::layout {

using platform::Json;

namespace {

// The text need not end in a zero byte, so p_ is compared with end_ before a character is read.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool document(Json& out) {
        // The length test comes first, so a text shorter than three bytes is not read past its
        // end. Char literals keep the comparison right whether char is signed or not.
        if (end_ - p_ >= 3 && p_[0] == '\xEF' && p_[1] == '\xBB' && p_[2] == '\xBF') p_ += 3;
        if (!value(out, 0)) return false;
        space();
        // The library takes a zero byte for the end of the text.
        return p_ == end_ || *p_ == '\0';
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // After the space, the character c (taken) or not.
    bool take(char c) {
        space();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // Only the word itself is compared: "truex" passes here, and the x then fails in the caller,
    // which expects a separator, a closing bracket or the end.
    bool literal(std::string_view word) {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    // depth is the number of containers already open. It is 0 for the document, so the outermost
    // object or array runs at depth 1.
    bool value(Json& out, int depth) {
        space();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = Json(std::move(s));
                return true;
            }
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = nullptr; return literal("null");
            default: return number(out);
        }
    }

    // Members and items are gathered in scratch lists kept per depth, then moved into a value
    // reserved to their count: one allocation a container instead of one per doubling.
    template <class List>
    static List& scratch(std::vector<List>& lists, int depth) {
        if (lists.size() <= size_t(depth)) lists.resize(size_t(depth) + 1);
        List& l = lists[size_t(depth)];
        // clear keeps the capacity, so the next container at this depth can fill the list without
        // allocating again.
        l.clear();
        return l;
    }

    bool object(Json& out, int depth) {
        // 512 nested containers pass and the 513th fails, which bounds the recursion and with it
        // the stack.
        if (depth > kMaxJsonDepth) return false;
        ++p_;
        scratch(members_, depth);
        if (take('}')) {
            out = Json(Json::value_t::object);
            return true;
        }
        for (;;) {
            space();
            // A key must follow each comma, so the trailing comma in {"a":1,} ends here.
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            if (!take(':')) return false;
            Json v;
            if (!value(v, depth)) return false;
            // The scratch list may have moved while the value was read (a deeper list is its own).
            auto& list = members_[size_t(depth)];
            // A repeated key keeps its first place and takes the last value.
            auto same = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.first == key; });
            // For {"a":1,"b":2,"a":3} the list ends as a = 3, b = 2.
            if (same != list.end()) same->second = std::move(v);
            else list.emplace_back(std::move(key), std::move(v));
            if (take('}')) break;
            if (!take(',')) return false;
        }
        auto& list = members_[size_t(depth)];
        out = Json(Json::value_t::object);
        // out has just been made an object, so the pointer is not null.
        auto& o = *out.get_ptr<Json::object_t*>();
        o.reserve(list.size());
        // The base container's emplace_back appends without the key search of the ordered map's
        // own insertion. That is sound only because the loop above has left each key in the list
        // once.
        for (auto& [k, v] : list) o.Json::object_t::Container::emplace_back(std::move(k), std::move(v));
        list.clear();
        return true;
    }

    bool array(Json& out, int depth) {
        if (depth > kMaxJsonDepth) return false;
        ++p_;
        scratch(items_, depth);
        if (take(']')) {
            out = Json(Json::value_t::array);
            return true;
        }
        for (;;) {
            Json v;
            if (!value(v, depth)) return false;
            // The list is looked up after value returns, because a nested array can grow items_
            // and move its lists. In [1,] the value after the comma is a bracket, which number
            // refuses.
            items_[size_t(depth)].push_back(std::move(v));
            if (take(']')) break;
            if (!take(',')) return false;
        }
        auto& list = items_[size_t(depth)];
        out = Json(Json::value_t::array);
        auto& a = *out.get_ptr<Json::array_t*>();
        a.reserve(list.size());
        for (Json& v : list) a.push_back(std::move(v));
        list.clear();
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The four hex digits after "\u".
    bool codeUnit(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex(p_[i]);
            if (d < 0) return false;
            // The most significant digit comes first: 00E9 gives 0, 0, 14, then 14 * 16 + 9 = 233.
            out = out << 4 | unsigned(d);
        }
        p_ += 4;
        return true;
    }

    // escape has ruled out lone surrogates before this is called. U+00E9 takes the second branch:
    // 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
    static void appendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | cp >> 6);
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | cp >> 12);
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | cp >> 18);
            s += char(0x80 | (cp >> 12 & 0x3F));
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    bool escape(std::string& s) {
        if (p_ == end_) return false;
        switch (*p_++) {
            case '"': s += '"'; return true;
            case '\\': s += '\\'; return true;
            case '/': s += '/'; return true;
            case 'b': s += '\b'; return true;
            case 'f': s += '\f'; return true;
            case 'n': s += '\n'; return true;
            case 'r': s += '\r'; return true;
            case 't': s += '\t'; return true;
            case 'u': {
                unsigned cp = 0;
                if (!codeUnit(cp)) return false;
                // A low surrogate with no high one before it.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(s, cp);
                return true;
            }
            default: return false;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (the lead byte at p_).
    bool multiByte() {
        const auto b = [&](ptrdiff_t i) { return uint8_t(p_[i]); };
        const uint8_t lead = b(0);
        int n;
        uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
        // C0 and C1 could only begin an overlong form, and 80 to BF are continuation bytes; as
        // leads they end in the last branch.
        if (lead >= 0xC2 && lead <= 0xDF) n = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            // After E0 a second byte below A0 would be overlong; after ED one above 9F would
            // encode a surrogate.
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
            // U+10FFFF.
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The length test stands first, so the bytes after the lead are read only when they exist.
        if (end_ - p_ < n || b(1) < lo || b(1) > hi) return false;
        for (int i = 2; i < n; ++i)
            if (b(i) < 0x80 || b(i) > 0xBF) return false;
        p_ += n;
        return true;
    }

    bool string(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            // Plain text between escapes is appended as one run instead of byte by byte.
            const char* run = p_;
            while (p_ != end_) {
                // Unsigned, or bytes from 0x80 up could be negative and count as control
                // characters.
                const auto c = uint8_t(*p_);
                if (c == '"' || c == '\\' || c < 0x20) break;
                if (c < 0x80) ++p_;
                else if (!multiByte()) return false;
            }
            s.append(run, p_);
            // An unclosed string or a raw control character, such as a line break, which JSON
            // allows only as an escape.
            if (p_ == end_ || uint8_t(*p_) < 0x20) return false;
            // This takes the quote or the backslash, so escape starts at the character after it.
            if (*p_++ == '"') return true;
            if (!escape(s)) return false;
        }
    }

    bool digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    bool number(Json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: 01 ends after the 0, and the caller then refuses the 1.
        if (*p_ == '0') ++p_;
        else if (*p_ < '1' || *p_ > '9' || !digits()) return false;
        // A point or an exponent makes a double even of a whole value, as in 1.0 or 1e2.
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            whole = false;
        }
        // Whole numbers in range are integers (unsigned when not negative), the rest doubles.
        if (whole) {
            if (negative) {
                int64_t v = 0;
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc{} && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                uint64_t v = 0;
                // 18446744073709551615 is the largest value kept here; one more is out of range
                // and falls through to the double.
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc{} && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        // from_chars reports overflow and underflow alike and leaves d unchanged. strtod tells
        // them apart: 1e-400 gives 0 and is kept, 1e400 gives infinity and is refused below. The
        // string copy supplies the terminating zero strtod needs.
        if (r.ec == std::errc::result_out_of_range) {
            // Underflow to zero (or the nearest subnormal), as strtod gives it.
            d = std::strtod(std::string(start, p_).c_str(), nullptr);
        } else if (r.ec != std::errc{} || r.ptr != p_) {
            return false;
        }
        if (!std::isfinite(d)) return false;  // the library refuses an overflow too
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
    // Indexed by depth. One container at most is open at a given depth, so siblings can share a
    // list.
    std::vector<std::vector<std::pair<std::string, Json>>> members_;
    std::vector<std::vector<Json>> items_;
};

}  // namespace

std::optional<Json> readJson(std::string_view text) {
    Json out;
    if (!Reader(text).document(out)) return std::nullopt;
    return out;
}

}  // namespace engine::layout
