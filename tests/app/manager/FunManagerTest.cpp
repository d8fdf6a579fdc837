/*
 * Exercises FunManager as the session's function gate and as the queue of opening splashes. Server
 * pushes go in as bus events, and the tests read the outcome from the gate's answers, the recorded
 * notices and click sounds, and a journal of the splashes that opened. The splash rows point at a
 * recording panel that neither times out nor starts a flight, so the tests end each overlay by
 * hand and then ask the gate to check its queue again. Time moves only through step(), which lets
 * the tests look on both sides of the 0.2 s wait before a show.
 */
#include "FrameworkFixture.h"
#include "GateTexts.h"

#include "app/manager/FunManager.h"
#include "app/net/Notify.h"

namespace {

using fwtest::journal;

// A splash stand-in that writes its open event to the journal.
class ShowRecordingPanel : public fwtest::RecordingPanel {
public:
    // The entry reads "show <panel> <json>". shows() filters on the first word, and the tests cut
    // off the exact prefix "show <panel> " to parse the rest, so the single spaces matter.
    void onOpen(const PanelEvent& e) override { journal().push_back("show " + panelName() + " " + e.data.dump()); }
};

// Holds the manager under test with recorders for the two services it talks to: notices for
// refusals, guides for what follows a show. The manager works on the base fixture's bus, layer
// manager and sound.
class FunManagerTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Level 1 without rebirths; tests overwrite the pair, and an empty optional stands for a
        // role whose attributes are not known.
        mainRole.levels = std::make_pair(1, 0);
        fm = std::make_unique<FunManager>(bus.get(), lm.get(), sound.get());
        // The manager is the session's gate, so every open passes it.
        gateToken = session->provided().provide<services::FunctionGate>(fm.get());
        tokens.push_back(session->provided().provide<services::Notices>(&noticeRecorder));
        tokens.push_back(session->provided().provide<services::Guides>(&guideRecorder));
        // One row serves all three overlays, so the flight layer also writes a "show" entry and
        // counts in shows().
        const platform::Json row = {{"class", "ShowRecordingPanel"}, {"plist", ""}, {"layerLv", 4}};
        start({{"Panel_fun_open", row}, {"Panel_skill_open", row}, {"Panel_fly_item", row},
               {"Panel_wing", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}}}});
    }
    // The registrations go before the manager, so that the session never offers a gate that is
    // already destroyed. The manager goes before the base fixture's own teardown because it was
    // built on raw pointers to that fixture's objects.
    void TearDown() override {
        tokens.clear();
        gateToken.reset();
        fm.reset();
        FrameworkTest::TearDown();
    }
    // Wraps the command in the envelope of a server push. The tests check state right after the
    // call, without a step, so they count on the bus delivering at once.
    void push(const std::string& cmd, const platform::Json& data) {
        bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                           {{"type", "FunManager"}, {"data", {{"cmd", cmd}, {"data", data}}}});
    }
    // Pushes one function row: op 1 opens it and 0 closes it, lv is the level it needs, and init 1
    // marks a state that is set without a splash.
    void openRow(const std::string& key, int op, int lv, int init) {
        push("openData", {{key, {{"op", op}, {"lv", lv}, {"init", init}}}});
    }
    std::vector<std::string> shows() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        for (const auto& j : journal())
            if (j.rfind("show ", 0) == 0) out.push_back(j);
        return out;
    }
    int nextGuides() const {
        int n = 0;
        for (const auto& e : events()) n += e == "EVENT_NEXT_GUIDE";
        return n;
    }
    // Closes a splash or the flight layer the way they end: close, then ask the gate again.
    void endOverlay(const std::string& pName) {
        // The half second lets the close finish before the check is sent, so the 0.2 s wait for
        // the next show counts from the end of this call.
        lm->close(pName, true);
        step(0.5);
        bus->dispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", FunManager::kCheckShowFunc}});
    }

    std::unique_ptr<FunManager> fm;
    // The click sounds played (the refusal's).
    int clicks() const { return played("sound/open.mp3"); }

    fwtest::NoticeRecorder noticeRecorder;
    fwtest::GuidesRecorder guideRecorder;
    std::vector<services::Provided::Token> tokens;
    services::Provided::Token gateToken;
    // These three are aliases into the recorders above: clearing or setting one changes the
    // recorder itself.
    std::vector<std::string>& notices = noticeRecorder.texts;
    std::vector<std::string>& guides = guideRecorder.added;
    bool& guiding = guideRecorder.guiding;
};

