#include "FrameworkFixture.h"

#include "app/manager/FunManager.h"
#include "app/manager/GuideManager.h"
#include "app/net/Notify.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace {

using fwtest::journal;

// The bars the icons fly to: the bottom bar's "btn_qh" and the skill bar's slots.
class BarsPanel : public fwtest::RecordingPanel {
public:
    // Both bars use this class, so each holds the same named buttons; the tests tell them apart by
    // the panel they ask.
    engine::NodePtr init(const PanelEvent& e) override {
        auto w = fwtest::RecordingPanel::init(e);
        w->setContentSize({1334, 750});
        auto add = [](engine::Node* parent, const char* name, engine::Vec2 at) {
            auto b = engine::ui::Button::create();
            b->setName(name);
            b->setContentSize({60, 60});
            // Anchored at its middle, a button's position is also its centre, the point an icon
            // should reach.
            b->setAnchorPoint({0.5f, 0.5f});
            b->setPosition(at);
            parent->addChild(b);
            return b;
        };
        add(w.get(), "btn_qh", {900, 60});
        // The inner button hangs below "mini_skill", so it is reached by the two-step path
        // "mini_skill", "image_ptgj". At (30, 30) it sits in the middle of its 60 by 60 parent.
        auto skills = add(w.get(), "mini_skill", {1200, 200});
        add(skills.get(), "image_ptgj", {30, 30});
        return w;
    }
};

// Joins both managers to one bus and layer manager, so that a push can run through splash, flight
// and guide without help from the test.
class FunOpenOverlaysTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        fm = std::make_unique<FunManager>(bus.get(), lm.get(), sound.get());
        // The flight starts its guide through the session's guide runner.
        gm = std::make_unique<GuideManager>(bus.get(), lm.get());
        guidesToken = session->provided().provide<services::Guides>(gm.get());
        // The bars lie on level 0, the splashes on 3 and the flight layer on 4. Closing without
        // delay keeps the timings in the tests exact.
        auto row = [](const char* cls, int lv) {
            return platform::Json{{"class", cls}, {"plist", ""}, {"layerLv", lv}, {"openNoSound", 1}, {"closeNoDelay", true}};
        };
        start({{"Panel_fun_open", row("Panel_fun_open", 3)},
               {"Panel_skill_open", row("Panel_skill_open", 3)},
               {"Panel_fly_item", row("Panel_fly_item", 4)},
               {"minibottom", row("BarsPanel", 0)},
               {"miniskill", row("BarsPanel", 0)}});
        lm->open("minibottom");
        lm->open("miniskill");
        step(0.2);
        // Opening the bars leaves its own entries; they are dropped so that the tests count from
        // zero.
        journal().clear();
        events_->clear();
    }
    void TearDown() override {
        // The guide service is withdrawn before its manager dies, and both managers go before the
        // base fixture whose bus and layer manager they point to.
        guidesToken.reset();
        gm.reset();
        fm.reset();
        FrameworkTest::TearDown();
    }
    engine::Node* control(const std::string& panel, const platform::Json& spec) { return lm->getTargetNode(panel, spec); }
    // Half the content size in the node's own space, turned into world space, so nodes with
    // different parents can be compared.
    static engine::Vec2 centre(engine::Node* n) {
        const auto s = n->getContentSize();
        return n->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // The items flying now, in screen space.
    std::vector<engine::Vec2> flying() {
        std::vector<engine::Vec2> out;
        // Takes each child of the flight layer as one item in the air; a closed layer gives an
        // empty list.
        if (engine::Node* layer = lm->getWidgetByName("Panel_fly_item"))
            for (const auto& c : layer->getChildren()) out.push_back(centre(c.get()));
        return out;
    }
    // A flight with only an item, an end and a duration; start, hop and callback keep their
    // defaults unless a test sets them.
    FlightRecord record(engine::Vec2 to, double flyTime = 1.0) {
        FlightRecord r;
        auto img = engine::ui::ImageView::create();
        img->setContentSize({20, 20});
        r.item = img;
        r.endPoint = to;
        r.flyTime = flyTime;
        return r;
    }
    // Counts the "gate" entries written by a listener that a test adds itself; without that
    // listener the count stays 0.
    int gateCalls() {
        return int(std::count(journal().begin(), journal().end(), std::string("gate")));
    }
    // True for a running guide and for a queued one, since adding a guide does not have to start
    // it.
    bool guideAdded(const std::string& g) {
        return gm->isGuiding(g) || std::find(gm->queue().begin(), gm->queue().end(), g) != gm->queue().end();
    }
    std::unique_ptr<FunManager> fm;
    std::unique_ptr<GuideManager> gm;
    services::Provided::Token guidesToken;
};

