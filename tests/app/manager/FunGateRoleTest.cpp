// The function gate with the session's own main role: the levels come from the own actor's
// record, the server's pushes arrive through the real network client and the opens go through
// the real registry.
#include "app/world/MainRole.h"
#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/FunctionGate.h"
#include "ServiceRecorders.h"
#include "GateTexts.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "testserver/script/funopen.h"

namespace {

using J = platform::Json;

using gatetest::kNotYet;
using gatetest::levelText;
using gatetest::rebirthText;

class FunGateRole : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        noticeToken = Session::current()->provided().provide<services::Notices>(&notices);
        native::NetGhost& me = native::NetCC::getInstance().putGhost(7, native::GHOST_THIS);
        me.setNetValue(native::net_id, int64_t(7));
        me.setNetValue(native::net_x, int64_t(5));
        me.setNetValue(native::net_y, int64_t(5));
        native::CCGhostManager::getInstance().onGhostAdded(me);
        ASSERT_NE(MainRole::current(), nullptr);
        ASSERT_NE(MainRole::current()->getMainRole(), nullptr) << "the own actor is in view";
    }
    void TearDown() override {
        noticeToken.reset();
        native::CCGhostManager::getInstance().remAllPixesGhost();
        native::NetCC::getInstance().remAllNetGhost();
        ScreenTest::TearDown();
    }
    // The level by the server's level message; the rebirth level on the own actor's record.
    void levels(int level, int zs) {
        setLevel(level, zs);
        native::NetCC::getInstance().getMainGhost()->setNetValue(native::net_zslevel, int64_t(zs));
    }
    services::FunctionGate& gate() { return *services::functionGate(); }
    // An open through the registry: whether the screen came up, and the notices it raised.
    bool opens(const std::string& pName) {
        notices.texts.clear();
        const bool opened = panels().open(pName) != nullptr;
        if (opened) {
            panels().close(pName, true);
            step(0.5);
        }
        return opened;
    }

    fwtest::NoticeRecorder notices;
    services::Provided::Token noticeToken;
};

TEST_F(FunGateRole, TheRoleLevelsComeFromTheOwnActor) {
    levels(50, 2);
    ASSERT_EQ(MainRole::current()->avatarLevels(), std::make_optional(std::make_pair(50, 2)));
    // A level-30 requirement of a key without a function row is met by a level-50 role.
    push("FunManager", {{"cmd", "levelData"}, {"data", {{"Panel_recycle", {{"needLv", 30}, {"name", "装备回收"}}}}}});
    EXPECT_TRUE(gate().isOpen("Panel_recycle", true));
    EXPECT_TRUE(opens("Panel_recycle"));
    EXPECT_TRUE(notices.texts.empty());
    // A closed function row whose level the role has: the gate's own notice, not a level.
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_wing", {{"op", 0}, {"lv", 30}, {"init", 1}}}}}});
    EXPECT_FALSE(opens("Panel_wing"));
    EXPECT_EQ(notices.texts, std::vector<std::string>{kNotYet});
    // Opened by the server: the level is not asked again.
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_wing", {{"op", 1}, {"lv", 30}, {"init", 1}}}}}});
    EXPECT_TRUE(gate().isOpen("Panel_wing", true));
}

TEST_F(FunGateRole, ALevelDataRowOpensAtItsLevelAndSaysWhatIsMissingBelowIt) {
    // The test server's own rows: Panel_fabao from level 12, Panel_recycle from level 4.
    push("FunManager", testserver::script::funLevelData());
    push("FunManager", {{"cmd", "levelData"}, {"data", {{"Panel_zhenyuanta", {{"needLv", 10002}, {"name", "镇元塔"}}}}}});
    struct Case {
        const char* what;
        std::string key;
        int level, zs;
        std::string notice;  // empty: opens
    } cases[] = {
        {"one level short", "Panel_fabao", 11, 0, levelText(12, "法宝系统")},
        {"at its level", "Panel_fabao", 12, 0, ""},
        {"above its level", "Panel_fabao", 60, 0, ""},
        {"the other row, short", "Panel_recycle", 3, 0, levelText(4, "装备回收")},
        {"the other row, met", "Panel_recycle", 4, 0, ""},
        {"rebirth row, rebirth short", "Panel_zhenyuanta", 90, 1, rebirthText(2, "镇元塔")},
        {"rebirth row, level short", "Panel_zhenyuanta", 79, 2, levelText(80, "镇元塔")},
        {"rebirth row, met", "Panel_zhenyuanta", 80, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        levels(c.level, c.zs);
        const bool expectOpen = c.notice.empty();
        EXPECT_EQ(gate().isOpen(c.key, true), expectOpen);
        if (c.key != "Panel_zhenyuanta") {
            EXPECT_EQ(opens(c.key), expectOpen);
            EXPECT_EQ(notices.texts, expectOpen ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
        }
        if (!expectOpen) {
            EXPECT_EQ(gate().whyCannotOpen(c.key), c.notice);
        }
    }
}

}  // namespace
