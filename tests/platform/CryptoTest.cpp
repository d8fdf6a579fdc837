/*
 * Checks the Base64 and digest helpers against published answers. Texts are coded and decoded
 * back, malformed Base64 must yield no value, and digests of a file must equal those of the same
 * bytes in memory. A missing file must yield no digest.
 */
#include "platform/Crypto.h"

#include "platform/Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

TEST(Crypto, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {"{\"ShieldMusic\":1}", "eyJTaGllbGRNdXNpYyI6MX0="},
    };
    for (const auto& [plain, coded] : vectors) {
        SCOPED_TRACE(coded);
        EXPECT_EQ(platform::base64Encode(plain), coded);
        auto back = platform::base64Decode(coded);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
    // 31 is odd, so each run of 256 bytes holds every byte value once. The length leaves remainder
    // 1 by three, so the coded text also ends in padding.
    std::string big(1 << 16, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    EXPECT_EQ(*platform::base64Decode(platform::base64Encode(big)), big);
}

TEST(Crypto, Base64RefusesTextOutsideTheAlphabet) {
    // Wrong lengths, whitespace, misplaced or surplus padding and the URL-safe letters "-" and "_"
    // are all refused rather than skipped.
    const char* bad[] = {"Zg=", "Zm9", "Zm9v\n", "Zm 9", "Zm9v====", "=Zm9", "Zg=a", "Z===", "Zm-_", "Zm9v*A=="};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::base64Decode(text).has_value());
    }
}

TEST(Crypto, DigestsOfDataAndFiles) {
    EXPECT_EQ(platform::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(platform::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(platform::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    platform_test::TempDir dir;
    // Larger than one read piece, so the pieces are chained.
    std::string data(200'000, 'a');
    ASSERT_TRUE(platform::writeFile(dir / "pkg.zip", data));
    EXPECT_EQ(*platform::md5FileHex(dir / "pkg.zip"), platform::md5Hex(data));
    EXPECT_EQ(*platform::sha256FileHex(dir / "pkg.zip"), platform::sha256Hex(data));
    EXPECT_FALSE(platform::sha256FileHex(dir / "missing.zip").has_value());
}
