// The chat window in a real window, in local play against the test server's play world: a
// whisper to the demo player in the village is answered on the private tab, and his line on the
// world channel shows on the all tab; each frame is saved and read back.
#include "LocalPlayShots.h"

#include "app/panels/social/Panel_chat.h"
#include "engine/ui/TextField.h"

namespace {

class DesktopChat : public desktoptest::LocalPlayShots {
protected:
    DesktopChat() : LocalPlayShots("CHAT_SCREENSHOTS", "chat", "chatter") {}

    // In the game, after the play world's greeting whisper (which makes its sender the partner).
    bool inGame() {
        if (app_->currentSceneName() != "MainScene" || !net() || !panels()) return false;
        for (const NetChat& c : net()->state().mChatHistroy)
            if (c.m_strName && *c.m_strName == "张三") return true;
        return false;
    }
    static bool anyRowHas(const Panel_chat& chat, const std::string& text) {
        for (const auto& r : chat.rows())
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DesktopChat, AWhisperIsAnsweredAndTheWorldLineShowsOnTheAllTab) {
    bool sent = false;
    runUntil("chat_private", [&] {
        if (!inGame()) return false;
        if (!panels()->isPanelOpened("Panel_chat"))
            panels()->open("Panel_chat", PanelEvent(platform::Json{{"type", "private"}, {"target", "龙城少主"}}));
        Panel_chat* chat = Panel_chat::live();
        if (!chat || !panels()->isPanelVisible("Panel_chat")) return false;
        if (!sent) {
            auto* input = dynamic_cast<engine::ui::TextField*>(find("Panel_chat", "txt_input"));
            if (!input) return false;
            input->setString("在吗？");
            chat->send();
            sent = true;
        }
        return anyRowHas(*chat, "马上到");
    });
    Panel_chat* chat = Panel_chat::live();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->shownTab(), 6);
    EXPECT_TRUE(anyRowHas(*chat, "我对["));
    EXPECT_TRUE(anyRowHas(*chat, "]对我说:"));
    EXPECT_GT(inkOf("Panel_chat", "list_world"), 0.02) << "the two lines are drawn";
    EXPECT_GT(inkOf("Panel_chat", "box_chanels"), 0.05) << "the tabs";

    runUntil("chat_all", [&] {
        Panel_chat* c = Panel_chat::live();
        if (!c) return false;
        if (c->shownTab() != 1) c->selectTab(1);
        return anyRowHas(*c, "魔龙教主刷新了");
    });
    chat = Panel_chat::live();
    ASSERT_TRUE(chat);
    EXPECT_TRUE(anyRowHas(*chat, "img_title_V3.png")) << "his VIP badge";
    EXPECT_TRUE(anyRowHas(*chat, "img_biaoqing1.png")) << "his emoticon";
    EXPECT_GT(inkOf("Panel_chat", "list_world"), 0.03);
}

}  // namespace
