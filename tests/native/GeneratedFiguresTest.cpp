/*
 * Loads the generated art and runs it through the client's own animation, sprite and world code to
 * find gaps that would show in play. A clip is looked up by group, look and state; it holds frames
 * by direction, and a frame's image name leads to its picture in a sheet. The tests check this
 * chain for figures and effects, then watch a live actor step through it, and finally compare two
 * looks pixel by pixel. They all depend on the fixture having filled the shared animation manager
 * and frame cache.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "GeneratedArt.h"
#include "NativeWorld.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrame.h"
#include "engine/display/SpriteFrameCache.h"
#include "native/anim/AnimationManager.h"
#include "platform/Log.h"
#include "testserver/script/battle.h"
#include "testserver/world/LiveWorld.h"
#include "SourceDir.h"

namespace {

using namespace native;

// The animation manager and the frame cache are singletons, so what one test loads would stay for
// the next; the fixture loads the art before each test and empties both afterwards.
class GeneratedFigures : public ::testing::Test {
protected:
    void SetUp() override {
        gentest::useGeneratedArt();
        // Comparing with an empty list makes a failure print the returned strings. A failure here
        // skips the test body, but TearDown still runs.
        ASSERT_EQ(gentest::loadGeneratedGroups(), std::vector<std::string>{});
    }
    void TearDown() override {
        AnimationManager::getInstance().dropAll();
        engine::SpriteFrameCache::instance().removeAll();
        gentest::dropGeneratedArt();
    }
};

}  // namespace

// Every body look, weapon and wing has every action in 5 directions, and every frame's picture
// is in the look's sheet.
TEST_F(GeneratedFigures, EveryLookHasEveryActionInFiveDirections) {
    struct Row {
        int group;
        std::vector<int> looks;
    };
    const Row rows[] = {
        {BIZ_GROUP_CLOTH, {1000, 1001, 2000, 2001, 2010, 2011, 2020, 2021, 1, 12, 3000, 3001, 3002, 3003, 3011, 3020, 3021, 3030, 3031}},
        {BIZ_GROUP_WEAPON, {1000, 1001, 1005, 6000, 6005}},
        {BIZ_GROUP_FABAO, {1001, 1010}},
    };
    auto& anims = AnimationManager::getInstance();
    auto& sheets = engine::SpriteFrameCache::instance();
    // The state loop relies on the action constants being consecutive from STATE_IDLE to
    // STATE_DIE.
    for (const Row& row : rows)
        for (int look : row.looks)
            for (int state = STATE_IDLE; state <= STATE_DIE; ++state) {
                const AnimClip* c = anims.clip(row.group, look, state);
                ASSERT_NE(c, nullptr) << row.group << "/" << look << " state " << state;
                // Five directions are enough for eight, because 5, 6 and 7 use the frames of 3, 2
                // and 1.
                ASSERT_EQ(c->dirs.size(), 5u);
                for (const auto& frames : c->dirs) {
                    ASSERT_FALSE(frames.empty());
                    for (const AnimFrame& f : frames) {
                        auto picture = anims.framePicture(f.image);
                        ASSERT_EQ(sheets.getSpriteFrameByName(f.image), picture) << f.image << " is in its sheet";
                        EXPECT_GT(f.height, 0);
                    }
                }
                // Motion: the frames of a moving state are different pictures.
                if (state == STATE_WALK || state == STATE_ATTACK) {
                    // The set counts a repeated picture once, so a clip that holds one image four
                    // times fails. Direction 2 stands for the others.
                    std::set<std::string> names;
                    for (const AnimFrame& f : c->dirs[2]) names.insert(f.image);
                    EXPECT_GE(names.size(), 4u);
                }
            }
}

// The effects the client plays exist, and the strike numbers have their glyphs.
TEST_F(GeneratedFigures, EffectsAndStrikeDigits) {
    auto& anims = AnimationManager::getInstance();
    for (int id : {0, 11031, 24091, 35031, 900001, 900002, 900033, 900041, 900044, 900052, 900055, 900061, 902111,
                   903111, 904111, 905111}) {
        auto node = EffectNode::create(id, 1);
        ASSERT_NE(node, nullptr) << "effect " << id;
        const AnimClip* c = anims.clip(BIZ_GROUP_EFFECT, id, 0);
        ASSERT_NE(c, nullptr);
        // One picture would satisfy the lookup but would not move, hence at least four frames.
        EXPECT_GE(c->dirs[0].size(), 4u) << "effect " << id << " moves";
        auto* picture = node->getChildByName("frame");
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(picture->getContentSize().width, 8) << "effect " << id;
    }
    // The selection ring takes back the game client's (32, -21) so that it sits under the feet.
    const AnimFrame& ring = anims.clip(BIZ_GROUP_EFFECT, 902111, 0)->dirs[0][0];
    EXPECT_EQ(ring.offsetX, -32);
    EXPECT_EQ(ring.offsetY, 21);
    auto font = engine::BitmapFont::get("fonts/strike.fnt");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->texture(), nullptr);
    // A texture object alone does not prove that the glyph picture was loaded, so a placeholder is
    // ruled out too.
    EXPECT_FALSE(font->texture()->isPlaceholder());
    for (char32_t c : std::u32string(U"b-0123456789")) EXPECT_NE(font->glyph(c), nullptr) << char(c);
}

// A walking player in generated clothes draws its frames, layered weapon and wing included;
// the death ends on its last frame.
TEST_F(GeneratedFigures, FiguresMoveThroughTheirFramesAndDeathHolds) {
    nativetest::World w;
    w.enterWorld("tiny", 2, 2);
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    PixesGhost* deer = w.ghosts.getPixesGhostByID(7);
    ASSERT_NE(deer, nullptr);
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(4).s(3).b(2));
    std::set<std::string> seen;
    // 36 steps of 1/60 s cover 0.6 s of the one-tile walk from (3, 3) to (4, 3), sampling the
    // shown frame after each step.
    for (int i = 0; i < 36; ++i) {
        w.run(1.0 / 60);
        if (const AnimFrame* f = deer->getDressFrame(0)) seen.insert(f->image);
    }
    EXPECT_GE(seen.size(), 4u) << "the walk shows its frames";
    auto* picture = dynamic_cast<engine::Sprite*>(deer->getDressSprite(0)->getChildByName("frame"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(engine::SpriteFrameCache::instance().getSpriteFrameByName(deer->getDressFrame(0)->image), nullptr);
    EXPECT_GT(deer->figureHeight(), 40);

    w.apply(testserver::Writer(msg::cNotifyDie).u(7).i(0));
    w.run(3);
    const AnimFrame* last = deer->getDressFrame(0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(deer->state(), STATE_DIE);
    const AnimClip* die = AnimationManager::getInstance().clip(BIZ_GROUP_CLOTH, 3001, STATE_DIE);
    // The comparison is by address, so it proves look, action, direction and last frame at once.
    // Directions above 4 are folded back: 6 becomes 8 - 6 = 2.
    EXPECT_EQ(last, &die->dirs[size_t(deer->dir() <= 4 ? deer->dir() : 8 - deer->dir())].back());
    w.run(1);
    EXPECT_EQ(deer->getDressFrame(0), last) << "a death stays down";
}

namespace {

// The pixels of an animation frame's stored region, row by row (empty without the frame).
std::vector<uint8_t> framePixels(const std::string& image) {
    auto frame = AnimationManager::getInstance().framePicture(image);
    if (!frame) return {};
    // The surface belongs to this function once loaded and is freed below, after the rows have
    // been copied out.
    SDL_Surface* s = frame->texture()->loadPixels();
    if (!s) return {};
    const engine::Rect r = frame->rect();
    std::vector<uint8_t> out;
    for (int y = int(r.minY()); y < int(r.maxY()) && y < s->h; ++y) {
        // Rows are stepped by the pitch, which may be larger than the visible width; a pixel takes
        // 4 bytes, so a region starting at x = 10 begins 40 bytes into the row.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + int(r.minX()) * 4;
        out.insert(out.end(), row, row + int(r.size.width) * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

// The boss screens' model (the look the test server's boss answers send) is the world's field boss,
// the winged giant, frame for frame in every action and direction, and no longer a common
// monster's figure.
TEST_F(GeneratedFigures, TheBossScreensModelIsTheWorldsBoss) {
    std::string error;
    auto data = testserver::LiveWorldData::load(testenv::sourceDir() + "/tools/testserver/world/play.json", error);
    ASSERT_TRUE(data) << error;
    int worldBoss = 0;
    for (const auto& m : data->monsters)
        if (m.boss && m.map == "field") worldBoss = m.look;
    ASSERT_GT(worldBoss, 0) << "the field has a boss";
    // With equal looks the comparison below would match a figure against itself and prove nothing.
    ASSERT_NE(worldBoss, testserver::script::kBossLook);
    auto& anims = AnimationManager::getInstance();
    int compared = 0;
    for (int state = STATE_IDLE; state <= STATE_DIE; ++state) {
        const AnimClip* model = anims.clip(BIZ_GROUP_CLOTH, testserver::script::kBossLook, state);
        const AnimClip* boss = anims.clip(BIZ_GROUP_CLOTH, worldBoss, state);
        ASSERT_NE(model, nullptr) << state;
        ASSERT_NE(boss, nullptr) << state;
        ASSERT_EQ(model->dirs.size(), boss->dirs.size()) << state;
        for (size_t d = 0; d < model->dirs.size(); ++d) {
            // Equal frame counts must be certain before the loop, which indexes both clips with
            // the same f.
            ASSERT_EQ(model->dirs[d].size(), boss->dirs[d].size()) << state << "/" << d;
            for (size_t f = 0; f < model->dirs[d].size(); ++f) {
                const AnimFrame& a = model->dirs[d][f];
                const AnimFrame& b = boss->dirs[d][f];
                EXPECT_EQ(a.height, b.height) << a.image;
                EXPECT_EQ(a.offsetY, b.offsetY) << a.image;
                const std::vector<uint8_t> pa = framePixels(a.image), pb = framePixels(b.image);
                // framePixels answers an empty list on failure, and two empty lists would compare
                // as equal.
                ASSERT_FALSE(pa.empty()) << a.image;
                EXPECT_TRUE(pa == pb) << a.image << " differs from " << b.image;
                ++compared;
            }
        }
    }
    // Guards against a pass with hardly anything compared, as clips with few or no frames would
    // give.
    EXPECT_GT(compared, 50);
    // Taller than the common monsters' figures (the bat it was drawn as before among them).
    const AnimFrame& model = anims.clip(BIZ_GROUP_CLOTH, testserver::script::kBossLook, STATE_IDLE)->dirs[2][0];
    for (int common : {3000, 3002, 3007})
        EXPECT_GT(model.height, anims.clip(BIZ_GROUP_CLOTH, common, STATE_IDLE)->dirs[2][0].height) << common;
}
