/*
 * Encodes and decodes Base64 and computes hex digests on top of OpenSSL's EVP calls. Base64 goes
 * through in large pieces cut at whole groups, so the pieces join without fill in the middle. The
 * digest functions share one routine that owns the context and takes its input from a callback,
 * which hands over either a block of memory or a file piece by piece.
 */
#include "platform/Crypto.h"

#include "platform/Log.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>

namespace platform {

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes make (4 + 2) / 3 = 2 groups,
    // so 8 characters.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length; feed large inputs in whole groups of three.
    constexpr size_t kChunk = 3 * (1 << 20);
    size_t written = 0;
    for (size_t pos = 0; pos < bytes.size(); pos += kChunk) {
        size_t n = std::min(kChunk, bytes.size() - pos);
        // EVP_EncodeBlock also writes a NUL after its characters. The next piece overwrites it,
        // and after the last one it falls on the string's own terminator.
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                       reinterpret_cast<const unsigned char*>(bytes.data() + pos),
                                                       static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

namespace {
bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t fill = 0;
    // "TWE=" has a fill of 1: its group decodes to 3 bytes, of which the last is cut off and 2
    // remain.
    if (!text.empty() && text.back() == '=') fill = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    // Checked here because EVP_DecodeBlock skips white space at the ends. An "=" before the fill
    // is refused too.
    for (size_t i = 0; i < text.size() - fill; ++i)
        if (!isBase64Char(text[i])) return std::nullopt;
    if (text.empty()) return std::string();
    std::string out(text.size() / 4 * 3, '\0');
    constexpr size_t kChunk = 4 * (1 << 20);
    size_t written = 0;
    for (size_t pos = 0; pos < text.size(); pos += kChunk) {
        size_t n = std::min(kChunk, text.size() - pos);
        int got = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                  reinterpret_cast<const unsigned char*>(text.data() + pos), static_cast<int>(n));
        if (got < 0) return std::nullopt;
        written += static_cast<size_t>(got);
    }
    // EVP_DecodeBlock counts the fill as zero bytes.
    out.resize(written - fill);
    return out;
}

namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string hex(const unsigned char* data, unsigned int size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// feed gets an update function and passes it the data; when feed returns false there is no digest.
// The context is freed on every way out.
template <typename Feed>
std::optional<std::string> digest(const EVP_MD* md, Feed&& feed) {
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return std::nullopt;
    if (!feed([&](const void* p, size_t n) { return EVP_DigestUpdate(ctx.get(), p, n) == 1; })) return std::nullopt;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out, &size) != 1) return std::nullopt;
    return hex(out, size);
}

std::string digestOf(const EVP_MD* md, std::string_view data) {
    auto r = digest(md, [&](auto&& update) { return update(data.data(), data.size()); });
    return r ? *r : std::string();
}

std::optional<std::string> digestOfFile(const EVP_MD* md, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("digest: cannot open '{}'", path);
        return std::nullopt;
    }
    return digest(md, [&](auto&& update) {
        std::array<char, 64 * 1024> buf;
        while (in) {
            in.read(buf.data(), buf.size());
            // The last read comes up short and puts the stream in a failed state, yet its bytes
            // count: 100,000 bytes arrive as 65,536 and then 34,464.
            if (in.gcount() > 0 && !update(buf.data(), static_cast<size_t>(in.gcount()))) return false;
        }
        // The loop also ends at the end of the file, so only bad() tells a read error.
        if (in.bad()) {
            log("digest: cannot read '{}'", path);
            return false;
        }
        return true;
    });
}

}  // namespace

std::string md5Hex(std::string_view data) { return digestOf(EVP_md5(), data); }
std::string sha256Hex(std::string_view data) { return digestOf(EVP_sha256(), data); }
std::optional<std::string> md5FileHex(const std::string& path) { return digestOfFile(EVP_md5(), path); }
std::optional<std::string> sha256FileHex(const std::string& path) { return digestOfFile(EVP_sha256(), path); }

}  // namespace platform