using gatetest::kNotYet;
using gatetest::levelText;
using gatetest::rebirthText;

// The cases run in order on one manager, so a pushed row stays for the cases after it. The first
// case must therefore come before any push for Panel_wing, as it reads the row the manager starts
// with. A needed level such as 10003 means rebirth 3 and then level 80: a role at (75, 2) is told
// about rebirth 3, and one at (75, 3) about level 80.
TEST_F(FunManagerTest, TheGateFollowsTheRowFlagThenTheLevelAndSaysWhatIsMissing) {
    push("levelData", {{"Panel_levelOnly", {{"needLv", 40}, {"name", "等级功能"}}},
                       {"Panel_rebirthOnly", {{"needLv", 10002}, {"name", "转生功能"}}}});
    struct Case {
        const char* what;
        std::string key;
        // When empty, a level requirement alone does not refuse, while a closed row still does,
        // with the general notice.
        std::optional<std::pair<int, int>> role;
        platform::Json row;  // an "openData" row (init 1) set first, or null
        bool open;
        std::string notice;
    };
    const std::string wing = "翅膀功能";
    const Case cases[] = {
        {"closed row, level met", "Panel_wing", std::make_pair(50, 0), nullptr, false, kNotYet},
        {"closed row, level short", "Panel_wing", std::make_pair(20, 0), {{"op", 0}, {"lv", 30}, {"init", 1}}, false,
         levelText(30, wing)},
        {"rebirth row, rebirth met: names level 80", "Panel_wing", std::make_pair(75, 3),
         {{"op", 0}, {"lv", 10003}, {"init", 1}}, false, levelText(80, wing)},
        {"rebirth row, rebirth short", "Panel_wing", std::make_pair(75, 2), {{"op", 0}, {"lv", 10003}, {"init", 1}},
         false, rebirthText(3, wing)},
        {"open row ignores levels", "Panel_wing", std::make_pair(1, 0), {{"op", 1}, {"lv", 90}, {"init", 1}}, true, ""},
        {"closed row without attributes", "Panel_wing", std::nullopt, {{"op", 0}, {"lv", 30}, {"init", 1}}, false,
         kNotYet},
        {"key in neither table", "Panel_nowhere", std::make_pair(1, 0), nullptr, true, ""},
        {"level row short", "Panel_levelOnly", std::make_pair(39, 0), nullptr, false, levelText(40, "等级功能")},
        {"level row met", "Panel_levelOnly", std::make_pair(40, 0), nullptr, true, ""},
        {"level row without attributes", "Panel_levelOnly", std::nullopt, nullptr, true, ""},
        {"rebirth level row short", "Panel_rebirthOnly", std::make_pair(90, 1), nullptr, false,
         rebirthText(2, "转生功能")},
        {"rebirth level row met", "Panel_rebirthOnly", std::make_pair(80, 2), nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.row.is_null()) push("openData", {{c.key, c.row}});
        mainRole.levels = c.role;
        // Notices and sounds are emptied for each case, so the counts below belong to this case
        // alone.
        notices.clear();
        audio->clear();
        // The silent query comes first: if it raised a notice or a click, that would show before
        // the alerting query below adds its own.
        EXPECT_EQ(fm->isOpen(c.key, true), c.open);
        EXPECT_TRUE(notices.empty()) << "noAlert is silent";
        EXPECT_EQ(clicks(), 0);
        EXPECT_EQ(fm->isOpen(c.key, false), c.open);
        if (c.open) {
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(clicks(), 0);
        } else {
            EXPECT_EQ(notices, std::vector<std::string>{c.notice});
            EXPECT_EQ(fm->whyCannotOpen(c.key), c.notice);
            // Still one click after whyCannotOpen, so asking for the reason makes no sound; only
            // the alerting query did.
            EXPECT_EQ(clicks(), 1);
        }
        EXPECT_TRUE(shows().empty()) << "init rows never show";
    }
}

