// The NPC dialogue in the running client: plain talk, a task talk with its button that presses
// itself, and the task's answer on every close while connected.
#include "../../screen/ScreenFixture.h"

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/panels/world/Panel_npctalk.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "native/net/ByteArray.h"

#include <algorithm>
#include <map>
#include <set>

using J = platform::Json;
using screentest::ScreenTest;
namespace np = NetProtocol;

namespace {

// Delivers NPC talk messages to the running client and checks what the dialogue shows and what it
// sends back. A plain body is shown as text and closing it sends nothing, while a JSON task body
// adds a button and owes the NPC one answer, whichever way the dialogue ends. That answer is the
// task's event text, sent with the id used here, and it needs a live connection, so the fixture
// connects before each test. Links in the text go another way, as script requests.
constexpr uint32_t kNpc = 7001;

struct NpcTalkTest : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        // The dialogue answers only over a live connection.
        net().connect("127.0.0.1", 7000);
        step(0.1);
        ASSERT_TRUE(net().connected());
    }
    // Writes the fields in the order the client reads them, with the NPC's name and the body last,
    // then gives the panel half a second to open.
    void talk(const std::string& body) {
        deliver(testserver::Writer(np::cResNPCTalk).u(kNpc).i(0).i(0).z("村长").z(body));
        step(0.5);
    }
    // The done flag selects the button's text, finish or accept. Without an award the key is left
    // out altogether, so both shapes get parsed.
    std::string taskTalk(bool done, bool award) {
        J t = {{"desc", "去东边打五只狼。"}, {"event", "task_100_accept"}, {"task_name", "狼患"}, {"is_done", done}};
        if (award) t["award"] = J::array({{{"name", "金创药"}, {"num", 3}}});
        return t.dump();
    }
    // The NPC talk requests sent: the NPC and the text.
    std::vector<std::pair<uint32_t, std::string>> npcTalks() const {
        // Other messages, such as those sent on connecting, are skipped by their leading id. The
        // fields after it must be read in this order, the NPC before the text.
        std::vector<std::pair<uint32_t, std::string>> out;
        for (const auto& bytes : sentMessages()) {
            native::ByteArray m(bytes);
            if (m.readUShort() != np::cReqNPCTalk) continue;
            const uint32_t npc = m.readUInt();
            out.emplace_back(npc, m.readString());
        }
        return out;
    }
};

TEST_F(NpcTalkTest, PlainTalkShowsTheTextAndClosingSendsNothing) {
    talk("村长：勇士，欢迎来到新手村。");
    ASSERT_TRUE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_FALSE(shown("btn_task"));
    EXPECT_NE(text("rich_talk").find("欢迎来到新手村"), std::string::npos) << text("rich_talk");
    tap("btn_close");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_TRUE(npcTalks().empty());
}

