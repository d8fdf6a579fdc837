/*
 * Drives the panel framework's managers and reads back what they did from the layer manager, the
 * recorded audio calls, the settings and the managers' own getters. Most inputs arrive as events
 * on the shared bus or as direct calls, while the live client's state, changed through
 * net().state(), supplies the current map, the bag cells and the item definitions. Time moves on
 * only through step(), so delays and timeouts are exact. The map and effect fixtures add a manager
 * of their own on top of the base fixture and have to drop it before the base tears down.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/manager/BufferManager.h"
#include "app/manager/EffectManager.h"
#include "app/manager/EnterMapManager.h"
#include "app/manager/PromptManager.h"
#include "app/services/Bag.h"

using fwtest::FrameworkTest;
using J = platform::Json;

// --- map change ---

class MapChangeTest : public FrameworkTest {
protected:
    // The base SetUp comes first, because start() and the manager need its bus and layer manager.
    // The current map v002 differs from the last map v001, so the tests begin just after a real
    // map change. Panel_guide is registered but stays closed here; the dungeon test opens it
    // itself.
    void SetUp() override {
        FrameworkTest::SetUp();
        start({{"Panel_ghosthead", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}}},
               {"Panel_guide", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 4}}},
               {"minitask", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}}}});
        net().state().mNetMap.mMapID = "v002";
        net().state().mNetMap.mLastMapID = "v001";
        maps = std::make_unique<EnterMapManager>(bus.get(), lm.get());
        for (const char* n : {"Panel_test", "Panel_board", "Panel_top", "Panel_ghosthead", "minitask"}) lm->open(n);
    }
    void TearDown() override {
        // The manager was built on raw pointers to the bus and the layer manager, so it goes
        // before the base fixture is taken down.
        maps.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<EnterMapManager> maps;
};

// The option's mapId equals the current map, so it is applied. With mFlag 0 and no guide open the
// ordinary panels close along with the ghost head, and only minitask stays on screen.
TEST_F(MapChangeTest, MainMapClosesBoardsAndPanels) {
    bus->dispatchEvent("EVENT_MAP_OPTION", {{"mapId", "v002"}, {"mFlag", 0}});
    for (const char* n : {"Panel_test", "Panel_board", "Panel_top", "Panel_ghosthead"}) EXPECT_FALSE(lm->isPanelOpened(n)) << n;
    EXPECT_TRUE(lm->isPanelVisible("minitask"));
}

TEST_F(MapChangeTest, DungeonWithGuideOpenKeepsPanelsButClosesTheHead) {
    // The current map has to change together with the event's mapId; otherwise the option would
    // count as one for another map and be ignored.
    net().state().mNetMap.mMapID = "fb101";
    lm->open("Panel_guide");
    bus->dispatchEvent("EVENT_MAP_OPTION", {{"mapId", "fb101"}, {"mFlag", 1}});
    for (const char* n : {"Panel_test", "Panel_board", "Panel_top"}) EXPECT_TRUE(lm->isPanelOpened(n)) << n;
    EXPECT_FALSE(lm->isPanelOpened("Panel_ghosthead"));
    EXPECT_FALSE(lm->isPanelVisible("minitask"));
}

// The option names v003 while the client is on v002, so even panels that every applied option
// closes, such as Panel_ghosthead, stay open.
TEST_F(MapChangeTest, OptionOfAnotherMapChangesNothing) {
    bus->dispatchEvent("EVENT_MAP_OPTION", {{"mapId", "v003"}, {"mFlag", 0}});
    EXPECT_TRUE(lm->isPanelOpened("Panel_test"));
    EXPECT_TRUE(lm->isPanelOpened("Panel_ghosthead"));
}

// --- the bag the managers read ---

TEST_F(FrameworkTest, TheSessionsBagIsTheBagCellsOfTheLiveClient) {
    // Fills one cell of the client's state, keeping the map key and the item's own position equal.
    auto put = [this](int pos, int type, int number) {
        NetItem& i = net().state().mItems[pos];
        i.position = pos;
        i.mTypeID = type;
        i.mNumber = number;
    };
    put(-4, 777, 1);  // worn
    put(0, 777, 2);
    put(79, 777, 3);
    put(85, 777, 4);
    put(1000, 777, 8);  // past the bag
    ASSERT_NE(services::bag(), nullptr);
    // Only positions 0 and 79 count at first: 2 + 3 = 5. The cells at -4, 85 and 1000 hold the
    // same type but lie outside the bag.
    EXPECT_EQ(PromptManager::bagCount(777), 5);
    net().state().mBagSlotAdd = 10;  // the extra slots count as bag cells
    // Ten extra slots bring position 85 inside, so 5 + 4 = 9; position 1000 is still outside.
    EXPECT_EQ(PromptManager::bagCount(777), 9);
    // The worn piece at -4 has the same type but is not found, so the answer is the first bag
    // cell.
    EXPECT_EQ(services::bag()->itemPos(J(777)), 0);
    // A held definition gives the name and colour; a missing one gives nothing.
    ItemDef& d = net().state().mItemDesp[777];
    d.mName = "金创药";
    d.mColor = 0x00ff00;
    EXPECT_EQ(PromptManager::itemName(777), std::make_pair(std::string("金创药"), 0x00ff00));
    EXPECT_EQ(PromptManager::itemName(778), std::nullopt);
    EXPECT_EQ(services::bag()->itemDef(778, false), nullptr);
    // A provided bag answers instead of the client's.
    fwtest::BagRecorder recorder;
    recorder.put(3, 777, 1);
    // The token is declared after the recorder and so is destroyed first, which withdraws the
    // service before the object it points to goes away. The count of 1 shows that the client's
    // cells are not added to the provided bag's.
    auto token = session->provided().provide<services::Bag>(&recorder);
    EXPECT_EQ(PromptManager::bagCount(777), 1);
}

// --- sound ---

TEST_F(FrameworkTest, SoundTableHasEveryRow) {
    // The keys are texts, including the numeric ones such as 35092. The defaultMap row matters
    // most here, since the music tests below rely on it as the fallback.
    const auto& t = SoundManager::SOUND_RESOURCE();
    EXPECT_EQ(t.size(), 53u);
    EXPECT_EQ(t.at("defaultMap").filename, "map_dongxue.mp3");
    EXPECT_FLOAT_EQ(t.at("defaultMap").vol, 0.8f);
    EXPECT_EQ(t.at("click1").filename, "open.mp3");
    EXPECT_EQ(t.at("35092").mType, 1);
    EXPECT_EQ(t.at("role").mType, 0);
}

TEST_F(FrameworkTest, MapMusicAndTheMusicSwitch) {
    sound->playBackgroundMusic("v199");
    EXPECT_EQ(audio->music(), "sound/map_shaba.mp3");
    // A map without a row of its own falls back to defaultMap, taking both its file and its volume
    // of 0.8.
    sound->playBackgroundMusic("nowhere");
    EXPECT_EQ(audio->music(), "sound/map_dongxue.mp3");
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.8f);
    // A map entry first stops every sound.
    sound->playEffect("walk");
    // Clearing after the effect has started leaves the new music's calls alone in the record, so
    // its first entry shows that the stop comes before the play.
    audio->clear();
    sound->playBackgroundMusic("v001");
    EXPECT_EQ(audio->calls().front().op, "stopMusic");
    // Music off: nothing is played and other sounds are left alone.
    G().set("G_ShieldMusic", 1.0);
    sound->playEffect("walk");
    audio->clear();
    EXPECT_EQ(sound->playBackgroundMusic("v002"), -1);
    // An empty record means the refusal comes before the stop step too, so the running effect goes
    // on.
    EXPECT_TRUE(audio->calls().empty());
}

TEST_F(FrameworkTest, MapEntryAndResumePlayTheMusicOfTheLiveClientsMap) {
    bus->dispatchEvent("EVENT_MAP_ENTER", J::object());
    EXPECT_EQ(audio->music(), "sound/map_dongxue.mp3") << "no current map: the default music";
    net().state().mNetMap.mMapID = "v199";
    bus->dispatchEvent("EVENT_MAP_ENTER", J::object());
    EXPECT_EQ(audio->music(), "sound/map_shaba.mp3");
    net().state().mNetMap.mMapID = "v001";
    // No event is sent after the map id changes to v001, so resuming must read the current map
    // afresh and not repeat the last track.
    sound->resumeBackgroundMusic();
    EXPECT_EQ(audio->music(), "sound/map_xinshou.mp3");
    // A sound whose file is not along the asset paths is not played.
    std::filesystem::remove(soundDir / "sound" / "map_cheng.mp3");
    audio->clear();
    EXPECT_EQ(sound->playBackgroundMusic("v002"), -1);
    // Other calls, such as stopping the old music, are allowed here; only starting new music is
    // ruled out.
    for (const auto& c : audio->calls()) EXPECT_NE(c.op, "playMusic");
}

TEST_F(FrameworkTest, ClickSoundWaitsForThePanelOpenSound) {
    sound->playPanelOpenSound("x");
    // While the panel's opening sound plays, a click returns -1 and is dropped, not queued. Once
    // the effects are stopped the next click is heard.
    EXPECT_EQ(sound->playClickSound(), -1);
    EXPECT_EQ(played("sound/open.mp3"), 0);
    audio->stopAllEffects();
    sound->playClickSound();
    EXPECT_EQ(played("sound/open.mp3"), 1);
    G().set("G_ShieldSound", 1.0);
    sound->playClickSound();
    sound->playEffect("money");
    // The count stays at the one click from before the switch, so neither the click nor the named
    // effect got through.
    EXPECT_EQ(played("sound/open.mp3"), 1);
    EXPECT_EQ(played("sound/shiqumoney.mp3"), 0);
}

TEST_F(FrameworkTest, MonsterSounds) {
    sound->playDie(77);
    // The death sound is delayed: nothing after 0.45 s, played by 0.55 s in total. The file name
    // joins the monster id and a number for the kind of sound, 5 for death, 2 for injury and 1 for
    // idle.
    step(0.45);
    EXPECT_EQ(played("sound/monster/77-5.mp3"), 0);
    step(0.1);
    ASSERT_EQ(played("sound/monster/77-5.mp3"), 1);
    // Asked at 1.2; the platform layer plays at most at full volume.
    EXPECT_FLOAT_EQ(audio->calls().back().volume, 1.0f);
    sound->playInjury(77);
    sound->playInjury(77);
    step(0.3);
    EXPECT_EQ(played("sound/monster/77-2.mp3"), 1);  // the first still plays
    sound->playIdle(77);
    sound->playIdle(77);  // within 10 ms of the first
    EXPECT_EQ(played("sound/monster/77-1.mp3"), 1);
}

// The push's type picks the manager and cmd the action. An empty name is ignored, and clickSound
// needs no name.
TEST_F(FrameworkTest, SoundPushes) {
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "SoundManager"}, {"data", {{"cmd", "playEffect"}, {"name", ""}}}});
    EXPECT_TRUE(audio->playedEffects().empty());
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "SoundManager"}, {"data", {{"cmd", "playEffect"}, {"name", "opendoor"}}}});
    EXPECT_EQ(played("sound/opendoor.mp3"), 1);
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "SoundManager"}, {"data", {{"cmd", "clickSound"}}}});
    EXPECT_EQ(played("sound/open.mp3"), 1);
}

// --- effects ---

class EffectTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        start({{"Panel_effect", {{"class", "Panel_effect"}, {"plist", ""}, {"layerLv", 4}, {"openNoSound", 1}, {"closeNoDelay", true}}}});
        effects = std::make_unique<EffectManager>(bus.get(), lm.get());
        // Effects end when the test says so.
        effects->setPlayer([this](engine::Node*, int id, const J&, std::function<void()> start, std::function<void()> end) {
            // The start callback runs at once, while the end callback is kept with its effect id
            // so that a test can finish effects in any order.
            start();
            ends.emplace_back(id, end);
            return true;
        });
    }
    void TearDown() override {
        // The manager holds raw bus and layer manager pointers, so it is released before the base
        // fixture.
        effects.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<EffectManager> effects;
    std::vector<std::pair<int, std::function<void()>>> ends;
};

TEST_F(EffectTest, ResultEffectsNeedAnOpenPanelUnlessMarked) {
    effects->showEffect("levelUp");
    EXPECT_FALSE(effects->isPlayingEffect());
    effects->showEffect("taskAccept");
    EXPECT_TRUE(effects->isPlayingEffect());
    // One entry for two requests shows that levelUp, asked for with no panel open, never reached
    // the player.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 900003);
    ends[0].second();
    EXPECT_FALSE(effects->isPlayingEffect());
}

TEST_F(EffectTest, EffectsPlayTogetherAndCloseWithTheScreen) {
    lm->open("Panel_test");
    effects->showEffect("levelUp");
    step(1.0);
    effects->showEffect("qiangHua");
    ASSERT_EQ(ends.size(), 2u);
    ends[0].second();
    EXPECT_TRUE(effects->isPlayingEffect());
    ends[1].second();
    EXPECT_FALSE(effects->isPlayingEffect());
    effects->showEffect("levelUp");
    // The third effect's end callback is never called; closing the panel is what finishes it, seen
    // after one frame.
    lm->close("Panel_test");
    step(1.0 / 60);
    EXPECT_FALSE(effects->isPlayingEffect());  // the screen behind it closed
}

TEST_F(EffectTest, MarkedEffectOutlivesTheScreenUntilItsSafetyClose) {
    lm->open("Panel_test");
    effects->showEffect("taskFinish");
    lm->close("Panel_test");
    step(1.0 / 60);
    EXPECT_TRUE(effects->isPlayingEffect());
    // The end callback is not called here either, so the effect can only have been closed by its
    // time limit.
    step(5.0);
    EXPECT_FALSE(effects->isPlayingEffect());
}

TEST_F(EffectTest, GlowsByColour) {
    auto icon = engine::Node::create();
    // The colour selects the effect id, and the node added to the icon is named after it: 0xd271ff
    // gives 900042 and so __effect900042. A colour without a glow returns null.
    EXPECT_NE(effects->showColorEffect(icon.get(), 0xd271ff), nullptr);
    EXPECT_EQ(ends.back().first, 900042);
    EXPECT_EQ(effects->showColorEffect(icon.get(), 0x123456), nullptr);
    EXPECT_NE(icon->getChildByName("__effect900042"), nullptr);
    effects->removeBinEffectFrom(icon.get());
    EXPECT_TRUE(icon->getChildren().empty());
}

// --- data cache ---

TEST_F(FrameworkTest, BufferManagerStoresAndAppliesKnownSettings) {
    BufferManager b(bus.get());
    b.setData("shop", J{{"goods", 3}});
    EXPECT_EQ(b.getData("shop")->at("goods"), 3);
    EXPECT_FALSE(b.getData("none"));
    // A push without a cmd stores its data under bufferName, just as setData would.
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "BufferManager"}, {"data", {{"bufferName", "x"}, {"data", {1, 2}}}}});
    EXPECT_EQ(*b.getData("x"), J::array({1, 2}));
    // Each name is judged by itself: the unknown one is skipped and does not keep the other two
    // from being set.
    const J gdata = {{"G_SKIP_GUIDE", 1}, {"G_NOT_A_SETTING", 5}, {"G_USE_FULL_10001", 1}};
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "BufferManager"}, {"data", {{"cmd", "globaldef"}, {"gdata", gdata}}}});
    EXPECT_EQ(G().num("G_SKIP_GUIDE"), 1);
    EXPECT_FALSE(G().has("G_NOT_A_SETTING"));
    EXPECT_EQ(G().num("G_USE_FULL_10001"), 1);
    // Data that is not an object has to be ignored without an exception leaving the dispatch.
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "BufferManager"}, {"data", "not an object"}});
    b.dispose();
    EXPECT_FALSE(b.getData("shop"));
}