// The panel is opened through the layer manager, not by asking the gate, so a null result shows
// that the refusal reaches the open itself. The second open succeeds with the role still at level
// 10 against a row of 20, since an open row does not ask the level.
TEST_F(FunManagerTest, EveryPanelOpenPassesTheGate) {
    mainRole.levels = std::make_pair(10, 0);
    openRow("Panel_wing", 0, 20, 1);
    EXPECT_EQ(lm->open("Panel_wing"), nullptr);
    EXPECT_EQ(notices, std::vector<std::string>{levelText(20, "翅膀功能")});
    EXPECT_EQ(clicks(), 1);
    openRow("Panel_wing", 1, 20, 1);
    EXPECT_NE(lm->open("Panel_wing"), nullptr);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(FunManagerTest, OpenDataRowsSetTheStateAndQueueOnlyFreshOpeningsWithAnIcon) {
    // init 1 opens silently.
    openRow("Panel_qianghua", 1, 10, 1);
    EXPECT_TRUE(fm->isOpen("Panel_qianghua", true));
    EXPECT_EQ(fm->funcData().at("Panel_qianghua").needLv, 10);
    // Closing again is silent too.
    openRow("Panel_qianghua", 0, 12, 0);
    EXPECT_FALSE(fm->isOpen("Panel_qianghua", true));
    EXPECT_EQ(fm->funcData().at("Panel_qianghua").needLv, 12);
    // A row without an icon opens without a show.
    openRow("Panel_skill", 1, 5, 0);
    EXPECT_TRUE(fm->isOpen("Panel_skill", true));
    // A repeat of an open row shows nothing.
    openRow("Panel_skill", 1, 5, 0);
    // Longer than the 0.2 s wait, so a splash queued by one of the rows above would have shown by
    // now.
    step(0.5);
    EXPECT_TRUE(shows().empty());
    EXPECT_TRUE(guides.empty());
    // Opening during play queues the splash, which flies to its button and names its guide.
    openRow("Panel_qianghua", 1, 12, 0);
    // Already true before the splash is up: a queued or pending show counts as opening.
    EXPECT_TRUE(fm->isFunOpening());
    step(0.5);
    ASSERT_EQ(shows().size(), 1u);
    const platform::Json shown = platform::Json::parse(shows()[0].substr(std::string("show Panel_fun_open ").size()));
    EXPECT_EQ(shown["flyTo"], "btn_qh");
    EXPECT_EQ(shown["icon"], "icon-qianghua01.png");
    EXPECT_EQ(shown["mGuide"], "qianghua");
    EXPECT_TRUE(guides.empty()) << "the guide starts after the flight, not at once";
    // A key without a row gets one, refused with its pushed name while closed.
    mainRole.levels = std::make_pair(50, 0);
    // This push leaves out "init" and brings its own name, which the refusal then uses.
    push("openData", {{"Panel_new", {{"op", 0}, {"lv", 60}, {"name", "新功能"}}}});
    EXPECT_FALSE(fm->isOpen("Panel_new", false));
    EXPECT_EQ(notices.back(), levelText(60, "新功能"));
    // Without a name this time; the key already has its row from the push before.
    push("openData", {{"Panel_new", {{"op", 1}, {"lv", 60}}}});
    EXPECT_TRUE(fm->isOpen("Panel_new", true));
}

// Panel_wing is opened first so that a bad push getting through would be visible: the unknown
// command carries op 0 and would close it. The others fail by shape (null, text, a number for a
// row, an array) or by content (no skill, skill 999, or skill 204 with job 7, though job 101 can
// open it).
TEST_F(FunManagerTest, BadPushesChangeNothing) {
    openRow("Panel_wing", 1, 3, 1);
    push("openData", nullptr);
    push("openData", "text");
    push("openData", {{"Panel_wing", 7}});
    push("levelData", {1, 2});
    push("openSkill", {{"job", 101}});
    push("openSkill", {{"job", 101}, {"skill", 999}});
    push("openSkill", {{"job", 7}, {"skill", 204}});
    push("unknown", {{"Panel_wing", {{"op", 0}}}});
    // Sent directly because push() would build a proper command object, and here the whole payload
    // is a bare number.
    bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, {{"type", "FunManager"}, {"data", 5}});
    EXPECT_TRUE(fm->isOpen("Panel_wing", true));
    EXPECT_TRUE(fm->levelData().empty());
    EXPECT_TRUE(fm->showQueue().empty());
    EXPECT_FALSE(fm->isFunOpening());
    step(0.5);
    EXPECT_TRUE(shows().empty());
}

