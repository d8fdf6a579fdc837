/*
 * Drives the settings panel through the layer manager, with a new UserConfig and Session for each
 * test. Clicks on the panel change the shared UserConfig, and the tests compare the controls,
 * getConf and the record in the key-value store, which may differ until the panel writes. The
 * session's exits and prompts are served by a recorder that keeps them in vectors, so no
 * confirmation runs until a test calls the saved callback. A listener on the bus counts
 * potion-setting events. TearDown closes the panel before it releases the session and the config.
 */
#include <gtest/gtest.h>

#include "../../manager/FrameworkFixture.h"
#include "app/session/UserConfig.h"
#include "app/session/Session.h"
#include "app/panels/set/Panel_set.h"
#include "app/services/Events.h"
#include "app/services/Exits.h"
#include "app/util/Json.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"

using namespace engine;
using namespace engine::ui;
using J = platform::Json;

namespace {

// Gives no value for a missing key or for text that fails base64 decoding, and otherwise what
// util::decode makes of the text. The callers dereference the result directly, so a record must
// exist by then.
std::optional<J> storedRecord(const std::string& key) {
    auto& store = platform::userDefault();
    if (!store.contains(key)) return std::nullopt;
    auto text = platform::base64Decode(store.getString(key));
    if (!text) return std::nullopt;
    return util::decode(*text);
}

class PanelSetTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The store is shared by the whole process, so the record has to go before UserConfig is
        // constructed; otherwise values written by an earlier test could be picked up.
        platform::userDefault().remove("usrconf");
        cfg = std::make_unique<UserConfig>();
        Session::Options o;
        o.factories = {};
        o.native = nullptr;
        session = std::make_unique<Session>(std::move(o));
        // The tokens are kept as long as the test runs. The session is handed plain pointers to
        // the recorder, so TearDown drops the tokens before the session and while the recorder
        // still exists.
        provisions.push_back(session->provided().provide<services::Exits>(&recorder));
        provisions.push_back(session->provided().provide<services::Prompts>(&recorder));
        potions = std::make_unique<ListenerGroup>(*bus);
        potions->addEventListener(services::events::EVENT_POTION_SETTINGS, [this](Event&) { ++drugChecks; });
        // Comes last, when the config, the services and the event listener are all in place for
        // the panel.
        start({{"Panel_set", {{"class", "Panel_set"}, {"plist", ""}, {"layerLv", 2}, {"zorder", 30}}}});
    }
    void TearDown() override {
        // The close needs time to play out, so a second is stepped while the session and config
        // are still alive. The check covers a SetUp that ended before the manager was created.
        if (lm) lm->closeAll();
        step(1);
        potions.reset();
        provisions.clear();
        session.reset();
        cfg.reset();
        FrameworkTest::TearDown();
    }
    Panel_set* open() {
        auto* p = dynamic_cast<Panel_set*>(lm->open("Panel_set"));
        step(0.5);
        return p;
    }
    static std::string text(Panel_set* p, const char* name) {
        auto* t = dynamic_cast<Text*>(p->control(name));
        return t ? t->getString() : "<none>";
    }
    // Calls the click listener directly, without a touch. The ASSERT macros return from this
    // helper alone: after a failure here the calling test carries on.
    static void click(Panel_set* p, const char* name) {
        Widget* w = p->control(name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(w->doClickEventListener()) << name;
    }
    // Sends a real touch through the dispatcher, down and up at the widget's centre. A widget of
    // 40 by 20 is touched at its local point (20, 10), converted to world space.
    void tapAt(Widget* w) {
        Vec2 c = w->convertToWorldSpace({w->getContentSize().width / 2, w->getContentSize().height / 2});
        director().eventDispatcher().touchBegan(0, c);
        director().eventDispatcher().touchEnded(0, c);
    }

    // The session's exits and prompts, recorded.
    struct Recorder : services::Exits, services::Prompts {
        PanelSetTest& t;
        explicit Recorder(PanelSetTest& test) : t(test) {}
        void exitToRelogin() override { t.exits.push_back("relogin"); }
        void exitToReSelect() override { t.exits.push_back("reselect"); }
        // Keeps the confirmation instead of running it, so a test can look at the state between
        // the question and the answer and then confirm by calling lastOk.
        void ask(const std::string& m, std::function<void()> ok) override {
            t.prompts.push_back(m);
            t.lastOk = std::move(ok);
        }
    };

    std::unique_ptr<UserConfig> cfg;
    std::unique_ptr<Session> session;
    // Stores just a reference to the fixture, which is why it may be declared before the vectors
    // it later fills.
    Recorder recorder{*this};
    std::vector<services::Provided::Token> provisions;
    std::unique_ptr<ListenerGroup> potions;
    std::vector<std::string> prompts, exits;
    std::function<void()> lastOk;
    int drugChecks = 0;
};

