// A large sheet is copied by the frames drawn, each read from its file alone; a small one, or a
// draw that is no frame of it, copies the whole picture.
#include <gtest/gtest.h>

#include "TestAssets.h"

#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"
#include "engine/render/OffscreenTarget.h"

using namespace engine;

namespace {

class SdlSheetPartsTest : public ::testing::Test {
protected:
    testassets::ScratchRes res{"sdl_parts"};
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAllTextures();
    }
    // A sheet of w x h pixels (pixel (x, y) is (x, y, 100, 255) in 8 bits) with two frames.
    std::shared_ptr<Texture> sheet(const std::string& name, int w, int h) {
        res.image("images/" + name + ".png", w, h);
        res.write("images/" + name + ".json",
                  R"({"image": ")" + name + R"(.png", "frames": {
                      "a": {"x": 0, "y": 0, "w": 16, "h": 8},
                      "b": {"x": 512, "y": 200, "w": 32, "h": 4}}})");
        EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/" + name + ".plist"));
        return TextureCache::instance().getTextureForKey("images/" + name + ".png");
    }
    static void draw(SdlRenderer& r, const std::string& frame, bool grey = false) {
        auto f = SpriteFrameCache::instance().getSpriteFrameByName(frame);
        ASSERT_NE(f, nullptr);
        DrawStyle st;
        st.grey = grey;
        r.beginFrame({0, 0, 0, 255});
        r.drawTexture(AffineTransform::identity(), *f->texture(), f->rect(),
                      {0, 0, f->rect().size.width, f->rect().size.height}, st);
        r.endFrame();
    }
};

TEST_F(SdlSheetPartsTest, ALargeSheetIsCopiedByTheFramesDrawn) {
    OffscreenTarget t(64, 16);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    auto tex = sheet("big", 1024, 512);  // 2 MiB whole
    ASSERT_NE(tex, nullptr);
    draw(r, "b");
    EXPECT_EQ(r.textureBytes(), 32u * 4 * 4) << "frame b alone";
    // Texel (5, 1) of b is the sheet's (517, 201); drawn at the bottom left of the target.
    EXPECT_EQ(t.pixel(5, 13), 0x05C964u) << "517 and 201 in 8 bits: 5 and 201";
    EXPECT_EQ(t.pixel(31, 15), 0x1FCB64u) << "texel (543, 203)";
    draw(r, "a");
    EXPECT_EQ(r.textureBytes(), 32u * 4 * 4 + 16 * 8 * 4);
    EXPECT_EQ(t.pixel(15, 15), 0x0F0764u) << "a's texel (15, 7)";
    draw(r, "b", true);
    EXPECT_EQ(r.textureBytes(), 2 * 32u * 4 * 4 + 16 * 8 * 4) << "and b's grey copy";
    const uint32_t g = t.pixel(5, 13) & 0xFF;
    EXPECT_EQ(t.pixel(5, 13), g * 0x010101u) << "grey";
    EXPECT_EQ(g, (5u * 77 + 201 * 150 + 100 * 29) >> 8);

    // b drawn on, a left alone: a's copy goes once idle, b's stay.
    for (uint64_t i = 0; i < SdlRenderer::kIdleFrames + 120; ++i) draw(r, "b");
    EXPECT_EQ(r.textureBytes(), 2 * 32u * 4 * 4);
    draw(r, "a");
    EXPECT_EQ(t.pixel(15, 15), 0x0F0764u) << "read from the file again";

    // A draw that is no frame of the sheet copies it whole.
    r.beginFrame({0, 0, 0, 255});
    r.drawTexture(AffineTransform::identity(), *tex, {500, 0, 40, 16}, {0, 0, 40, 16}, {});
    r.endFrame();
    EXPECT_EQ(r.textureBytes(), 2 * 32u * 4 * 4 + 16 * 8 * 4 + 1024u * 512 * 4);
    EXPECT_EQ(t.pixel(39, 0), 0x1B0064u) << "texel (539, 0)";

    // Released, the sheet's part copies go with it.
    tex.reset();
    clear();
    EXPECT_EQ(r.textureBytes(), 0u);
}

TEST_F(SdlSheetPartsTest, AFrameGivenAgainElsewhereIsCopiedFromItsNewPlace) {
    OffscreenTarget t(64, 16);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    auto tex = sheet("big", 1024, 512);
    draw(r, "b");
    EXPECT_EQ(t.pixel(5, 13), 0x05C964u) << "texel (517, 201)";
    // The sheet's description changes (a download), its picture stays loaded.
    SpriteFrameCache::instance().removeSpriteFramesFromFile("images/big.plist");
    res.write("images/big.json", R"({"image": "big.png", "frames": {
                  "b": {"x": 600, "y": 100, "w": 32, "h": 4}, "a": {"x": 0, "y": 0, "w": 16, "h": 8}}})");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/big.plist"));
    ASSERT_EQ(TextureCache::instance().getTextureForKey("images/big.png"), tex);
    draw(r, "b");
    EXPECT_EQ(t.pixel(5, 13), 0x5D6564u) << "texel (605, 101): 93 and 101 in 8 bits";
    EXPECT_EQ(r.textureBytes(), 32u * 4 * 4) << "the old region's copy is gone";
}

TEST_F(SdlSheetPartsTest, ASmallSheetIsCopiedWhole) {
    OffscreenTarget t(64, 16);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    ASSERT_NE(sheet("small", 1024, 255), nullptr);  // just under kPartCopyBytes
    static_assert(1024 * 255 * 4 < SdlRenderer::kPartCopyBytes);
    draw(r, "a");
    EXPECT_EQ(r.textureBytes(), 1024u * 255 * 4);
    draw(r, "b");
    EXPECT_EQ(r.textureBytes(), 1024u * 255 * 4) << "b is drawn from the same copy";
}

TEST_F(SdlSheetPartsTest, AFrameOfALargeJpgSheetIsCutFromTheWholePicture) {
    OffscreenTarget t(64, 16);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    res.image("images/photo.jpg", 1024, 512);
    res.write("images/photo.json",
              R"({"image": "photo.jpg", "frames": {"b": {"x": 512, "y": 300, "w": 32, "h": 4}}})");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/photo.plist"));
    draw(r, "b");
    EXPECT_EQ(r.textureBytes(), 32u * 4 * 4);
    const uint32_t p = t.pixel(5, 13);
    EXPECT_NEAR(int(p >> 16), 5, 6) << "red of texel (517, 301) in 8 bits, give or take the JPG's loss";
    EXPECT_NEAR(int((p >> 8) & 0xFF), 45, 6);
}

}  // namespace