TEST_F(FunManagerTest, ShowsRunOneAtATimeInPushOrderThenTheGuidesGetTheirTurn) {
    openRow("Panel_qianghua", 1, 0, 0);
    // A second push inside the 0.2 s before the first splash opens: no second splash, no guide.
    step(0.1);
    EXPECT_TRUE(fm->isFunOpening());
    // The first show has left the queue and waits out its 0.2 s, so the queue is empty while
    // isFunOpening() is true.
    EXPECT_TRUE(fm->showQueue().empty());
    push("openSkill", {{"job", 101}, {"skill", 204}});
    EXPECT_EQ(fm->showQueue().size(), 1u);
    EXPECT_EQ(nextGuides(), 0);
    step(0.2);
    ASSERT_EQ(shows().size(), 1u);
    EXPECT_NE(shows()[0].find("Panel_fun_open"), std::string::npos);
    // Another push while the splash is up, then the splash hands over to the flight.
    openRow("Panel_dun", 1, 0, 0);
    EXPECT_EQ(fm->showQueue().size(), 2u);
    lm->open("Panel_fly_item", PanelEvent(platform::Json{{"fly", 1}}));
    endOverlay("Panel_fun_open");
    step(0.5);
    EXPECT_EQ(shows().size(), 2u) << "the flight layer holds the next show";
    endOverlay("Panel_fly_item");
    step(0.1);
    EXPECT_EQ(shows().size(), 2u) << "0.2 s after the flight";
    // Now 0.3 s after the flight ended, past the 0.2 s wait; at 0.1 s nothing had opened yet.
    step(0.2);
    ASSERT_EQ(shows().size(), 3u);
    const platform::Json skill = platform::Json::parse(shows()[2].substr(std::string("show Panel_skill_open ").size()));
    EXPECT_EQ(skill["name"], "skill");
    EXPECT_EQ(skill["icon"], "skill204");
    EXPECT_EQ(skill["flyTo"], platform::Json::array({"mini_skill", "image_ptgj"}));
    endOverlay("Panel_skill_open");
    step(0.3);
    ASSERT_EQ(shows().size(), 4u);
    EXPECT_NE(shows()[3].find("icon-shengdun01.png"), std::string::npos);
    EXPECT_EQ(nextGuides(), 0);
    // Only the last close is to be counted. The earlier closes raised no EVENT_NEXT_GUIDE because
    // shows were still waiting.
    events_->clear();
    endOverlay("Panel_fun_open");
    EXPECT_FALSE(fm->isFunOpening());
    EXPECT_EQ(nextGuides(), 1) << "the queue ran dry";
    // Not while a guide runs.
    guiding = true;
    events_->clear();
    fm->checkShowFunOpen();
    EXPECT_EQ(nextGuides(), 0);
}

// The layer manager is rebuilt without rows, so neither splash can open. The old gate and manager
// go first because they refer to the old layer manager.
TEST_F(FunManagerTest, ASplashThatCannotOpenIsSkippedAndTheQueueGoesOn) {
    gateToken.reset();
    fm.reset();
    lm.reset();
    lm = std::make_unique<LayerManager>(*bus, session.get());
    lm->setSoundManager(sound.get());
    fm = std::make_unique<FunManager>(bus.get(), lm.get());
    gateToken = session->provided().provide<services::FunctionGate>(fm.get());
    start();  // no splash rows
    openRow("Panel_qianghua", 1, 0, 0);
    push("openSkill", {{"job", 100}, {"skill", 103}});
    step(0.3);
    // At 0.3 s the first show has failed at 0.2 s and the second has left the queue to wait until
    // about 0.4 s. By 0.6 s it has failed too, and the dry queue raises the guide event once.
    EXPECT_EQ(fm->showQueue().size(), 0u);
    EXPECT_TRUE(fm->showPending());
    step(0.3);
    EXPECT_FALSE(fm->isFunOpening());
    EXPECT_EQ(nextGuides(), 1);
}

}  // namespace

// The rows in SetUp name this class by its text, so it has to be registered under that name.
CLIENT_REGISTER_PANEL(ShowRecordingPanel)
