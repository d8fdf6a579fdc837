#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// Fields between plain-text occurrences of the delimiter; empty fields stay, so n delimiters give
// n + 1 fields and an empty text gives one empty field. An empty delimiter gives nothing.
std::optional<std::vector<std::string>> split(std::string_view text, std::string_view delimiter);

// The text without its trailing run of decimal digits ("v003" -> "v").
std::string trimNumber(std::string_view text);

// True when the whole text is well-formed UTF-8 (no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF).
bool isWellFormedUtf8(std::string_view text);

// Number of characters. A text that is not well-formed UTF-8 (including one that ends inside a
// character) counts 0.
std::size_t utfstrlen(std::string_view text);

// `count` characters starting with character number `start` (from 1; 1 or less starts at the
// first byte). Fewer characters than start - 1 give the empty text; the end of the text ends the
// cut early. Never cuts inside a character of well-formed text.
std::string subUTF8String(std::string_view text, long long start, long long count = 1);

// True when the text holds a forbidden character. Without symbols every character must be in the
// allowed-character list (role and guild names, guild descriptions); with symbols the byte-level
// test of checkInvalidChar2 is used (chat, guild notice). A text that is not well-formed UTF-8 is
// always invalid; the empty text never is.
bool checkInvalidChar(std::string_view text, bool symbols = false);

// The byte-level test: ASCII letters and digits (and every byte below 0xC0 with symbols), lead
// bytes 0xC0 to 0xE3, and three-byte characters led by 0xE4 to 0xEF pass; characters of four or
// more bytes fail. Malformed UTF-8 fails.
bool checkInvalidChar2(std::string_view text, bool symbols = false);

// "0" to "9", "A" to "F" for 0 to 15; other numbers as decimal text.
std::string decimal2Hex(int digit);

// Decimal digits with an optional leading "-", fewer than 10 characters: a number that std::stoi
// reads whole (an item's type id written as text).
bool isShortInteger(const std::string& text);

// Six upper-case hexadecimal digits (red, green, blue) of a 0xRRGGBB colour, without "#".
std::string getColorHex(int64_t color);
// A colour from data: a value that is not a number gives "000".
template <typename JsonValue>
std::string getColorHexOf(const JsonValue& value) {
    if (!value.is_number()) return "000";
    return getColorHex(value.template get<int64_t>());
}

// Writes every backslash-"u"-four-hex-digits escape as the UTF-8 bytes of its code point (a high
// and low surrogate escape pair becomes the one character they stand for, a lone surrogate
// U+FFFD); any other byte is read as the code point of its own value. Web answers should be read
// with util::decode, which handles the escapes itself; this stays as a helper for plain texts.
std::string unicode_to_utf8(std::string_view text);

// Appends the UTF-8 bytes of a code point (U+FFFD for values that are no character).
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace util
