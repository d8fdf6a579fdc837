// The picture and text copies the SDL backend keeps: made when first drawn, dropped when idle,
// freed with the texture and with the scene that alone used it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "TestAssets.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/display/Sprite.h"
#include "engine/display/TextBlock.h"
#include "engine/display/TextureCache.h"
#include "engine/render/OffscreenTarget.h"

using namespace engine;

namespace {

class SdlTextureMemoryTest : public ::testing::Test {
protected:
    testassets::ScratchRes res{"sdl_memory"};
    void SetUp() override {
        director().reset();
        TextureCache::instance().removeAllTextures();
        res.image("images/a.png", 16, 8);  // 512 bytes copied
        res.image("images/b.png", 32, 4);
    }
    void TearDown() override {
        director().reset();
        TextureCache::instance().removeAllTextures();
    }
    static void draw(SdlRenderer& r, const Texture* tex, bool grey = false) {
        DrawStyle st;
        st.grey = grey;
        r.beginFrame({0, 0, 0, 255});
        if (tex) r.drawTexture(AffineTransform::identity(), *tex, {0, 0, 16, 8}, {0, 0, 16, 8}, st);
        r.endFrame();
    }
    // Runs a scene of these pictures and draws one frame of it; the director alone keeps it.
    static void run(Director& d, std::initializer_list<const char*> pictures) {
        auto scene = Scene::create();
        for (const char* p : pictures) scene->addChild(Sprite::create(p));
        d.runWithScene(scene);
        d.step(1.0 / 60);
    }
};

TEST_F(SdlTextureMemoryTest, CopiesAreMadeOnFirstDrawAndDroppedWhenIdle) {
    OffscreenTarget t(40, 20);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    auto& cache = TextureCache::instance();
    auto a = cache.addImage("images/a.png");
    auto b = cache.addImage("images/b.png");
    EXPECT_EQ(r.textureBytes(), 0u) << "loaded, not drawn: nothing copied";
    draw(r, a.get());
    EXPECT_EQ(r.textureBytes(), 512u);
    draw(r, a.get(), true);
    EXPECT_EQ(r.textureBytes(), 1024u) << "and its grey copy";
    draw(r, b.get());
    EXPECT_EQ(r.textureBytes(), 1536u);
    // b drawn on, a left alone: a's copies go once idle long enough, not before.
    for (uint64_t i = 0; i + 1 < SdlRenderer::kIdleFrames; ++i) draw(r, b.get());
    EXPECT_EQ(r.textureBytes(), 1536u) << "not idle yet";
    for (int i = 0; i < 120; ++i) draw(r, b.get());
    EXPECT_EQ(r.textureBytes(), 512u) << "only b's copy is left";
    // Drawn again, a is decoded again from its file.
    draw(r, a.get());
    EXPECT_EQ(r.textureBytes(), 1024u);
    EXPECT_EQ(t.pixel(15, 19), 0x0F0764u) << "its pixel (15, 7)";
    // Released, a texture's copies go at once.
    b.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(r.textureBytes(), 512u);
}

TEST_F(SdlTextureMemoryTest, TextImagesAreDroppedWhenIdleAndMadeAgain) {
    OffscreenTarget t(200, 60);
    ASSERT_TRUE(t.ok());
    SdlRenderer& r = t.renderer();
    TextBlock text;
    text.set("名字", TextStyle{});
    r.beginFrame({0, 0, 0, 255});
    r.drawText(AffineTransform::identity(), text, {4, 4}, {});
    r.endFrame();
    const size_t drawn = r.textureBytes();
    EXPECT_GT(drawn, 0u);
    for (uint64_t i = 0; i < SdlRenderer::kIdleFrames + 120; ++i) draw(r, nullptr);
    EXPECT_EQ(r.textureBytes(), 0u);
    r.beginFrame({0, 0, 0, 255});
    r.drawText(AffineTransform::identity(), text, {4, 4}, {});
    r.endFrame();
    EXPECT_EQ(r.textureBytes(), drawn) << "rasterised again";
}

TEST_F(SdlTextureMemoryTest, ASceneThatEndsTakesThePicturesOnlyItUsedWithIt) {
    OffscreenTarget t(60, 30);
    ASSERT_TRUE(t.ok());
    Director& d = director();
    d.setRenderer(&t.renderer());
    auto kept = TextureCache::instance().addImage("images/b.png");  // held elsewhere: stays
    run(d, {"images/a.png", "images/b.png"});
    EXPECT_EQ(t.renderer().textureBytes(), 1024u);
    // Switched from inside a frame, as scenes switch in play: released within that frame.
    auto next = Scene::create();
    d.scheduler().nextFrame([&] { d.replaceScene(next); });
    d.step(1.0 / 60);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("images/a.png"), nullptr);
    EXPECT_NE(TextureCache::instance().getTextureForKey("images/b.png"), nullptr);
    EXPECT_EQ(t.renderer().textureBytes(), 512u) << "a's copy gone with its scene, b's kept";
    d.setRenderer(nullptr);
}

// Records the backend's copies when the frame reaches it.
class BytesProbe : public Node {
public:
    explicit BytesProbe(const SdlRenderer& r) : r_(r) {}
    void draw(Renderer&, const AffineTransform&) override { seen.push_back(r_.textureBytes()); }
    std::vector<size_t> seen;

private:
    const SdlRenderer& r_;
};

TEST_F(SdlTextureMemoryTest, ASceneSwitchedAwayFromInAFrameIsGoneBeforeTheNextSceneDraws) {
    OffscreenTarget t(60, 30);
    ASSERT_TRUE(t.ok());
    Director& d = director();
    d.setRenderer(&t.renderer());
    run(d, {"images/a.png"});
    ASSERT_EQ(t.renderer().textureBytes(), 512u);
    // The next scene's probe draws first, then its own picture: the one gone is not counted.
    auto next = Scene::create();
    auto probe = std::make_shared<BytesProbe>(t.renderer());
    next->addChild(probe);
    auto b = Sprite::create("images/b.png");
    next->addChild(b);
    d.scheduler().nextFrame([&] { d.replaceScene(next); });
    d.step(1.0 / 60);
    d.step(1.0 / 60);
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[0], 0u) << "a's copy freed before the first frame of the next scene";
    EXPECT_EQ(probe->seen[1], 512u) << "b's copy, made in that frame";
    EXPECT_EQ(TextureCache::instance().getTextureForKey("images/a.png"), nullptr);
    d.setRenderer(nullptr);
}

// A scene switched away from by a timer of the frame's update stays until the update ends: the
// callback that switched may still touch its nodes.
TEST_F(SdlTextureMemoryTest, ASceneSwitchedAwayFromLivesUntilTheUpdateThatSwitchedEnds) {
    Director& d = director();
    auto first = Scene::create();
    auto sprite = Sprite::create("images/a.png");
    first->addChild(sprite);
    std::weak_ptr<Scene> gone = first;
    d.runWithScene(first);
    first.reset();
    sprite.reset();
    bool aliveAfterSwitch = false;
    d.scheduler().nextFrame([&] {
        d.replaceScene(Scene::create());
        aliveAfterSwitch = !gone.expired();
    });
    d.step(1.0 / 60);
    EXPECT_TRUE(aliveAfterSwitch);
    EXPECT_TRUE(gone.expired()) << "released once the update returned";
}

}  // namespace
