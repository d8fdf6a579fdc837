/*
 * Turns a text of braced lists and records into JSON without running anything in it, then checks
 * that the result has the shape of a server list. parseServerList() calls parseLiteral(), which
 * runs one Reader over the text: value() looks at the next character and hands over to table(),
 * text() or numberValue(), and table() calls value() again for its fields. These methods share one
 * read position and one error, and a failure returns nothing through every level, so a text is
 * either read whole or refused.
 */
#include "app/manager/ServerList.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/Log.h"

namespace serverlist {

namespace {

// Deep enough for any list the platform writes; deeper text is refused rather than recursed.
constexpr int kMaxDepth = 16;

// Serves one text and one call of whole(), since position and error are not reset. It views the
// text without owning it, so the text must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : t_(text) {}

    // A value that reads well is still refused if more than blanks and comments follow it: for "5
    // 6" the value ends at byte 1, skip() moves to byte 2 of 3, and the error is "text after the
    // value at byte 2".
    std::optional<platform::Json> whole(std::string* error) {
        std::optional<platform::Json> v = value(0);
        if (v) {
            skip();
            if (p_ != t_.size()) fail("text after the value");
        }
        if (!error_.empty()) {
            if (error) *error = error_ + " at byte " + std::to_string(p_);
            return std::nullopt;
        }
        return v;
    }

private:
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    bool ok() const { return error_.empty(); }

    // A single '-' is left in place because it may begin a number such as -5; two in a row start a
    // comment.
    void skip() {
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++p_;
            } else if (c == '-' && p_ + 1 < t_.size() && t_[p_ + 1] == '-') {
                // A comment runs to the end of its line.
                while (p_ < t_.size() && t_[p_] != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    static bool wordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string_view word() {
        const size_t start = p_;
        while (p_ < t_.size() && wordChar(t_[p_])) ++p_;
        return t_.substr(start, p_ - start);
    }

    std::optional<platform::Json> value(int depth) {
        skip();
        if (p_ >= t_.size()) {
            fail("value missing");
            return std::nullopt;
        }
        const char c = t_[p_];
        if (c == '{') return table(depth);
        if (c == '"' || c == '\'') return text();
        if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) return numberValue();
        if (wordStart(c)) {
            const std::string_view w = word();
            if (w == "true") return platform::Json(true);
            if (w == "false") return platform::Json(false);
            if (w == "nil") return platform::Json(nullptr);
            fail("'" + std::string(w) + "' is not data");
            return std::nullopt;
        }
        fail(std::string("unexpected '") + c + "'");
        return std::nullopt;
    }

    std::optional<platform::Json> numberValue() {
        const size_t start = p_;
        if (t_[p_] == '-' || t_[p_] == '+') ++p_;
        bool digits = false, real = false;
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits = true;
            } else if (c == '.' || c == 'e' || c == 'E') {
                real = true;
                if ((c == 'e' || c == 'E') && p_ + 1 < t_.size() && (t_[p_ + 1] == '-' || t_[p_ + 1] == '+')) ++p_;
            } else {
                break;
            }
            ++p_;
        }
        if (p_ < t_.size() && wordChar(t_[p_])) digits = false;  // "0x10", "12abc"
        std::string s(t_.substr(start, p_ - start));
        if (!s.empty() && s[0] == '+') s.erase(0, 1);
        if (!digits) {
            fail("malformed number");
            return std::nullopt;
        }
        // Whole numbers stay int64. One outside that range, such as 9223372036854775808, fails
        // from_chars and goes on to strtod, so it becomes a double and may lose its last digits.
        if (!real) {
            int64_t n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc() && end == s.data() + s.size()) return platform::Json(n);
        }
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The loop above lets several points or exponents through, but strtod stops early on them:
        // of 1.2.3 it reads 1.2, and the number is refused.
        if (end != s.c_str() + s.size()) {
            fail("malformed number");
            return std::nullopt;
        }
        return platform::Json(d);
    }

    // The closing quote must be the same kind as the opening one, so the other kind may stand
    // inside unescaped.
    std::optional<platform::Json> text() {
        const char quote = t_[p_++];
        std::string out;
        while (p_ < t_.size()) {
            const char c = t_[p_++];
            if (c == quote) return platform::Json(out);
            if (c == '\n') break;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= t_.size()) break;
            const char e = t_[p_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                case '\'': out += '\''; break;
                default:
                    fail("unknown escape in text");
                    return std::nullopt;
            }
        }
        fail("text not closed");
        return std::nullopt;
    }

    std::optional<platform::Json> table(int depth) {
        // The outermost table has depth 0, so sixteen levels are read and the seventeenth is
        // refused.
        if (depth >= kMaxDepth) {
            fail("nested too deep");
            return std::nullopt;
        }
        ++p_;  // '{'
        platform::Json list = platform::Json::array();
        platform::Json record = platform::Json::object();
        bool named = false, positional = false;
        for (;;) {
            skip();
            if (p_ >= t_.size()) {
                fail("list not closed");
                return std::nullopt;
            }
            if (t_[p_] == '}') {
                ++p_;
                break;
            }
            // name=value, or a positional value.
            const size_t mark = p_;
            std::string name;
            // A word is a field name only if a single '=' follows. Otherwise the position goes
            // back to mark and value() reads the word again, so {true, false} works as a list and
            // a==b fails on the word a.
            if (wordStart(t_[p_])) {
                name = std::string(word());
                skip();
                if (p_ < t_.size() && t_[p_] == '=' && !(p_ + 1 < t_.size() && t_[p_ + 1] == '=')) {
                    ++p_;
                } else {
                    name.clear();
                    p_ = mark;
                }
            }
            std::optional<platform::Json> v = value(depth + 1);
            if (!v) return std::nullopt;
            if (!name.empty()) {
                named = true;
                // A nil field still marks the table as named, so {a=nil} gives an empty object and
                // not an empty array. If a name comes twice, the later non-nil value stays.
                if (!v->is_null()) record[name] = std::move(*v);
            } else {
                positional = true;
                list.push_back(std::move(*v));
            }
            skip();
            // A separator may also stand before the closing brace, as in {1,2,}. At the end of the
            // text neither branch applies and the next round reports the open list.
            if (p_ < t_.size() && (t_[p_] == ',' || t_[p_] == ';')) {
                ++p_;
            } else if (p_ < t_.size() && t_[p_] != '}') {
                fail(std::string("unexpected '") + t_[p_] + "'");
                return std::nullopt;
            }
        }
        if (named && positional) {
            fail("a table mixes named and listed fields");
            return std::nullopt;
        }
        return named ? record : list;
    }

    std::string_view t_;
    size_t p_ = 0;
    std::string error_;
};

}  // namespace

std::optional<platform::Json> parseLiteral(std::string_view text, std::string* error) {
    return Reader(text).whole(error);
}

std::optional<platform::Json> parseServerList(std::string_view text, std::string_view source) {
    std::string error;
    std::optional<platform::Json> v = parseLiteral(text, &error);
    if (!v) {
        platform::log("server list {}: {}", source, error);
        return std::nullopt;
    }
    if (!v->is_array()) {
        platform::log("server list {}: not a list of servers", source);
        return std::nullopt;
    }
    // An empty {} passes as a list with no servers, but {{}} is refused because the inner empty
    // braces read as an array, not a record. A nil entry is refused as well.
    for (const auto& entry : *v) {
        if (!entry.is_object()) {
            platform::log("server list {}: an entry is not a record", source);
            return std::nullopt;
        }
    }
    return v;
}

}  // namespace serverlist
