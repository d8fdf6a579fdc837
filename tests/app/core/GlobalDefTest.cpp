/*
 * Checks the table of global values: its defaults, what a load does to changed entries, and which
 * names a server push may set. The table is shared by the whole process, so each test holds a
 * Reload guard that loads the defaults on entry and again on exit.
 */
#include <gtest/gtest.h>

#include "app/core/GlobalDef.h"

namespace {

// The destructor also runs when an assertion leaves the test early, so changed values do not reach
// the next test.
struct Reload {
    Reload() { GlobalDef::load(); }
    ~Reload() { GlobalDef::load(); }
};

TEST(GlobalDef, Defaults) {
    Reload r;
    struct Case {
        const char* name;
        double value;
    };
    for (Case c : {Case{"G_AutoLiehuo", 1}, {"G_AutoShield", 0}, {"G_AutoLock", 1},
                   {"G_AutoPick", 1}, {"G_AutoDrugHp", 60}, {"G_AutoFlyHp", 30},
                   {"G_AutoPickCaiLiao", 1}, {"G_AutoPickEquip", 0}, {"G_AutoYYHorn", 1},
                   {"G_ShieldSound", 0}, {"G_RefuseMarry", 0}, {"G_AVATAR_PLAYER_SCALE", 10000},
                   {"G_AnonymClothFemale", 25001}, {"G_WakuangWeaponMale", 10005},
                   {"TILE_CENTER_WIDTH", 32}, {"TILE_CENTER_HEIGHT", 21.5},
                   {"G_AVATAR_NPC_SCALE", 9000}, {"G_SHUNZHAN_MINBLOOD", 30000},
                   {"G_DANGER_HP", 20}, {"G_DART_TYPE_PLAYER_WING4", 1008},
                   {"G_DART_TYPE_PLAYER_HUTI2", 6}, {"G_Cache_Limit", 300},
                   {"G_PREPARE_TIME_OTHER", 410}, {"G_WALK_KEYFRAMECOUNT", 8}}) {
        // An unknown name reads as 0, so the value check alone would pass for defaults of 0, such
        // as G_AutoShield, even if they were missing.
        EXPECT_TRUE(G().has(c.name)) << c.name;
        EXPECT_DOUBLE_EQ(G().num(c.name), c.value) << c.name;
    }
    EXPECT_EQ(G().text(GKey::G_AnonymName), "<神秘人>");
    EXPECT_DOUBLE_EQ(G().num(GKey::G_DANGER_HP), 20);
}

TEST(GlobalDef, LoadWritesDefaultsOverEveryValue) {
    Reload r;
    G().set("G_AVATAR_PLAYER_SCALE", 8200.0);
    G().set("G_FlyItem", std::string("回城石"));  // a settings mirror outside the defaults
    EXPECT_DOUBLE_EQ(G().num(GKey::G_AVATAR_PLAYER_SCALE), 8200);
    EXPECT_EQ(G().text("G_FlyItem"), "回城石");
    GlobalDef::load();
    EXPECT_DOUBLE_EQ(G().num(GKey::G_AVATAR_PLAYER_SCALE), 10000);
    // A load also removes names that are not among the defaults, rather than only overwriting the
    // known ones.
    EXPECT_FALSE(G().has("G_FlyItem"));
}

TEST(GlobalDef, ServerPushSetsOnlyKnownGlobals) {
    Reload r;
    EXPECT_TRUE(G().setKnown("G_DANGER_HP", 35.0));
    // A refused name returns false and is not created. Plain set, by contrast, accepts new names,
    // as G_FlyItem shows above.
    EXPECT_FALSE(G().setKnown("G_NotAGlobal", 1.0));
    EXPECT_DOUBLE_EQ(G().num("G_DANGER_HP"), 35);
    EXPECT_FALSE(G().has("G_NotAGlobal"));
    EXPECT_DOUBLE_EQ(G().num("G_NotAGlobal"), 0);
    // A pushed text that holds a number reads as that number.
    G().set(GKey::G_LOGIN_DAYS, std::string("3"));
    EXPECT_DOUBLE_EQ(G().num(GKey::G_LOGIN_DAYS), 3);
    // Conversion works the other way too: the number 35.0 reads as "35", without a decimal part.
    EXPECT_EQ(G().text(GKey::G_DANGER_HP), "35");
}

}  // namespace
