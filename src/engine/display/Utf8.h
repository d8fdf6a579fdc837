#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Decodes the code point at `pos` and moves `pos` past it. Malformed bytes decode as U+FFFD one
// byte at a time, so text from outside never stops a layout.
inline char32_t next(std::string_view s, size_t& pos) {
    auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t c = b(pos);
    if (c < 0x80) { ++pos; return c; }
    int len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (len == 0 || (c >= 0xF8) || pos + len > s.size()) { ++pos; return 0xFFFD; }
    char32_t cp = c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        uint8_t t = b(pos + i);
        if ((t & 0xC0) != 0x80) { ++pos; return 0xFFFD; }
        cp = (cp << 6) | (t & 0x3F);
    }
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return 0xFFFD; }
    pos += len;
    return cp;
}

inline void append(std::string& out, char32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace engine::utf8
