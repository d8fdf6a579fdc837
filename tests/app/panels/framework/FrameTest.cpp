// The window of a screen in the running client, with the shipped registry and layouts: one frame,
// centred, its close button inside it, not drawn over and closing it at a tap, its title on the
// ribbon; a screen opened over another hides what it covers.
#include "../../screen/Backdrops.h"
#include "../../screen/ScreenFixture.h"

#include "app/manager/LayerManager.h"
#include "app/net/NetProtocol.h"
#include "app/manager/Panel.h"
#include "engine/Director.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"

using platform::Json;
using screentest::Drawn;
using screentest::ScreenTest;

namespace {

struct Window {
    const char* screen;
    Json data;
    const char* title;
};

struct FrameTest : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        // The functions the table shuts until the server opens them.
        const Json open{{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager",
             {{"cmd", "openData"}, {"data", {{"Panel_group", open}, {"Panel_rank", open}, {"Panel_activity", open}, {"Panel_zhizun", open},
                       {"Panel_jifenshop", open}}}});
        step(0.1);
    }
    engine::Vec2 screenCentre() const {
        auto o = engine::director().getVisibleOrigin();
        auto s = engine::director().getVisibleSize();
        return {o.x + s.width / 2, o.y + s.height / 2};
    }
    static bool under(const engine::Node* n, const engine::Node* root) {
        for (; n; n = n->getParent())
            if (n == root) return true;
        return false;
    }
    static bool inScrolledView(const engine::Node* n, const engine::Node* root) {
        for (n = n->getParent(); n && n != root; n = n->getParent())
            if (dynamic_cast<const engine::ui::ScrollView*>(n)) return true;
        return false;
    }
    // Every text drawn under a panel's widget, with what it says.
    static std::vector<const Drawn*> labelsOf(const std::vector<Drawn>& all, const engine::Node* root) {
        std::vector<const Drawn*> out;
        for (const auto& d : all)
            if (d.kind == Drawn::Kind::Label && under(d.node, root)) out.push_back(&d);
        return out;
    }
    void checkWindow(const Window& w);
    std::vector<Drawn> sceneDrawn() const { return screentest::drawnUnder(*engine::director().getRunningScene()); }
};

std::string textOf(const engine::Node* n) {
    if (auto* t = dynamic_cast<const engine::ui::Text*>(n)) return t->getString();
    return {};
}


// Screens on the common frame (their layouts once brought a window of their own into it) and dialogs.
const Window kWindows[] = {
    {"Panel_friend", Json(), "好友"},
    {"Panel_group", Json(), "组队"},
    {"Panel_chat", Json(), "聊天"},
    {"Panel_chongzhi", Json(), "充 值"},
    {"Panel_timedtask", Json(), "限时任务"},
    {"Panel_equip_vcoin", Json(), "装备悬赏"},
    {"Panel_rank", Json(), "排行榜"},
    {"Panel_mail", Json(), "邮件"},
    {"Panel_other_avatar", Json{{"avatarName", "龙城少主"}}, "查看装备"},
    {"Panel_activity", Json(), "每日活动"},
    {"Panel_set", Json(), "系统设置"},
    {"Panel_bosshome", Json{{"vip", 3}}, "BOSS之家"},
    {"Panel_fuben", Json(), "材料副本"},
    {"Panel_shop", Json(), "商城"},
    {"Panel_jifenshop", Json(), "积分商城"},
    {"Panel_zhizun", Json(), "至尊特权"},
    {"Panel_GM", Json(), "GM命令"},
    // Dialogs that draw their own window.
    {"Panel_vip", Json(), "VIP特权"},
    {"Panel_buff", Json(), "状态"},
    {"Panel_wlzb", Json(), "武林争霸"},
    {"Panel_xuanshang", Json(), "悬赏任务"},
};