TEST_F(PanelSetTest, OpensOnTheAssistPageWithTheStoredValues) {
    cfg->setConf("AutoDrugHp", 45);
    cfg->setConf("FlyItem", std::string("随机传送石"));
    cfg->setConf("AutoPickEquip", 10003);
    cfg->setConf("ShieldMon", 1);
    Panel_set* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->var().assistBuilt);
    EXPECT_FALSE(p->var().displayBuilt);
    EXPECT_TRUE(p->control("scroll_fuzhu")->isVisible());
    EXPECT_FALSE(p->control("scroll_youhua")->isVisible());
    EXPECT_FALSE(p->control("box_action")->isVisible());
    EXPECT_EQ(text(p, "txt_drug"), "45%");
    // AutoFlyHp is not set by this test, so the 30 is its default.
    EXPECT_EQ(text(p, "txt_fly"), "30%");
    EXPECT_EQ(text(p, "txt_item"), "随机传送石");
    // Values above 10000 stand for the 转 grades: 10003 is shown as grade 3.
    EXPECT_EQ(text(p, "txt_pick"), "3转以上");
    // Defaults: IsAutoDrugHp 1, AutoPickDrug 0.
    EXPECT_TRUE(dynamic_cast<CheckBox*>(p->control("cbox_hpadd"))->isSelected());
    EXPECT_FALSE(dynamic_cast<CheckBox*>(p->control("cbox_pick_yao"))->isSelected());

    // The display page is built on its first selection, the assist page never again.
    p->control("txt_drug")->setName("txt_drug_marked");
    click(p, "tab_2");
    EXPECT_TRUE(p->var().displayBuilt);
    EXPECT_TRUE(p->control("scroll_youhua")->isVisible());
    EXPECT_FALSE(p->control("scroll_fuzhu")->isVisible());
    EXPECT_TRUE(dynamic_cast<CheckBox*>(p->control("cbox_mon"))->isSelected());
    EXPECT_FALSE(dynamic_cast<CheckBox*>(p->control("cbox_texiao"))->isSelected()) << "no value: unselected";
    click(p, "tab_1");
    EXPECT_TRUE(p->control("scroll_fuzhu")->isVisible());
    // The label was renamed above. Building the page again would have produced a new txt_drug, so
    // finding none shows that the old widgets are still in use.
    EXPECT_EQ(p->control("txt_drug"), nullptr) << "not rebuilt";
}

// A click moves the value by 5 and keeps it within 0 to 100: 3 - 5 ends at 0, 98 + 5 at 100, and
// 60 + 5 gives 65.
TEST_F(PanelSetTest, PercentStepsClampToZeroAndHundred) {
    struct Case {
        const char* key;
        int start;
        const char* button;
        const char* label;
        int stored;
        // Whether the click must raise EVENT_POTION_SETTINGS. It does for AutoDrugHp, even where
        // the step is cut short by a bound, and not for AutoFlyHp.
        bool drug;
    } cases[] = {
        {"AutoDrugHp", 3, "btn_hpsub", "txt_drug", 0, true},    {"AutoDrugHp", 98, "btn_hpadd", "txt_drug", 100, true},
        {"AutoDrugHp", 60, "btn_hpadd", "txt_drug", 65, true},  {"AutoFlyHp", 2, "btn_flysub", "txt_fly", 0, false},
        {"AutoFlyHp", 100, "btn_flyadd", "txt_fly", 100, false}, {"AutoFlyHp", 30, "btn_flysub", "txt_fly", 25, false},
    };
    for (const auto& c : cases) {
        cfg->setConf(c.key, c.start);
        Panel_set* p = open();
        ASSERT_NE(p, nullptr);
        int before = drugChecks;
        click(p, c.button);
        EXPECT_EQ(cfg->getConf(c.key), J(c.stored)) << c.key << " " << c.start;
        EXPECT_EQ(text(p, c.label), std::to_string(c.stored) + "%");
        EXPECT_EQ(drugChecks - before, c.drug ? 1 : 0);
        // The panel is closed and given time to go, so the next case opens one that shows its own
        // start value.
        lm->close("Panel_set");
        step(1);
    }
}

