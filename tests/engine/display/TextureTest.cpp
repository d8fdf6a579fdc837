/*
 * Checks how textures are loaded, measured, cached and replaced by placeholders, and how sheet
 * frames are cut from them. The tests write files into a scratch folder, ask the two shared caches
 * for them by name, then compare sizes, decoded pixels and captured log lines. The caches outlive
 * a test, so the fixture empties both before and after each one. They also remember misses: a test
 * that adds a file after a failed lookup has to call platform::filesChanged() before the new file
 * is seen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "TestAssets.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"
#include "platform/Files.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// Pixel (x, y) of an RGBA32 surface as 0xRRGGBBAA (0 outside or without one); frees the surface.
uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    uint32_t v = 0;
    if (s && x >= 0 && y >= 0 && x < s->w && y < s->h) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        // Built byte by byte, so the result doesn't depend on the machine's byte order: bytes 3,
        // 2, 100, 255 give 0x030264FF.
        v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    SDL_FreeSurface(s);
    return v;
}

// Hears the textures made, as a backend does, and reads a pixel while they still have theirs.
struct MadeTextures : render::ResourceListener {
    struct Made {
        std::string name;
        bool hadPixels;
        uint32_t pixel;
    };
    std::vector<Made> made;
    void resourceReleased(uint64_t) override {}
    void textureMade(const Texture& t) override {
        SDL_Surface* s = t.surface();
        // The surface from surface() is only tested for presence, since it belongs to the texture.
        // The one from loadPixels() is the caller's, and pixelAt frees it.
        made.push_back({t.name(), s != nullptr, s ? pixelAt(t.loadPixels(), 1, 1) : 0});
    }
};

// A texture of pixels made in memory, settled as the caches settle theirs.
std::shared_ptr<Texture> solid(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0x10, 0x20, 0x30, 255));
    // The surface is handed to the texture and must not be freed here. Once settled, the texture
    // has a size but no surface.
    auto t = std::make_shared<Texture>("drawn", s);
    t->settle();
    return t;
}

class TextureTest : public ::testing::Test {
protected:
    testassets::ScratchRes res{"tex"};
    // The member res is built before SetUp and destroyed after TearDown, so the resolver is in
    // place whenever the caches are emptied.
    void SetUp() override {
        TextureCache::instance().removeAllTextures();
        SpriteFrameCache::instance().removeAll();
    }
    void TearDown() override {
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAllTextures();
    }
};

TEST_F(TextureTest, LoadsPngAndJpgAndCaches) {
    res.image("images/a.png", 8, 4);
    res.image("images/b.jpg", 16, 16);
    auto& cache = TextureCache::instance();
    auto a = cache.addImage("images/a.png");
    EXPECT_FALSE(a->isPlaceholder());
    EXPECT_EQ(a->pixelsWide(), 8);
    EXPECT_EQ(a->pixelsHigh(), 4);
    EXPECT_EQ(pixelAt(a->loadPixels(), 3, 2), 0x030264FFu);
    // Compares shared pointers: the second request must return the very same texture, not an equal
    // one.
    EXPECT_EQ(cache.addImage("images/a.png"), a);
    auto b = cache.addImage("images/b.jpg");
    EXPECT_FALSE(b->isPlaceholder());
    EXPECT_EQ(b->pixelsWide(), 16);
    EXPECT_EQ(cache.size(), 2u);
    // The local a still holds its texture, so only b's loses its last user outside the cache.
    b.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 1u) << "only the texture still held stays";
}

TEST_F(TextureTest, PixelsAreHandedToTheBackendsOnceAndThenFreed) {
    res.image("images/sheet.png", 32, 16);
    auto& cache = TextureCache::instance();
    std::shared_ptr<Texture> before = cache.addImage("images/sheet.png");  // no backend listening
    MadeTextures backend;
    // The local before keeps the first texture alive, but emptying the cache makes the next
    // addImage load the file anew, this time with the backend listening.
    cache.removeAllTextures();
    auto t = cache.addImage("images/sheet.png");
    auto missing = cache.addImage("images/none.png");
    auto drawn = solid(4, 4);
    // A file is decoded by the backend that draws it, not when loaded; pixels made in memory
    // are handed over at once.
    ASSERT_EQ(backend.made.size(), 2u);
    EXPECT_EQ(backend.made[0].name, "images/none.png");
    EXPECT_TRUE(backend.made[0].hadPixels) << "the placeholder";
    EXPECT_EQ(backend.made[1].name, "drawn");
    // The colour solid() filled in, read inside the callback; by the time the loop below runs, the
    // surface is gone.
    EXPECT_EQ(backend.made[1].pixel, 0x102030FFu);
    for (const auto& tex : {before, t, missing, drawn}) {
        SCOPED_TRACE(tex->name());
        EXPECT_EQ(tex->surface(), nullptr) << "no pixels kept";
        EXPECT_GT(tex->pixelsWide(), 0) << "the size stays";
    }
    EXPECT_EQ(t->pixelsWide(), 32);
    EXPECT_EQ(t->pixelsHigh(), 16);
    EXPECT_EQ(pixelAt(t->loadPixels(), 5, 7), 0x050764FFu) << "decoded again on request";
    EXPECT_EQ(pixelAt(missing->loadPixels(), 0, 0), 0xFF00FFFFu) << "the placeholder's border drawn again";
    // A file replaced by one of another size gives no pixels for the old texture.
    res.image("images/sheet.png", 8, 8);
    // The texture still records 32 x 16 while the file is now 8 x 8, so the decoded picture no
    // longer fits the size that callers rely on.
    SDL_Surface* changed = t->loadPixels();
    EXPECT_EQ(changed, nullptr);
    // Null when the test passes, which SDL_FreeSurface accepts; this only frees something if the
    // expectation above failed.
    SDL_FreeSurface(changed);
}

TEST_F(TextureTest, OnlyTheHeaderIsReadWithOrWithoutABackend) {
    res.image("images/wide.png", 300, 7);
    res.image("images/tall.jpg", 9, 200);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length 16 is needed because the literal contains zero bytes, at which a plain C
    // string would end. It holds a PNG header chunk's length and type, then the width 0x100 = 256
    // and the height 0x40 = 64.
    png += std::string("\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x40", 16);
    res.write("images/header_only.png", png + "no image data follows");
    // 8 signature bytes, 8 of chunk length and type and 4 of width make 20, so the height is
    // missing and no size can be read.
    res.write("images/short.png", png.substr(0, 20));  // cut inside the size
    res.write("images/fake.jpg", "\xff\xd8\xff\xe0\x00");
    struct Case {
        const char* name;
        int w, h;  // 0: a placeholder
    };
    const Case cases[] = {
        {"images/wide.png", 300, 7},
        {"images/tall.jpg", 9, 200},
        {"images/header_only.png", 256, 64},  // not decoded, so not found damaged
        {"images/short.png", 0, 0},
        {"images/fake.jpg", 0, 0},
    };
    auto& cache = TextureCache::instance();
    for (bool listening : {false, true}) {
        // The listener exists only while this optional holds one, so the first pass runs headless
        // and the second one starts with an empty list.
        std::optional<MadeTextures> backend;
        if (listening) backend.emplace();
        // Without this the second pass would be answered from the cache and the backend would hear
        // of no placeholders.
        cache.removeAllTextures();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listening ? ", a backend listening" : ", headless"));
            platform::LogCapture log;
            auto t = cache.addImage(c.name);
            EXPECT_EQ(t->isPlaceholder(), c.w == 0);
            EXPECT_EQ(t->surface(), nullptr);
            if (c.w == 0) continue;
            EXPECT_EQ(t->pixelsWide(), c.w);
            EXPECT_EQ(t->pixelsHigh(), c.h);
            EXPECT_TRUE(log.lines().empty());
        }
        if (backend) {
            EXPECT_EQ(backend->made.size(), 2u) << "the two placeholders only: no file decoded";
        }
    }
    // Column 299 wraps to 43 (0x2B) and row 6 stays 6, with blue 100 (0x64).
    EXPECT_EQ(pixelAt(cache.addImage("images/wide.png")->loadPixels(), 299, 6), 0x2B0664FFu) << "decoded on request";
}

TEST_F(TextureTest, MissingOrMalformedImageGivesPlaceholderAndOneLine) {
    res.write("images/broken.png", "\x89PNG not really");
    res.write("images/empty.png", "");
    auto& cache = TextureCache::instance();
    for (std::string name : {"images/none.png", "images/broken.png", "images/empty.png", ""}) {
        SCOPED_TRACE(name);
        platform::LogCapture log;
        auto t = cache.addImage(name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_GT(t->pixelsWide(), 0);
        EXPECT_EQ(t->placeholderLabel(), name);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("placeholder"), std::string::npos);
        // The placeholder is cached under the name like any texture, so asking again neither
        // retries the file nor logs.
        cache.addImage(name);
        EXPECT_EQ(log.lines().size(), 1u) << "reported once";
    }
}

TEST_F(TextureTest, ArtArrivingLaterReplacesThePlaceholder) {
    platform::LogCapture log;
    auto& cache = TextureCache::instance();
    EXPECT_TRUE(cache.addImage("images/late.png")->isPlaceholder());
    res.image("images/late.png", 5, 5);
    EXPECT_TRUE(cache.addImage("images/late.png")->isPlaceholder()) << "the miss is kept until files change";
    // Writing the file isn't enough: the remembered miss is only given up after this call, as the
    // expectation before it shows.
    platform::filesChanged();  // as a download does once it has placed its files
    auto t = cache.addImage("images/late.png");
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->pixelsWide(), 5);
}

TEST_F(TextureTest, SheetFramesTrimAndLookup) {
    res.image("images/ui.png", 64, 32);
    res.write("images/ui.json", R"({"image": "ui.png", "frames": {
        "ok.png": {"x": 0, "y": 0, "w": 20, "h": 10},
        "trim.png": {"x": 20, "y": 4, "w": 10, "h": 10, "offsetX": 2, "offsetY": -1, "sourceW": 16, "sourceH": 14},
        "bad.png": {"x": "zero", "y": 0, "w": 1, "h": 1},
        "outside.png": {"x": 60, "y": 0, "w": 10, "h": 10}
    }})");
    auto& frames = SpriteFrameCache::instance();
    platform::LogCapture log;
    // The sheet is requested as .plist though only ui.json was written; both names mean the same
    // sheet. Two bad entries don't fail the load: "bad.png" has text for x, and "outside.png" ends
    // at 60 + 10 = 70 in a picture 64 wide.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("images/ui.plist"));
    EXPECT_TRUE(frames.isSheetLoaded("images/ui.json"));
    EXPECT_TRUE(log.contains("\"bad.png\" is malformed"));
    EXPECT_TRUE(log.contains("\"outside.png\" lies outside"));
    EXPECT_EQ(frames.getSpriteFrameByName("bad.png"), nullptr);

    auto ok = frames.getSpriteFrameByName("ok.png");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->rect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(ok->originalSize(), Size(20, 10));
    EXPECT_EQ(ok->texture()->name(), "images/ui.png");
    auto trim = frames.getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->originalSize(), Size(16, 14));
    // Centred in the original box, then moved by the offset.
    EXPECT_EQ(trim->drawRect(), Rect(3 + 2, 2 - 1, 10, 10));

    // A release of unused frames drops them; adding the sheet again brings them back.
    ok.reset();
    // Both locals have to let go first, because a frame still held counts as used and would stay.
    trim.reset();
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.getSpriteFrameByName("ok.png"), nullptr);
    ASSERT_TRUE(frames.addSpriteFramesWithFile("images/ui.plist"));
    EXPECT_NE(frames.getSpriteFrameByName("ok.png"), nullptr);
    EXPECT_NE(frames.getSpriteFrameByName("trim.png"), nullptr);

    frames.removeSpriteFramesFromFile("images/ui.plist");
    EXPECT_EQ(frames.getSpriteFrameByName("ok.png"), nullptr);
    // No frame or local holds the sheet's picture any more, so it leaves the texture cache
    // together with the sheet.
    EXPECT_EQ(TextureCache::instance().getTextureForKey("images/ui.png"), nullptr);
}

TEST_F(TextureTest, AFrameNoSheetHasIsTheFileOfThatNameUntilItsSheetLoads) {
    auto& frames = SpriteFrameCache::instance();
    res.image("btn_file.png", 12, 6);
    platform::LogCapture log;
    auto f = frames.frameOrPlaceholder("btn_file.png");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isPlaceholder());
    EXPECT_EQ(f->originalSize(), Size(12, 6));
    EXPECT_TRUE(log.lines().empty());
    // getSpriteFrameByName knows only frames that came from sheets; the fallback to a file of that
    // name belongs to frameOrPlaceholder.
    EXPECT_EQ(frames.getSpriteFrameByName("btn_file.png"), nullptr) << "not a sheet's frame";
    // The sheet's own frame wins once it is loaded.
    res.image("images/s.png", 32, 32);
    res.write("images/s.json", R"({"frames": {"btn_file.png": {"x": 0, "y": 0, "w": 20, "h": 10}}})");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("images/s.plist"));
    // 20 x 10 is the sheet's size, 12 x 6 the file's, so the frame made from the file earlier no
    // longer answers, although f still holds it.
    EXPECT_EQ(frames.frameOrPlaceholder("btn_file.png")->originalSize(), Size(20, 10));
    // Without a file or a frame: the placeholder and its one line.
    EXPECT_TRUE(frames.frameOrPlaceholder("btn_none.png")->isPlaceholder());
    // The capture spans the whole test, so this also shows that neither the file fallback nor the
    // sheet, which names no image and uses s.png, logged anything.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TextureTest, MissingSheetOrFrameIsALineAndAPlaceholder) {
    auto& frames = SpriteFrameCache::instance();
    res.write("images/junk.json", "{not json");
    res.write("images/noimage.json", R"({"frames": {"x.png": {"x": 0, "y": 0, "w": 4, "h": 4}}})");
    struct Case { const char* sheet; bool loads; const char* line; };
    // A sheet fails to load when its description is absent or unreadable. With only the picture
    // missing it loads, and its frames are placeholders.
    const Case cases[] = {
        {"images/missing.plist", false, "images/missing.json not found"},
        {"images/junk.plist", false, "images/junk.json is malformed"},
        {"images/noimage.plist", true, "images/noimage.png not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        platform::LogCapture log;
        EXPECT_EQ(frames.addSpriteFramesWithFile(c.sheet), c.loads);
        EXPECT_TRUE(log.contains(c.line));
        // Counts whatever the first attempt logged, so the repeat is checked for adding nothing,
        // not for an exact number.
        size_t n = log.lines().size();
        EXPECT_EQ(frames.addSpriteFramesWithFile(c.sheet), c.loads);
        EXPECT_EQ(log.lines().size(), n) << "reported once";
    }
    // A sheet that arrives later loads.
    res.image("images/missing.png", 8, 8);
    res.write("images/missing.json", R"({"frames": {"late.png": {"x": 0, "y": 0, "w": 8, "h": 8}}})");
    platform::filesChanged();
    EXPECT_TRUE(frames.addSpriteFramesWithFile("images/missing.plist"));
    EXPECT_FALSE(frames.getSpriteFrameByName("late.png")->isPlaceholder());
    // The frame of a sheet without its image draws as a placeholder.
    ASSERT_NE(frames.getSpriteFrameByName("x.png"), nullptr);
    EXPECT_TRUE(frames.getSpriteFrameByName("x.png")->isPlaceholder());

    platform::LogCapture log;
    auto f = frames.frameOrPlaceholder("nothing_here.png");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isPlaceholder());
    EXPECT_EQ(f->texture()->placeholderLabel(), "nothing_here.png");
    // The same frame object comes back the second time, which is why the log below still has one
    // line.
    EXPECT_EQ(frames.frameOrPlaceholder("nothing_here.png"), f);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("nothing_here.png not found"));
}

}  // namespace