// Opens the screen, checks its window and closes it again.
void FrameTest::checkWindow(const Window& w) {
    if (w.data.is_null())
        panels().open(w.screen);
    else
        panels().open(w.screen, w.data);
    step(0.5);
    engine::Node* root = panels().getWidgetByName(w.screen);
    ASSERT_NE(root, nullptr) << w.screen << " did not open";
    const auto drawn = screentest::drawnUnder(*root);

    // The window: the backdrop of the screen's own root and that of the framework's frame.
    std::vector<const Drawn*> frames;
    for (const auto& d : drawn)
        if (d.kind == Drawn::Kind::Backdrop &&
            (d.node == root || (d.node->getParent() == root && d.node->getName() == "UI_background")))
            frames.push_back(&d);
    ASSERT_EQ(frames.size(), 1u) << w.screen << " draws " << frames.size() << " frames";
    const Drawn& frame = *frames[0];
    EXPECT_NEAR(frame.rect.midX(), screenCentre().x, 4) << w.screen << ": frame off centre";
    EXPECT_NEAR(frame.rect.midY(), screenCentre().y, 4) << w.screen << ": frame off centre";
    // Rows of lists and pages are clipped to their view; everything else stands in the frame.
    for (const auto& d : drawn) {
        if (d.kind == Drawn::Kind::Backdrop || inScrolledView(d.node, root)) continue;
        EXPECT_TRUE(screentest::contains(frame.rect, d.rect, 2))
            << w.screen << ": " << d.node->getName() << " lies outside the frame";
    }

    // The close button the framework wired: inside the frame, not drawn over.
    Panel* panel = panels().getPanelByName(w.screen);
    ASSERT_NE(panel, nullptr);
    auto* close = dynamic_cast<engine::ui::Widget*>(panel->varNode("btn_close"));
    ASSERT_NE(close, nullptr) << w.screen << " has no close button";
    auto shut = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.node == close; });
    ASSERT_NE(shut, drawn.end()) << w.screen << ": the close button is not drawn";
    EXPECT_TRUE(screentest::contains(frame.rect, shut->rect, 2)) << w.screen << ": close button outside the frame";
    EXPECT_FALSE(screentest::overdrawnAfter(drawn, shut->order, shut->rect))
        << w.screen << ": the close button is drawn over";

    // The title: a label on the frame's ribbon, drawn above it; a dialog's own title at its top.
    auto* ribbon = engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(root), "img_title_bg");
    const bool own = frame.node == root;
    EXPECT_EQ(ribbon == nullptr, own) << w.screen << ": the ribbon belongs to the common frame";
    const engine::Rect band = ribbon ? screentest::worldRectOf(*ribbon)
                                     : engine::Rect(frame.rect.minX(), frame.rect.maxY() - 60, frame.rect.size.width, 60);
    std::string title;
    for (const Drawn* l : labelsOf(drawn, root))
        if (band.containsPoint({l->rect.midX(), l->rect.midY()}) && (!own || l->node->getName() == "txt_title") &&
            !screentest::overdrawnAfter(drawn, l->order, l->rect))
            title += textOf(l->node);
    EXPECT_EQ(title, w.title) << w.screen << ": the ribbon reads \"" << title << "\"";

    // A finger on the close button closes the screen: nothing of the window takes the touch first.
    tap(close);
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened(w.screen)) << w.screen << ": a tap on its close button does not close it";
    panels().close(w.screen, true);
    step(0.5);
}

TEST_F(FrameTest, EachScreenDrawsOneCentredFrameWithItsCloseAndTitleOnIt) {
    for (const auto& w : kWindows) {
        SCOPED_TRACE(w.screen);
        checkWindow(w);
    }
}

// The screens that the NPC dialogue's links open: their window hides the dialogue's text.
TEST_F(FrameTest, AScreenOpenedFromTheNpcDialogueHidesTheDialogue) {
    const std::pair<const char*, Json> screens[] = {
        {"Panel_bosshome", Json{{"vip", 3}}},
        {"Panel_fuben", Json()},
    };
    for (const auto& [screen, data] : screens) {
        SCOPED_TRACE(screen);
        deliver(testserver::Writer(NetProtocol::cResNPCTalk).u(7001).i(0).i(0).z("BOSS使者").z(
            "BOSS使者：勇士，去挑战强大的首领吧。<a href='event:boss'>BOSS之家</a>"));
        step(0.5);
        engine::Node* talk = panels().getWidgetByName("Panel_npctalk");
        ASSERT_NE(talk, nullptr);
        if (data.is_null())
            panels().open(screen);
        else
            panels().open(screen, data);
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened(screen));
        ASSERT_TRUE(panels().isPanelOpened("Panel_npctalk"));
        const auto all = sceneDrawn();
        int texts = 0;
        for (const auto& d : all) {
            if (!under(d.node, talk) || d.kind == Drawn::Kind::Backdrop) continue;
            ++texts;
            EXPECT_TRUE(screentest::hiddenAfter(all, d.order, d.rect))
                << screen << ": the dialogue's " << d.node->getName() << " shows through";
        }
        EXPECT_GT(texts, 0) << "the dialogue draws its name and text";
        panels().close(screen, true);
        panels().close("Panel_npctalk", true);
        step(0.5);
    }
}

// The question of the settings screen's "返回登录" stands over the settings and hides what it covers.
TEST_F(FrameTest, TheConfirmationOverTheSettingsHidesThem) {
    panels().open("Panel_set");
    step(0.5);
    engine::Node* set = panels().getWidgetByName("Panel_set");
    ASSERT_NE(set, nullptr);
    tap("btn_fhdl");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    engine::Node* prompt = panels().getWidgetByName("Panel_prompt");
    const auto all = sceneDrawn();
    auto body = std::find_if(all.begin(), all.end(), [&](const Drawn& d) { return d.node == prompt; });
    ASSERT_NE(body, all.end()) << "the question's window draws a backdrop";
    int covered = 0;
    for (const auto& d : all) {
        if (!under(d.node, set) || d.kind == Drawn::Kind::Backdrop || !d.rect.intersectsRect(body->rect)) continue;
        const float x0 = std::max(d.rect.minX(), body->rect.minX()), x1 = std::min(d.rect.maxX(), body->rect.maxX());
        const float y0 = std::max(d.rect.minY(), body->rect.minY()), y1 = std::min(d.rect.maxY(), body->rect.maxY());
        if (x1 - x0 < 1 || y1 - y0 < 1) continue;
        ++covered;
        EXPECT_TRUE(screentest::hiddenAfter(all, d.order, engine::Rect(x0, y0, x1 - x0, y1 - y0)))
            << "the settings' " << d.node->getName() << " shows through the question";
    }
    EXPECT_GT(covered, 0) << "the question stands over some of the settings";
}

}  // namespace