TEST_F(NpcTalkTest, TaskTalkPressesItselfAfterTheCoolDownAndAnswersTheNpc) {
    talk(taskTalk(true, false));
    ASSERT_TRUE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_TRUE(shown("btn_task"));
    EXPECT_EQ(text("btn_task"), std::string(Const::str_finish_task));
    EXPECT_EQ(text("task_name"), "狼患");
    EXPECT_NE(text("rich_talk").find("打五只狼"), std::string::npos);
    // With the half second inside talk() this makes 9.5 s, still before the button presses itself;
    // the next 1.5 s pass that point.
    step(9.0);
    EXPECT_TRUE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_TRUE(npcTalks().empty());
    step(1.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_EQ(npcTalks(), (std::vector<std::pair<uint32_t, std::string>>{{kNpc, "task_100_accept"}}));
    // The remembered NPC is cleared along with the answer.
    EXPECT_EQ(net().state().m_nNpcTalkId, 0);
}

TEST_F(NpcTalkTest, AcceptButtonAndAnyOtherCloseAnswerOnce) {
    talk(taskTalk(false, true));
    EXPECT_EQ(text("btn_task"), std::string(Const::str_accept_task));
    tap("btn_task");
    step(0.5);
    EXPECT_EQ(npcTalks().size(), 1u);
    // Closed by the framework instead: still answered, once.
    talk(taskTalk(false, false));
    push("closePanel", {{"name", "Panel_npctalk"}});
    // Waits past the countdown, so that a press left over from the closed dialogue would show up
    // as a third answer.
    step(11);
    EXPECT_EQ(npcTalks().size(), 2u);
}

TEST_F(NpcTalkTest, NoAnswerWhenTheConnectionIsGone) {
    talk(taskTalk(false, false));
    ASSERT_TRUE(net().connected());
    // The connection must go before the close, since closing is what sends the answer.
    net().disconnect(true);
    push("closePanel", {{"name", "Panel_npctalk"}});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_npctalk"));
    EXPECT_TRUE(npcTalks().empty());
}

// Every link of a dialog, short or longer than its box, can be dragged into view with a finger
// and tapped: its request goes out. The text hangs below the top of the scrolled content.
TEST_F(NpcTalkTest, EveryLinkOfADialogCanBeDraggedIntoViewAndTapped) {
    // Each link carries its number in its cue, which lets a request be traced back to the link
    // tapped.
    const auto link = [](int n) {
        return "<a href='cue_{\"cue\":\"npc.test.onPanelData\",\"data\":{\"actionid\":\"reqOpen\",\"n\":" +
               std::to_string(n) + "}}' color='#3EE318'>【线路" + std::to_string(n) + "】</a>";
    };
    // The number runs on across rows, four to a row, so nine rows hold links 0 to 35.
    const auto dialog = [&](int rows) {
        std::string t = "各路活动都在我这里报名。";
        for (int r = 0, n = 0; r < rows; ++r) {
            t += "<br/>";
            for (int k = 0; k < 4; ++k) t += link(n++) + "  ";
        }
        return t;
    };
    struct Case {
        int rows;
        bool longerThanTheBox;
    };
    for (const Case c : {Case{1, false}, Case{4, true}, Case{9, true}}) {
        SCOPED_TRACE(c.rows);
        talk(dialog(c.rows));
        ASSERT_TRUE(panels().isPanelOpened("Panel_npctalk"));
        auto* scroll = dynamic_cast<engine::ui::ScrollView*>(find("npc_scroll"));
        auto* rich = dynamic_cast<engine::ui::RichText*>(find("rich_talk"));
        ASSERT_TRUE(scroll && rich);
        EXPECT_EQ(scroll->getInnerContainerSize().height > scroll->getContentSize().height, c.longerThanTheBox);
        // The visible box in world coordinates, the same space as the link centres it is compared
        // with.
        const engine::Rect view{scroll->convertToWorldSpace({0, 0}), scroll->getContentSize()};
        // Keyed by cue and filled with emplace, so a link made of several elements is counted
        // once, by its first.
        std::map<std::string, engine::ui::RichElement*> links;
        for (engine::ui::RichElement* e : rich->getElements())
            if (!e->getCueParam().empty()) links.emplace(e->getCueParam(), e);
        ASSERT_EQ(links.size(), size_t(4 * c.rows));
        // At the top of the content, the first line stands 40 below the view's top edge.
        scroll->jumpToPercentVertical(0);
        // Starts below any real position, so the first element replaces it; the result is the
        // highest top edge of the text.
        float top = -1e9f;
        for (engine::ui::RichElement* e : rich->getElements())
            top = std::max(top, e->convertToWorldSpace({0, e->getContentSize().height}).y);
        EXPECT_NEAR(view.maxY() - top, 40, 1);
        std::set<int> asked;
        for (const auto& [cue, e] : links) {
            // Dragged by the finger until the link's centre shows in the box.
            for (int tries = 0; tries < 8 && !view.containsPoint(centre(e)); ++tries) {
                // World y grows upwards, so a link below the middle gives a positive distance and
                // the finger moves up. Each drag is held to 60, for example a link 150 below needs
                // about three.
                const float dy = std::clamp(view.midY() - centre(e).y, -60.f, 60.f);
                drag({view.midX(), view.midY()}, {view.midX(), view.midY() + dy});
                step(1);
            }
            ASSERT_TRUE(view.containsPoint(centre(e))) << cue;
            // Earlier requests are dropped, so what is read after the tap belongs to this link.
            clearScriptRequests();
            step(0.4);
            tap(e);
            step(0.1);
            // A request without a number would enter as -1 and make the final comparison fail.
            for (const J& d : scriptsTo("npc.test.onPanelData")) asked.insert(d.value("n", -1));
        }
        std::set<int> all;
        for (int n = 0; n < 4 * c.rows; ++n) all.insert(n);
        EXPECT_EQ(asked, all);
        // Closes the dialogue so that the next size starts with a fresh one.
        push("closePanel", {{"name", "Panel_npctalk"}});
        step(0.5);
    }
}

TEST(NpcTalkRules, TaskTalkOrPlainText) {
    // Text that is not valid JSON, the empty string included, gives no task and is left to be
    // shown as plain talk.
    EXPECT_FALSE(Panel_npctalk::parseTaskTalk("你好"));
    EXPECT_FALSE(Panel_npctalk::parseTaskTalk("{not json"));
    EXPECT_FALSE(Panel_npctalk::parseTaskTalk(""));
    auto t = Panel_npctalk::parseTaskTalk(R"({"desc": "d", "event": "e", "is_done": true})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->desc, "d");
    EXPECT_EQ(t->event, "e");
    EXPECT_TRUE(t->done);
    EXPECT_TRUE(t->award.empty());
}

}  // namespace