// 55 is not one of the steps: down leads to 0 and up to 50, not to a neighbour of 55. From 80 the
// next step up is 10001, the first 转 grade, and the ends 0 and 10006 stay where they are.
TEST_F(PanelSetTest, PickUpStepsStopAtTheirEnds) {
    struct Case {
        int start;
        const char* button;
        int stored;
        const char* label;
    } cases[] = {
        {55, "btn_pickeqsub", 0, "不限等级"},   {55, "btn_pickeqadd", 50, "50级以上"},
        {10006, "btn_pickeqadd", 10006, "6转以上"}, {0, "btn_pickeqsub", 0, "不限等级"},
        {80, "btn_pickeqadd", 10001, "1转以上"},
    };
    for (const auto& c : cases) {
        cfg->setConf("AutoPickEquip", c.start);
        Panel_set* p = open();
        ASSERT_NE(p, nullptr);
        if (c.start == 55) {
            EXPECT_EQ(text(p, "txt_pick"), "请选择") << "not a step: the layout text stays";
        }
        click(p, c.button);
        EXPECT_EQ(cfg->getConf("AutoPickEquip"), J(c.stored)) << c.start << " " << c.button;
        EXPECT_EQ(text(p, "txt_pick"), c.label);
        lm->close("Panel_set");
        step(1);
    }
}

TEST_F(PanelSetTest, CheckBoxesEscapeItemAndExitButtons) {
    Panel_set* p = open();
    ASSERT_NE(p, nullptr);
    auto* fanji = dynamic_cast<CheckBox*>(p->control("cbox_fanji"));
    ASSERT_NE(fanji, nullptr);
    tapAt(fanji);
    EXPECT_TRUE(fanji->isSelected());
    EXPECT_EQ(cfg->getConf("AutoFightBack"), J(1));
    // The choice is kept twice, in the config and in this global, and both must follow the tap.
    EXPECT_EQ(G().num("G_AutoFightBack"), 1);
    tapAt(fanji);
    EXPECT_EQ(cfg->getConf("AutoFightBack"), J(0));
    int before = drugChecks;
    // IsAutoDrugHp starts at 1, so one tap turns it off. Like the percentage, the switch raises
    // the potion event.
    tapAt(p->control("cbox_hpadd"));
    EXPECT_EQ(cfg->getConf("IsAutoDrugHp"), J(0));
    EXPECT_EQ(drugChecks, before + 1);

    click(p, "btn_fly_opt");
    EXPECT_TRUE(p->control("box_action")->isVisible());
    click(p, "btn_fly_opt");
    EXPECT_FALSE(p->control("box_action")->isVisible());
    click(p, "btn_fly_opt");
    auto* box = p->control("box_action");
    // Looked up inside the box because the panel has a tab_2 of its own, the one that selects the
    // display page.
    box->getChildWidgetByName("tab_2")->doClickEventListener();
    EXPECT_EQ(cfg->getConf("FlyItem"), J("随机传送石"));
    EXPECT_EQ(text(p, "txt_item"), "随机传送石");
    EXPECT_FALSE(box->isVisible());
    // A touch ending away from the box closes it.
    click(p, "btn_fly_opt");
    director().eventDispatcher().touchBegan(0, {2, 2});
    director().eventDispatcher().touchEnded(0, {2, 2});
    EXPECT_FALSE(box->isVisible());

    click(p, "btn_fhdl");
    ASSERT_EQ(prompts, (std::vector<std::string>{"是否重新登录游戏？"}));
    EXPECT_TRUE(exits.empty()) << "only the confirmation leaves";
    lastOk();
    click(p, "btn_xzjs");
    // The earlier question is still in the vector, so the newest one is read from its end.
    EXPECT_EQ(prompts.back(), "是否返回人物选择界面？");
    lastOk();
    EXPECT_EQ(exits, (std::vector<std::string>{"relogin", "reselect"}));
}

TEST_F(PanelSetTest, RecordReachesTheStoreOnCloseOnBackgroundAndWhenTheScreenGoes) {
    Panel_set* p = open();
    ASSERT_NE(p, nullptr);
    cfg->setConf("AutoDrugHp", 3);
    click(p, "btn_hpsub");
    // 60 is what the record held before the test began changing the live value to 3 and then 0.
    // Still finding it shows that neither setConf nor the click wrote.
    EXPECT_EQ(storedRecord("usrconf")->value("AutoDrugHp", -1), 60) << "nothing written while open";
    lm->close("Panel_set");
    step(1);
    EXPECT_EQ(storedRecord("usrconf")->value("AutoDrugHp", -1), 0);

    // The app goes to the background with the screen open.
    p = open();
    // The close stored 0, so one step up gives 5, and the next one below gives 10.
    click(p, "btn_hpadd");
    bus->dispatchEvent("EVENT_APP_DID_ENTER_BACKGROUND");
    EXPECT_EQ(storedRecord("usrconf")->value("AutoDrugHp", -1), 5);

    // The screen leaves the scene with the world (no close): the change is written all the same.
    click(p, "btn_hpadd");
    // Takes the panel out of the scene without the layer manager's close, so the write has to come
    // from the panel's own removal. p is not used after this.
    scene->removeAllChildren();
    EXPECT_EQ(storedRecord("usrconf")->value("AutoDrugHp", -1), 10);
}

}  // namespace
