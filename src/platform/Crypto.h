#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard Base64 (RFC 4648 alphabet, "=" fill) of the bytes.
std::string base64Encode(std::string_view bytes);
// The bytes of a standard Base64 text, or nothing when its length is not a multiple of four or it
// holds a character outside the alphabet (fill only at the end).
std::optional<std::string> base64Decode(std::string_view text);

// Lower-case hexadecimal digests of data.
std::string md5Hex(std::string_view data);
std::string sha256Hex(std::string_view data);
// Digests of a file's contents, read in pieces; nothing when the file cannot be read.
std::optional<std::string> md5FileHex(const std::string& path);
std::optional<std::string> sha256FileHex(const std::string& path);

}  // namespace platform