TEST_F(FunOpenOverlaysTest, ASplashShowsTwoSecondsThenItsIconFliesToItsButtonAndStartsTheGuide) {
    bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                       {{"type", "FunManager"},
                        {"data", {{"cmd", "openData"}, {"data", {{"Panel_qianghua", {{"op", 1}, {"lv", 2}}}}}}}});
    step(0.25);
    ASSERT_TRUE(lm->isPanelOpened("Panel_fun_open"));
    // 1.95 s after the push. The splash came up at about 0.2 s and stays for 2 s, so it is still
    // there; at 2.25 s it has given way to the flight.
    step(1.7);
    EXPECT_TRUE(lm->isPanelOpened("Panel_fun_open"));
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_fun_open"));
    ASSERT_TRUE(lm->isPanelOpened("Panel_fly_item"));
    EXPECT_TRUE(fm->isFunOpening() == false);
    // From the centre of the screen to "btn_qh" in 1 s; the guide on landing, then the layer closes.
    const auto v = engine::director().getVisibleSize();
    ASSERT_EQ(flying().size(), 1u);
    // About 0.05 s of the flight has already passed, so the tolerance allows for the short way
    // travelled.
    EXPECT_NEAR(flying()[0].x, v.width / 2, 40);
    // Brings the flight to about 0.95 s of its 1 s: close to the button but not landed, so the
    // guide must not be there yet.
    step(0.9);
    ASSERT_EQ(flying().size(), 1u);
    const engine::Vec2 target = centre(control("minibottom", "btn_qh"));
    EXPECT_NEAR(flying()[0].x, target.x, 30);
    EXPECT_NEAR(flying()[0].y, target.y, 30);
    EXPECT_FALSE(guideAdded("qianghua"));
    step(0.3);
    EXPECT_TRUE(guideAdded("qianghua"));
    EXPECT_FALSE(lm->isPanelOpened("Panel_fly_item"));
    EXPECT_TRUE(guideAdded("qianghua")) << "the dry queue leaves the running guide alone";
    EXPECT_EQ(std::count(events_->begin(), events_->end(), "EVENT_NEXT_GUIDE"), 1) << "the splash's close (level 3)";
}

TEST_F(FunOpenOverlaysTest, ASkillSplashFliesToItsSlotOnTheSkillBar) {
    bus->dispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                       {{"type", "FunManager"}, {"data", {{"cmd", "openSkill"}, {"data", {{"job", 101}, {"skill", 204}}}}}});
    step(0.25);
    ASSERT_TRUE(lm->isPanelOpened("Panel_skill_open"));
    // 2.25 s after the push the splash is over and the flight has just begun; another 0.9 s brings
    // the icon close to the slot.
    step(2.0);
    ASSERT_TRUE(lm->isPanelOpened("Panel_fly_item"));
    step(0.9);
    ASSERT_EQ(flying().size(), 1u);
    const engine::Vec2 slot = centre(control("miniskill", platform::Json::array({"mini_skill", "image_ptgj"})));
    EXPECT_NEAR(flying()[0].x, slot.x, 30);
    EXPECT_NEAR(flying()[0].y, slot.y, 30);
}

TEST_F(FunOpenOverlaysTest, FlightsFlyTogetherAndTheLayerClosesAfterTheLastLanding) {
    ListenerGroup l(*bus);
    l.addEventListener(Notify::EVENT_CALL_PANEL_FUNC, [](Event&) { journal().push_back("gate"); });
    ASSERT_TRUE(Panel_fly_item::fly(*lm, record({100, 100})));
    step(0.1);
    ASSERT_TRUE(Panel_fly_item::fly(*lm, record({1200, 700})));
    step(0.1);
    EXPECT_EQ(flying().size(), 2u);
    // 1.05 s after the first start. The first flight ends at 1.0 s and the second, started 0.1 s
    // later, at 1.1 s, so exactly one item is left and the layer must stay.
    step(0.85);
    EXPECT_EQ(flying().size(), 1u) << "the first has landed";
    EXPECT_TRUE(lm->isPanelOpened("Panel_fly_item"));
    EXPECT_EQ(gateCalls(), 0);
    step(0.2);
    EXPECT_FALSE(lm->isPanelOpened("Panel_fly_item"));
    // One call for both flights: the gate is asked when the layer closes, not at each landing.
    EXPECT_EQ(gateCalls(), 1);
}

// The flight takes 10 s so that the hop can be measured. At 0.21 s the hop is over and 0.01 s of
// flight has covered under 1 of its 700 or so units, well within the tolerance of 3.
TEST_F(FunOpenOverlaysTest, FlightDefaultsAndFlightsThatCannotFly) {
    // A hop without x and y: 10 to the right of the start in 0.2 s, then the flight.
    FlightRecord r = record({1000, 300}, 10.0);
    r.startPoint = engine::Vec2{300, 300};
    r.jumpData = FlightRecord::Jump{};
    int landed = 0;
    r.callback = [&] { ++landed; };
    ASSERT_TRUE(Panel_fly_item::fly(*lm, std::move(r)));
    step(0.21);
    ASSERT_EQ(flying().size(), 1u);
    EXPECT_NEAR(flying()[0].x, 310, 3);
    EXPECT_NEAR(flying()[0].y, 300, 3);
    // 10.31 s in all, just past the 0.2 s hop and the 10 s flight.
    step(10.1);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(lm->isPanelOpened("Panel_fly_item"));
    // No end, or a start widget that has gone: nothing flies and the layer closes.
    ListenerGroup l(*bus);
    l.addEventListener(Notify::EVENT_CALL_PANEL_FUNC, [](Event&) { journal().push_back("gate"); });
    FlightRecord noEnd = record({0, 0});
    noEnd.endPoint.reset();
    Panel_fly_item::fly(*lm, std::move(noEnd));
    step(0.1);
    EXPECT_FALSE(lm->isPanelOpened("Panel_fly_item"));
    FlightRecord gone = record({500, 500});
    {
        // The node lives only in this block, so its reference is dead when the flight is asked
        // for. startIsNode still says that a node was meant, which sets this apart from a record
        // with no start at all.
        auto start = engine::Node::create();
        gone.startNode = engine::NodeRef(start);
        gone.startIsNode = true;
    }
    Panel_fly_item::fly(*lm, std::move(gone));
    step(0.1);
    EXPECT_FALSE(lm->isPanelOpened("Panel_fly_item"));
    // One call for each of the two refused flights; the listener was added after the first flight
    // had ended.
    EXPECT_EQ(gateCalls(), 2);
}

}  // namespace

// The rows of both bars name this class by text, which needs this registration.
CLIENT_REGISTER_PANEL(BarsPanel)
