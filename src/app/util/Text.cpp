#include "app/util/Text.h"

#include <cctype>

#include <utf8.h>

#include "app/util/NameChars.h"

namespace util {

namespace {

bool isAsciiAlnum(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length in bytes of the character that starts with this byte, by its lead bits.
std::size_t leadLength(unsigned char b) {
    // A stray continuation byte counts as length 1, so a caller's position moves forward even in
    // malformed text.
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::optional<std::vector<std::string>> split(std::string_view text, std::string_view delimiter) {
    if (delimiter.empty()) return std::nullopt;
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos) {
            fields.emplace_back(text.substr(from));
            return fields;
        }
        fields.emplace_back(text.substr(from, at - from));
        // Continues after the whole delimiter, so matches do not overlap: "a,,b" cut at "," gives
        // "a", "" and "b".
        from = at + delimiter.size();
    }
}

std::string trimNumber(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
    return std::string(text.substr(0, end));
}

bool isShortInteger(const std::string& text) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-') ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // At most nine characters, sign included, so the largest value is 999999999, which fits a
    // 32-bit int; ten digits might not.
    return text.size() < 10;
}

bool isWellFormedUtf8(std::string_view text) {
    return utf8::find_invalid(text.begin(), text.end()) == text.end();
}

std::size_t utfstrlen(std::string_view text) {
    // The unchecked count below steps by lead bytes and could run past the end of a text cut
    // inside a character.
    if (!isWellFormedUtf8(text)) return 0;
    return static_cast<std::size_t>(utf8::unchecked::distance(text.begin(), text.end()));
}

// Example: in "a中b" with start 2 and count 1, the skip moves pos to 1, the lead byte of 中 adds 3,
// and bytes 1 to 3 are returned.
std::string subUTF8String(std::string_view text, long long start, long long count) {
    std::size_t pos = 0;
    // Skip start - 1 characters.
    for (long long skipped = 1; skipped < start; ++skipped) {
        if (pos >= text.size()) return {};
        pos += leadLength(static_cast<unsigned char>(text[pos]));
    }
    // Skipping over a cut-off last character can leave pos beyond the end, where substr would
    // throw.
    if (pos >= text.size()) return {};
    std::size_t from = pos;
    for (long long taken = 0; taken < count && pos < text.size(); ++taken) {
        pos += leadLength(static_cast<unsigned char>(text[pos]));
    }
    if (pos > text.size()) pos = text.size();
    return std::string(text.substr(from, pos - from));
}

bool checkInvalidChar(std::string_view text, bool symbols) {
    if (symbols) return checkInvalidChar2(text, true);
    if (text.empty()) return false;
    // Malformed text is refused outright rather than counted as zero characters.
    if (!isWellFormedUtf8(text)) return true;
    std::size_t n = utfstrlen(text);
    // i is a character number counted from 1, as subUTF8String expects, not a byte offset.
    for (std::size_t i = 1; i <= n; ++i) {
        if (!isAllowedNameChar(subUTF8String(text, static_cast<long long>(i), 1))) return true;
    }
    return false;
}

bool checkInvalidChar2(std::string_view text, bool symbols) {
    if (!isWellFormedUtf8(text)) return true;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // This branch also meets the continuation bytes of characters led by 0xC0 to 0xE3. For é
        // (C3 A9) the lead passes below, then A9 is judged here: accepted with symbols, refused
        // without.
        if (b < 0xC0) {
            if (!symbols && !isAsciiAlnum(b)) return true;
            ++i;
        } else if (b >= 0xE4 && b <= 0xEF) {
            for (std::size_t k = 1; k <= 2; ++k) {
                if (i + k >= text.size()) return true;
                auto c = static_cast<unsigned char>(text[i + k]);
                if (c < 0x80 || c > 0xBF) return true;
            }
            // The whole character is consumed, so its continuation bytes never reach the ASCII
            // test above.
            i += 3;
        } else if (b >= 0xF0) {
            return true;
        } else {
            ++i;  // leads 0xC0 to 0xE3 pass on their own
        }
    }
    return false;
}

std::string decimal2Hex(int digit) {
    if (digit >= 0 && digit <= 9) return std::string(1, static_cast<char>('0' + digit));
    if (digit >= 10 && digit <= 15) return std::string(1, static_cast<char>('A' + digit - 10));
    return std::to_string(digit);
}

std::string getColorHex(int64_t color) {
    std::string out;
    for (int shift : {16, 8, 0}) {
        // Bits above the lowest 24 are dropped. For 0xFF8000 the channels are 255, 128 and 0; 128
        // gives 8 and 0, and the result is "FF8000".
        int channel = static_cast<int>((color >> shift) & 0xFF);
        out += decimal2Hex(channel / 16);
        out += decimal2Hex(channel % 16);
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    // Must come before the append, because the unchecked version does not validate the code point.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    utf8::unchecked::append(cp, std::back_inserter(out));
}

std::string unicode_to_utf8(std::string_view text) {
    auto escapeAt = [&](std::size_t i, uint32_t& cp) {
        // The length test comes first, so the reads that follow stay inside the text.
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
        for (std::size_t k = 2; k < 6; ++k) {
            if (!isHexDigit(text[i + k])) return false;
        }
        // Four checked hex digits always parse and give at most 0xFFFF, so stoul cannot throw
        // here.
        cp = static_cast<uint32_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
        return true;
    };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        if (escapeAt(i, cp)) {
            i += 6;
            uint32_t low = 0;
            // If the next escape is no low surrogate, i stays on it and the next round reads it by
            // itself.
            if (cp >= 0xD800 && cp <= 0xDBFF && escapeAt(i, low) && low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            appendUtf8(out, cp);
        } else {
            // Not a copy of the byte: 0xE9 is taken as U+00E9 and written as C3 A9.
            appendUtf8(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

}  // namespace util
