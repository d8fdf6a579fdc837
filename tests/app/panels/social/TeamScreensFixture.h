#pragma once

// The team, rankings, mail, trade and marriage screens in the running client: the requests they
// sent as short lines, and players in view with their avatars on the scene.
#include <map>
#include <string>
#include <vector>

#include "SocialFixture.h"
#include "app/manager/LayerManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "native/ghost/PixesGhost.h"

namespace teamtest {

using socialtest::Lines;

class TeamScreensTest : public socialtest::SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        // The team window and the rankings pass the function gate once the server opens them.
        const platform::Json open{{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_group", open}, {"Panel_rank", open}}}});
    }
    // Opens a screen by its registry name and lets it draw.
    template <class P>
    P* openScreen(const std::string& name) {
        panels().open(name);
        step(0.5);
        return dynamic_cast<P*>(panels().getPanelByName(name));
    }
    // The native requests of these screens sent since the last call, each "Name arg arg".
    Lines reqs() {
        namespace np = NetProtocol;
        enum Shape { None, Int, Ints2, Ints4, Text, Texts2, IntText };
        static const std::map<uint16_t, std::pair<const char*, Shape>> kShapes{
            {np::cReqCreateGroup, {"CreateGroup", Int}},   {np::cReqLeaveGroup, {"LeaveGroup", None}},
            {np::cReqJoinGroup, {"JoinGroup", Int}},       {np::cReqInviteGroup, {"InviteGroup", Text}},
            {np::cReqGetChartInfo, {"GetChartInfo", Ints2}}, {np::cReqOpenMail, {"readMail", Text}},
            {np::cReqReceiveMailItems, {"getMailAward", Text}}, {np::cReqDeleteMail, {"deleteMail", IntText}},
            {np::cReqTradeAddItem, {"TradeAddItem", Ints4}}, {np::cReqTradeAddVcoin, {"TradeAddVcoin", Int}},
            {np::cReqTradeSubmit, {"TradeSubmit", None}},  {np::cReqCloseTrade, {"CloseTrade", None}},
            {np::cReqMarryInvite, {"MarryInvite", Texts2}}, {np::cReqDivorceInvite, {"DivorceInvite", Text}},
            {np::cReqCoupleInfo, {"coupleInfo", None}},
        };
        Lines out;
        const auto& all = sentMessages();
        for (; seenReq_ < all.size(); ++seenReq_) {
            native::ByteArray b(all[seenReq_]);
            auto it = kShapes.find(b.readUShort());
            if (it == kShapes.end()) continue;
            std::string line = it->second.first;
            auto num = [&] { line += " " + std::to_string(b.readInt()); };
            auto str = [&] { line += " " + b.readString(); };
            switch (it->second.second) {
                case None: break;
                case Int: num(); break;
                case Ints2: num(); num(); break;
                case Ints4: num(); num(); num(); num(); break;
                case Text: str(); break;
                case Texts2: str(); str(); break;
                case IntText: num(); str(); break;
            }
            out.push_back(line);
        }
        return out;
    }
    // The text of a label or button title under a control (a row of a list), "<none>" without one.
    static std::string textIn(engine::ui::Widget* w, const char* name) {
        engine::ui::Widget* c = w ? engine::ui::Widget::seekWidgetByName(w, name) : nullptr;
        if (auto* t = dynamic_cast<engine::ui::Text*>(c)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::Button*>(c)) return b->getTitleText();
        return "<none>";
    }
    // A control of a panel and every node above it visible (other screens carry controls of the
    // same names).
    bool shownIn(std::string_view panel, std::string_view name) const {
        engine::Node* n = find(panel, name);
        if (!n) return false;
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    std::string textOf(std::string_view panel, std::string_view name) const {
        return textIn(find(panel, name), std::string(name).c_str());
    }
    // A player in view: his actor record and, when `onScene`, his avatar on the scene.
    void player(uint32_t id, const std::string& name, int gender, bool onScene = true, int job = 100, int level = 30) {
        native::NetGhost& g = native::NetCC::getInstance().putGhost(id, native::GHOST_PLAYER);
        g.setNetValue(native::net_id, int64_t(id));
        g.setNetValue(native::net_type, int64_t(native::GHOST_PLAYER));
        g.setNetValue(native::net_name, name);
        g.setNetValue(native::net_gender, int64_t(gender));
        native::CCGhostManager& gm = native::CCGhostManager::getInstance();
        gm.onGhostAdded(g);
        native::PixesAvatar* a = gm.getPixesAvatarByID(id);
        if (a && onScene && !a->getParent()) scene->addChild(a->self());
        if (a && !onScene && a->getParent()) a->removeFromParent();
        NearPlayer p;
        p.pid = id;
        p.pname = name;
        p.pjob = job;
        p.plevel = level;
        net().lasting().nearPlayers[id] = p;
    }

private:
    size_t seenReq_ = 0;
};

}  // namespace teamtest
