/*
 * Follows the settings store from loading a base64 JSON record, through completing it from the
 * defaults and mirroring values into G(), to moving from the device key to the role's key. The
 * base fixture provides a recording SettingsReach, through which the store asks for the role and
 * acts on the world. A second fixture adds actors and a sound service and writes their effects
 * into one log. Polling advances through step(), so a test decides when the store may notice a
 * role. The services are provided before a test builds its store and withdrawn before the session
 * ends.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/core/GlobalDef.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/services/SoundControl.h"
#include "app/manager/Audio.h"
#include "engine/Director.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/TempDir.h"

namespace {

using platform::Json;

class UserConfigFixture : public ::testing::Test {
protected:
    // The preference path comes first, so that what follows works on this test's own file. The
    // scheduler is reset to keep polls of an earlier test out of the counts.
    void SetUp() override {
        platform::setUserDefaultPath(dir / "prefs.db");
        GlobalDef::load();
        engine::director().reset();
        Session::Options o;
        o.factories = {};
        o.native = nullptr;
        session = std::make_unique<Session>(std::move(o));
        reachToken = session->provided().provide<services::SettingsReach>(&reach);
    }
    // The token came from the session's provided services, so it is given back while the session
    // still exists.
    void TearDown() override {
        reachToken.reset();
        session.reset();
        engine::director().reset();
    }

    platform::KeyValueStore& kv() { return platform::userDefault(); }
    // Writes the format the store itself uses, base64 over the JSON text, so a test can prepare a
    // record before any store exists.
    void storeRecord(const std::string& key, const Json& record) {
        kv().setString(key, platform::base64Encode(record.dump()));
    }
    // The record stored under a key, decoded.
    Json stored(const std::string& key) {
        auto bytes = platform::base64Decode(kv().getString(key));
        // Text that is not base64 gives a null value. The parse below runs without exceptions, so
        // bad JSON gives a discarded value and a failed comparison instead of a throw.
        if (!bytes) return Json();
        return Json::parse(*bytes, nullptr, false);
    }
    void step(int frames) {
        // Each turn passes a full poll interval, so step(1) is enough for one poll.
        for (int i = 0; i < frames; ++i) engine::director().scheduler().update(UserConfig::kPollInterval);
    }

    // The store's reach: the role's name and fashion requests of the test; the world's actors and
    // the effects on them, recorded once the world is loaded.
    struct Reach : services::SettingsReach {
        // Reads the fixture's fields at the time of the call, which lets a test set role or
        // worldLoaded after the store was built.
        UserConfigFixture& t;
        explicit Reach(UserConfigFixture& test) : t(test) {}
        // An empty optional means that the world has not reported a role yet.
        std::optional<std::string> mainRoleName() override { return t.role; }
        void showFashion(int w, int c) override { t.fashion.emplace_back(w, c); }
        bool worldLoaded() override { return t.worldLoaded; }
        std::vector<SettingsActor> nearActors(int type) override {
            std::vector<SettingsActor> out;
            // Type 0 matches every actor; 504, for example, leaves only 20 and 21 of the effects
            // fixture.
            for (const auto& a : t.actors)
                if (type == 0 || a.type == type) out.push_back(a);
            return out;
        }
        // Matches owner 1 of actor 20, which makes that pet the player's own.
        int ownActorId() override { return 1; }
        std::string ownGuildName() override { return "龙城"; }
        void setActorVisible(int id, bool v) override { t.effect(std::to_string(id) + (v ? " show" : " hide")); }
        void redrawTitle(int id) override { t.effect(std::to_string(id) + " title"); }
        void redrawAvatar(int id) override { t.effect(std::to_string(id) + " avatar"); }
        void redrawAvatarExtras(int id) override { t.effect(std::to_string(id) + " extras"); }
        void redrawOwnAvatar() override { t.effect("own avatar"); }
        void applyActorScale(int id) override { t.effect(std::to_string(id) + " scale"); }
    };
    // Does nothing here, so the plain settings tests can ignore world effects; the effects fixture
    // overrides it with its log.
    virtual void effect(const std::string&) {}

    platform_test::TempDir dir;
    std::optional<std::string> role;
    std::vector<std::pair<int, int>> fashion;
    bool worldLoaded = false;
    std::vector<SettingsActor> actors;
    std::unique_ptr<Session> session;
    // Members are destroyed in reverse order, so reach would go before session. TearDown therefore
    // ends the session explicitly while reach is still alive.
    Reach reach{*this};
    services::Provided::Token reachToken;
};

TEST_F(UserConfigFixture, FreshDeviceSavesTheDefaultsUnderTheDeviceKey) {
    ASSERT_FALSE(kv().contains("usrconf"));
    UserConfig store;
    EXPECT_EQ(UserConfig::defaults().size(), 45u);
    EXPECT_EQ(store.Data(), UserConfig::defaults());
    EXPECT_EQ(store.currentKey(), "usrconf");
    // Base64 of the JSON text of the record.
    EXPECT_EQ(stored("usrconf"), UserConfig::defaults());
    // Compares the text and not just the parsed value: the stored bytes are exactly dump() of the
    // record in use.
    EXPECT_EQ(*platform::base64Decode(kv().getString("usrconf")), store.Data().dump());
    // Every setting with a default is mirrored.
    EXPECT_EQ(G().num("G_AVATAR_PLAYER_SCALE"), 8200);
    EXPECT_EQ(G().num("G_AutoDrugHp"), 60);
    EXPECT_EQ(G().num("G_autoAgreeFriend"), 1);
    EXPECT_EQ(G().text("G_FlyItem"), "回城石");
    EXPECT_EQ(G().text("G_AutoBuyMp"), "魔法药剂(小)");
    EXPECT_TRUE(store.polling());
}

TEST_F(UserConfigFixture, DataIsACopyOfTheDefaults) {
    UserConfig store;
    store.setConf("ShieldMusic", 1);
    // Data() hands out the store's own record for writing. If that record shared its contents with
    // the defaults, "LastServer" would show up in them below.
    store.Data()["LastServer"] = "s7";
    EXPECT_EQ(UserConfig::defaults()["ShieldMusic"], 0);
    EXPECT_FALSE(UserConfig::defaults().contains("LastServer"));
    EXPECT_EQ(*store.getConf("ShieldMusic"), 1);
    EXPECT_EQ(G().num("G_ShieldMusic"), 1);
}

TEST_F(UserConfigFixture, LoadCompletesFromTheDefaultsAndKeepsStoredZeros) {
    // Three kinds of key in one record: RefuseMarry is missing, AutoDrugHp holds a zero that
    // differs from its default of 60, and LastRole is unknown to the defaults.
    Json record = UserConfig::defaults();
    record.erase("RefuseMarry");
    record["AutoDrugHp"] = 0;
    record["LastRole"] = "战神";
    storeRecord("usrconf", record);
    UserConfig store;
    EXPECT_EQ(*store.getConf("RefuseMarry"), 0);
    EXPECT_EQ(G().num("G_RefuseMarry"), 0);
    // The completed record has also been written back, although the test never calls save().
    EXPECT_TRUE(stored("usrconf").contains("RefuseMarry"));
    EXPECT_EQ(*store.getConf("AutoDrugHp"), 0);  // a stored 0 is a value
    EXPECT_EQ(G().num("G_AutoDrugHp"), 0);
    EXPECT_EQ(*store.getConf("LastRole"), "战神");
    EXPECT_FALSE(G().has("G_LastRole"));  // keys without a default are not mirrored
    // Found neither in the record nor in the defaults, so there is no value at all; setConf then
    // creates the key.
    EXPECT_FALSE(store.getConf("ShieldEffect").has_value());
    store.setConf("ShieldEffect", 1);
    EXPECT_EQ(*store.getConf("ShieldEffect"), 1);
    // Written past setConf on purpose, to put a raw false into the record. Unlike the stored 0
    // above, false counts as no value.
    store.Data()["AutoFightBack"] = false;  // false falls back on the default
    EXPECT_EQ(*store.getConf("AutoFightBack"), 0);
}

TEST_F(UserConfigFixture, UndecodableRecordFallsBackAndIsKeptUntilOverwritten) {
    // Each input fails at a later stage: no base64, base64 without valid JSON, and valid JSON that
    // is an array or a string instead of an object.
    const std::string cases[] = {
        "%%%not base64%%%",
        platform::base64Encode("{not json"),
        platform::base64Encode("[1,2,3]"),
        platform::base64Encode("\"text\""),
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad);
        kv().setString("usrconf", bad);
        // Capturing starts before the store is built, because the message comes from the load in
        // its constructor.
        platform::LogCapture log;
        {
            UserConfig store;
            EXPECT_TRUE(log.contains("does not decode"));
            EXPECT_EQ(store.Data(), UserConfig::defaults());
            EXPECT_EQ(kv().getString("usrconf"), bad);  // not lost by the load
            store.reloadData();
            // Falling back on the defaults must not save them by itself, on the first load or on a
            // reload; the player's unreadable record stays until an explicit save.
            EXPECT_EQ(kv().getString("usrconf"), bad);
            store.setConf("AutoFlyHp", 45);
            store.save();
        }
        EXPECT_EQ(stored("usrconf")["AutoFlyHp"], 45);  // the next save overwrites it
    }
}

TEST_F(UserConfigFixture, RolePollReKeysOnceTheWorldReportsTheRole) {
    // Two settings differ from the defaults, so the role's record below can be told apart from a
    // fresh one.
    Json device = UserConfig::defaults();
    device["ShieldMusic"] = 1;
    device["ShieldSZWeapon"] = 1;
    storeRecord("usrconf", device);
    UserConfig store;
    ASSERT_TRUE(store.polling());
    // Without a role the polls neither send a fashion request nor create a record.
    step(5);
    EXPECT_TRUE(fashion.empty());
    EXPECT_FALSE(kv().contains("战神"));

    role = "战神";
    step(1);
    EXPECT_FALSE(store.polling());
    EXPECT_EQ(store.currentKey(), "战神");
    // The new role starts from the settings in use before it, saved under its name.
    EXPECT_EQ(stored("战神")["ShieldMusic"], 1);
    ASSERT_EQ(fashion.size(), 1u);
    // The first number is the opposite of ShieldSZWeapon: the stored 1 gives 0.
    EXPECT_EQ(fashion[0], std::make_pair(0, 1));  // weapon hidden, clothes shown
    step(10);
    EXPECT_EQ(fashion.size(), 1u);  // once

    store.setConf("AutoDrugHp", 70);
    store.save();
    EXPECT_EQ(stored("战神")["AutoDrugHp"], 70);
    // Saves after the change of key go to the role alone; the device record keeps its 60.
    EXPECT_EQ(stored("usrconf")["AutoDrugHp"], 60);
}

TEST_F(UserConfigFixture, RoleWithItsOwnRecordLoadsIt) {
    // The role already has a record, so its 10 must win over the default 30 that the store holds
    // until the poll.
    Json own = UserConfig::defaults();
    own["AutoFlyHp"] = 10;
    storeRecord("法师", own);
    UserConfig store;
    role = "法师";
    step(1);
    EXPECT_EQ(*store.getConf("AutoFlyHp"), 10);
    EXPECT_EQ(G().num("G_AutoFlyHp"), 10);
    ASSERT_EQ(fashion.size(), 1u);
    EXPECT_EQ(fashion[0], std::make_pair(1, 1));
}

TEST_F(UserConfigFixture, StoreCreatedInTheWorldNeitherPollsNorSends) {
    // The role is known before the store is built, so the constructor goes straight to the role's
    // key and never writes the device record.
    role = "战神";
    UserConfig store;
    EXPECT_FALSE(store.polling());
    EXPECT_EQ(store.currentKey(), "战神");
    EXPECT_TRUE(kv().contains("战神"));
    EXPECT_FALSE(kv().contains("usrconf"));
    step(5);
    // The fashion request belongs to the poll that finds the role; a store that starts with one
    // sends none.
    EXPECT_TRUE(fashion.empty());
}

TEST_F(UserConfigFixture, ANewStoreStopsThePreviousPoll) {
    auto first = std::make_unique<UserConfig>();
    auto second = std::make_unique<UserConfig>();  // the full reload builds a new one
    EXPECT_FALSE(first->polling());
    EXPECT_TRUE(second->polling());
    EXPECT_EQ(UserConfig::current(), second.get());
    first->Data()["AutoFlyHp"] = 99;  // the old store's record must not reach the role's key
    role = "战神";
    step(3);
    // Two live polls would each have sent a request, so a single one shows that the first store's
    // poll is gone.
    EXPECT_EQ(fashion.size(), 1u);
    // 30 is the default held by the second store; 99 here would mean that the first one had saved.
    EXPECT_EQ(stored("战神")["AutoFlyHp"], 30);
    // The older store goes first and must leave current() alone, as that already points to its
    // successor. Only the end of the current store clears it.
    first.reset();
    EXPECT_EQ(UserConfig::current(), second.get());
    second.reset();
    EXPECT_EQ(UserConfig::current(), nullptr);
}

TEST_F(UserConfigFixture, DestroyedStoreStopsPolling) {
    { UserConfig store; }
    // The store has ended with its block. A poll left behind would now find a role and work on a
    // destroyed object; the count of 0 shows that its scheduler entry is gone too.
    role = "战神";
    step(3);
    EXPECT_TRUE(fashion.empty());
    EXPECT_EQ(engine::director().scheduler().count(), 0u);
}

// Shared by the actor effects and the sound switches, so the order between them can be checked as
// well.
struct EffectLog {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
};

class EffectsFixture : public UserConfigFixture {
protected:
    void SetUp() override {
        UserConfigFixture::SetUp();
        soundToken = session->provided().provide<services::SoundControl>(&sound);
        worldLoaded = true;
        // id, type, view, name sprite, owner, boss, guild
        actors = {
            {10, 502, true, false, 0, 0, ""},      {11, 502, true, false, 0, 0, ""},
            {12, 502, true, false, 0, 1, ""},      {13, 502, false, false, 0, 0, ""},
            {20, 504, true, false, 1, 0, ""},      {21, 504, true, false, 7, 0, ""},
            {30, 501, true, true, 0, 0, "龙城"},   {31, 501, true, false, 0, 0, "别家"},
            {32, 501, false, true, 0, 0, "龙城"},
        };
    }
    // Clears the log first, so the result holds what this one setting caused and not what building
    // the store or earlier settings did.
    std::vector<std::string> effects(UserConfig& store, const char* key, const Json& value) {
        log.lines.clear();
        store.setConf(key, value);
        return log.lines;
    }

    // The sound token comes from the session too, so it has to go before the base class ends that
    // session.
    void TearDown() override {
        soundToken.reset();
        UserConfigFixture::TearDown();
    }

    void effect(const std::string& line) override { log.add(line); }
    // Declared before sound, which keeps a reference to it: built earlier and destroyed later.
    EffectLog log;
    // The sound switches, recorded.
    struct Sound final : services::SoundControl {
        EffectLog& log;
        explicit Sound(EffectLog& l) : log(l) {}
        void stopBackgroundMusic() override { log.add("stopMusic"); }
        void resumeBackgroundMusic() override { log.add("resumeMusic"); }
        void stopAllEffects() override { log.add("stopEffects"); }
        void resumeAllEffects() override { log.add("resumeEffects"); }
    } sound{log};
    services::Provided::Token soundToken;
};

using Lines = std::vector<std::string>;

TEST_F(EffectsFixture, EffectsOfTheSettings) {
    UserConfig store;
    // The boss gets an explicit "show" instead of being left out, while 13 gets no line because it
    // has no view.
    EXPECT_EQ(effects(store, "ShieldMon", 1), (Lines{"10 hide", "11 hide", "12 show"}));  // bosses stay
    EXPECT_EQ(effects(store, "ShieldMon", 0), (Lines{"10 show", "11 show", "12 show"}));
    EXPECT_EQ(effects(store, "ShieldPet", 1), (Lines{"21 hide"}));  // the own pet stays
    // Hides players of the own guild: 31 is of another one, and 32 has no view to hide.
    EXPECT_EQ(effects(store, "ShieldGuild", 1), (Lines{"30 hide"}));
    // A title needs both a view and a name sprite, which leaves 30.
    EXPECT_EQ(effects(store, "ShieldTitle", 1), (Lines{"30 title"}));
    // Without a view 32 is spared the avatar redraw but still gets its extras. The player's own
    // avatar comes last, through a separate call.
    EXPECT_EQ(effects(store, "ShieldWing", 1),
              (Lines{"30 avatar", "30 extras", "31 avatar", "31 extras", "32 extras", "own avatar"}));
    // Scaling goes to actors of every type that have a view, so 13 and 32 are missing.
    EXPECT_EQ(effects(store, "AVATAR_PLAYER_SCALE", 9000),
              (Lines{"10 scale", "11 scale", "12 scale", "20 scale", "21 scale", "30 scale", "31 scale"}));
    EXPECT_EQ(effects(store, "ShieldMusic", 1), (Lines{"stopMusic"}));
    EXPECT_EQ(effects(store, "ShieldMusic", 0), (Lines{"resumeMusic"}));
    EXPECT_EQ(effects(store, "ShieldSound", 1), (Lines{"stopEffects"}));
    // The switch is not limited to 0 and 1: a 2 resumes the effects.
    EXPECT_EQ(effects(store, "ShieldSound", 2), (Lines{"resumeEffects"}));
    EXPECT_EQ(effects(store, "RefuseTrade", 1), Lines{});
}

TEST_F(EffectsFixture, EffectsWaitForTheWorld) {
    worldLoaded = false;
    UserConfig store;
    EXPECT_EQ(effects(store, "ShieldMon", 1), Lines{});
    // Puts ShieldMon = 1 into the stored record, where the reload below can find it.
    store.save();
    worldLoaded = true;
    log.lines.clear();
    store.reloadData();  // the next load applies every setting
    // Looks for one line instead of comparing the whole log, because a load applies the other
    // settings as well.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "10 hide"), log.lines.end());
}

TEST_F(EffectsFixture, MuteAroundVoiceMessages) {
    UserConfig store;
    // The player has already turned the sound off, while music is still on; the two must come back
    // differently after the mute.
    store.setConf("ShieldSound", 1);
    log.lines.clear();
    util::muteAudioGame(true);
    EXPECT_EQ(G().num("G_ShieldMusic"), 1);
    EXPECT_EQ(G().num("G_ShieldSound"), 1);
    EXPECT_EQ(log.lines, (Lines{"stopMusic", "stopEffects"}));
    log.lines.clear();
    // Unmuting goes back to the player's settings and not to plain zeros: music returns to 0,
    // sound stays at 1.
    util::muteAudioGame(false);
    EXPECT_EQ(G().num("G_ShieldMusic"), 0);
    EXPECT_EQ(G().num("G_ShieldSound"), 1);
    EXPECT_EQ(log.lines, (Lines{"resumeMusic", "resumeEffects"}));
}

}  // namespace

// Settings that cannot be saved (a store in a folder that cannot be written) tell the player once.
TEST_F(UserConfigFixture, ASaveThatCannotReachTheDiskShowsANoticeOnce) {
    {
        // Creates the preference file while the folder can still be written; the lock below needs
        // it to exist.
        UserConfig first;
        first.save();
    }
    // Drops the last character of the path, the closing separator, to name the folder itself.
    const std::string folder = dir.path().substr(0, dir.path().size() - 1);
    // 0555 lets the folder be listed and entered but not written, and 0444 makes the file
    // read-only.
    platform_test::WithoutWriteRights locked(folder, 0555, dir / "prefs.db", 0444);
    // Sets the same path again after the rights have changed, so that the store is opened under
    // them.
    platform::setUserDefaultPath(dir / "prefs.db");
    ASSERT_TRUE(kv().readOnly());
    platform::LogCapture logs;
    UserConfig conf;
    conf.setConf("ShieldMusic", 1);
    conf.save();
    // Changes the value back, so the second save has something new to write and fails for the same
    // reason as the first.
    conf.setConf("ShieldMusic", 0);
    conf.save();
    size_t notices = 0;
    // The comparison adds 1 for a matching line and 0 otherwise.
    for (const auto& line : logs.lines()) notices += line == "notice: " + std::string(UserConfig::kNotSaved);
    EXPECT_EQ(notices, 1u);
}
