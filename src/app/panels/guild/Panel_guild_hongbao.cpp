/*
 * Sends guild red packets, grabs those of others and shows who took what. Waiting packets sit in
 * the client's guildGifts list, which the tab, the grab pop-up and the taker list share. A grab
 * sends the request, removes the packet from that list and refreshes the red dot; from the pop-up
 * it also opens the taker list, whose closing brings up the pop-up for the next packet in front.
 * Removal therefore has to happen before the taker list closes, or the same packet would be
 * offered again. Packets pass between the panels as JSON made by giftOf.
 */
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr int kRedPackets = 64;

// The dot follows whether packets are waiting, so callers run this after they have removed one.
// Without a network client it counts as none.
void redDot64() {
    auto n = screen::ctx().net();
    if (services::RedDots* r = maintop::redDots()) r->checkRedNode(kRedPackets, Json(n && !n->lasting()->guildGifts.empty()), false);
}

// Turns a record into the JSON that the panels read and the server receives, under the same field
// names. The takers are added only on request: the pop-up's own grab request goes without them,
// while the taker list needs them.
Json giftOf(const GuildGift& g, bool withTakers) {
    Json j{{"gname", g.gname},         {"gdate", g.gdate},       {"gnumber", g.gnumber}, {"gtotal", g.gtotal},
           {"gremain", g.gremain},     {"grnumber", g.grnumber}, {"nowdate", g.nowdate}, {"lifetime", g.lifetime},
           {"picked", g.picked},       {"jobgender", g.jobgender}};
    if (withTakers) j["takers"] = g.takers;
    return j;
}

void sendGrab(const Json& gift) { guild::sendGuild({{"cmd", "qiangHongBao"}, {"giftInfo", gift}}); }

void showSender(Node* root, const Json& gift, const char* tail) {
    // Missing fields fall back to an empty name and a jobgender of 0, so an incomplete packet
    // still gives a line of text and a picture name.
    guild::setText(root, "txt_info", gift.value("gname", std::string()) + tail);
    if (auto* img = kit::find<ImageView>(root, "img_head"))
        img->loadTextureAny(guild::headImage(gift.value("jobgender", 0)));
}

// The first packet that can still be taken opens the grab pop-up, unless either pop-up is up.
void announceNext(LayerManager* m) {
    auto n = screen::ctx().net();
    // Does nothing while Panel_hongbao is open or no packet waits. The packet in front is only
    // shown, not removed; it leaves the list when it is grabbed.
    if (!m || !n || n->lasting()->guildGifts.empty() || m->isPanelOpened("Panel_hongbao")) return;
    m->open("Panel_hongbao", PanelEvent(giftOf(n->lasting()->guildGifts.front(), true)));
}

// Tells an opening with a packet from one without; the pop-ups close themselves on the latter, as
// they would have nothing to show.
bool isGift(const PanelEvent& e) { return e.given && e.data.is_object() && e.data.contains("gname"); }

}  // namespace

// The red-packet tab: the send form with the own packet's state, the grab button and the record.
class Panel_guild_hongbao : public Panel {
public:
    static constexpr guild::RowPages kPages{"page_gifts", "txt_page", "btn_left", "btn_right", 10, true};

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_hongbao.csb"); }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (auto* model = guild::at(root, "item_model")) model->setVisible(false);
        // The count-down stays hidden until ownPacket learns that the player has a running packet.
        for (const char* t : {"txt_time_", "txt_time"})
            if (auto* w = guild::at(root, t)) w->setVisible(false);
        // Both listeners are in place before the requests below go out, so no answer can arrive
        // unheard.
        listeners().addEventListener(Notify::EVENT_GUILD_GIFT, [this](Event& e) {
            if (e.data.is_object()) ownPacket(e.data["giftInfo"]);
        });
        listeners().addEventListener(Notify::EVENT_GUILD_NOTICE, [this](Event& e) {
            if (e.data.is_object() && e.data.value("noticeType", 0) == 1) drawRecord();
        });
        if (auto n = ctx().net()) {
            n->guild().RequestGuildNotices(guild::ownGuildName(), 1);
            n->guild().RequestMyGuildGift();
        }
        // Sum from 10 to 20000, starting at 100; shares from 1 to 20, starting at 10.
        keypad("txt_vcoin", 10, 20000, 100);
        keypad("txt_num", 1, 20, 10);
        guild::onTap(guild::at(root, "btn_ok"), [](Widget*) { send(); }, true, 0.3, true);
        guild::onTap(guild::at(root, "btn_qiang"), [](Widget*) {
            auto n = screen::ctx().net();
            if (!n) return;
            if (n->lasting()->guildGifts.empty()) {
                guild::notice("暂无红包可抢");
            } else {
                // A copy, because removeGuildGift takes the element out of the list while its name
                // and date are still needed.
                const GuildGift first = n->lasting()->guildGifts.front();
                sendGrab(giftOf(first, true));
                n->guild().removeGuildGift(first.gname, first.gdate);
            }
            redDot64();
        }, true, 0.3, true);
        guild::wirePageButtons(root, kPages);
        drawRecord();
    }

private:
    void keypad(const char* name, int min, int max, int init) {
        Widget* t = guild::at(getWidget(), name);
        guild::onTap(t, [this, min, max, init](Widget* w) {
            PanelEvent e(Json{{"min", min}, {"max", max}, {"init", init}});
            // The tapped text goes along as the target of the keypad. The form has no fields of
            // its own for the two numbers: send() reads them back from these texts.
            e.target = NodeRef(w->self());
            if (LayerManager* m = manager()) m->open("Panel_mini_computer", e);
        }, true);
    }

    // Static, so the button's listener holds no panel: the tab is looked up by name at tap time,
    // and nothing is sent if it is gone. Checks run from local to costly: first the limits of sum
    // and shares, then the player's balance, then the request.
    static void send() {
        Panel* p = maintop::openPanel("Panel_guild_hongbao");
        auto n = screen::ctx().net();
        if (!p || !n) return;
        auto read = [p](const char* name) {
            auto* t = kit::find<Text>(p->getWidget(), name);
            // A text still showing "点击输入" holds no number and reads as 0, which leaves the refusal
            // to sendRefusal.
            return t ? guild::readCount(t->getString()) : 0;
        };
        const int sum = read("txt_vcoin"), shares = read("txt_num");
        if (auto r = guild::sendRefusal(sum, shares)) {
            guild::notice(*r);
            return;
        }
        // An unknown balance counts as 0. Too small a balance opens the prompt with the needed
        // sum, and the request is not sent.
        if (n->character()->mCharacter.mVCoin.value_or(0) < sum) {
            if (PromptManager* pm = PromptManager::current()) pm->alertChongZhi(std::to_string(sum));
            return;
        }
        guild::sendGuild({{"cmd", "faHongBao"}, {"vcoin", sum}, {"num", shares}});
    }

    void ownPacket(const Json& g) {
        // The event may report another player's packet; only the own one may change the form.
        if (!g.is_object() || g.value("gname", std::string()) != guild::ownName()) return;
        Node* root = getWidget();
        // Both times come from the packet, so a wrong device clock does not matter. With gdate
        // 1000, nowdate 1600 and lifetime 3600 the age is 600 and 3000 seconds remain, shown as
        // "00小时50分钟00秒".
        const int64_t age = int64_t(g.value("nowdate", 0)) - g.value("gdate", 0);
        const int64_t life = g.value("lifetime", 0);
        // A packet is finished when its time is up or no share is left, whichever comes first.
        const bool over = age >= life || g.value("grnumber", 0) <= 0;
        for (const char* t : {"txt_time_", "txt_time"})
            if (auto* w = guild::at(root, t)) w->setVisible(!over);
        if (auto* b = guild::at(root, "btn_ok")) b->setBright(over);
        // Hands tick_ an empty action before a new count-down begins. Were an earlier tick still
        // pending beside the new one, left_ would fall by 2 each second.
        maintop::runAfter(guild::at(root, "txt_time"), tick_, -1, [] {});
        if (over) {
            guild::setText(root, "txt_vcoin", "点击输入");
            guild::setText(root, "txt_num", "点击输入");
            guild::setText(root, "txt_left", "0");
            return;
        }
        guild::setText(root, "txt_vcoin", std::to_string(g.value("gtotal", 0)));
        guild::setText(root, "txt_num", std::to_string(g.value("gnumber", 0)));
        guild::setText(root, "txt_left", std::to_string(g.value("grnumber", 0)));
        // Has to be set before tick(), which does not start with 0 or less.
        left_ = life - age;
        guild::setText(root, "txt_time", guild::countdownText(left_));
        tick();
    }

    // One second of the own packet's count-down; it stops at zero.
    void tick() {
        Node* t = guild::at(getWidget(), "txt_time");
        if (!t || left_ <= 0) return;
        // Each tick orders the next one: from 2 the text goes to 1, then to 0, and the following
        // call returns at the check above. The handle is cleared first, since the wait it stood
        // for has just ended.
        maintop::runAfter(t, tick_, 1.0, [this] {
            tick_ = 0;
            --left_;
            guild::setText(getWidget(), "txt_time", guild::countdownText(left_));
            tick();
        });
    }

    void drawRecord() {
        auto n = ctx().net();
        if (!n) return;
        // Orders the notices of type 1 in the client before they are read, because drawTextRows
        // keeps the order it is given.
        n->guild().orderNotices(1, guild::sortByTime);
        guild::drawTextRows(getWidget(), kPages, n->guild().notices(1), 430, 17, guild::recordLine);
    }

    int64_t left_ = 0;
    uint64_t tick_ = 0;
};

// The grab pop-up of one packet.
class Panel_hongbao : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_hongbao.csb"); }

    void onOpen(const PanelEvent&) override {
        guild::onTap(guild::at(getWidget(), "btn_qiang"), [this](Widget*) { grab(); });
    }

    // Takes the packet to offer from the opening event; grab() later works from this copy and
    // looks for the live record.
    void onUpdate(const PanelEvent& e) override {
        if (!isGift(e)) {
            close();
            return;
        }
        gift_ = e.data;
        showSender(getWidget(), gift_, " 发了一个红包");
    }

private:
    void close() {
        if (LayerManager* m = manager()) m->close(panelName());
    }

    // Finds the waiting packet by sender and date, as it may have been taken or removed while the
    // pop-up stood open. If it is no longer there, nothing is sent; the dot is refreshed and the
    // pop-up closes in either case.
    void grab() {
        auto n = ctx().net();
        LayerManager* m = manager();
        if (!n || !m) return;
        if (!gift_.is_null()) {
            if (n->lasting()->guildGifts.empty()) {
                guild::notice("暂无红包可抢");
            } else {
                const std::string name = gift_.value("gname", std::string());
                const int date = gift_.value("gdate", 0);
                for (const GuildGift& g : n->lasting()->guildGifts) {
                    if (g.gname != name || g.gdate != date) continue;
                    // Copied because `g` refers into the list that removeGuildGift changes; for
                    // the same reason the loop must end right after the removal.
                    const GuildGift found = g;
                    sendGrab(giftOf(found, false));
                    m->open("Panel_hongbaolog", PanelEvent(giftOf(found, true)));
                    n->guild().removeGuildGift(found.gname, found.gdate);
                    break;
                }
            }
            redDot64();
        }
        close();
    }

    Json gift_;
};

// The takers of a packet; its close brings up the next waiting packet.
class Panel_hongbaolog : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_hongbaolog.csb"); }

    void onOpen(const PanelEvent&) override {
        // The list first shows the takers known when the packet was grabbed, then is rebuilt when
        // the server reports the packet again.
        listeners().addEventListener(Notify::EVENT_GUILD_GIFT, [this](Event& e) {
            if (e.data.is_object() && e.data["giftInfo"].is_object()) draw(e.data["giftInfo"]);
        });
    }

    void onUpdate(const PanelEvent& e) override {
        if (!isGift(e)) {
            if (LayerManager* m = manager()) m->close(panelName());
            return;
        }
        draw(e.data);
    }

    void onClose() override {
        LayerManager* m = manager();
        if (!m) return;
        // After the close has finished, so the pop-up of the next packet is not refused.
        announceNext(m);
    }

private:
    // Rebuilds the whole list from the packet's takers, and fills in the own amount when the
    // player is among them.
    void draw(const Json& gift) {
        Node* root = getWidget();
        showSender(root, gift, " 发的红包");
        auto* list = kit::find<ListView>(root, "list_log");
        if (!list) return;
        // The layout's first row serves as the template. It is cloned before removeAllItems
        // empties the list, and only once, since later the first row is already a filled one.
        if (!model_) {
            if (list->getItemCount() == 0) return;
            model_ = list->getItem(0)->clone();
        }
        list->removeAllItems();
        const std::string me = guild::ownName();
        if (!gift.contains("takers") || !gift["takers"].is_array()) return;
        for (const Json& t : gift["takers"]) {
            if (!t.is_string()) continue;
            const std::string text = t.get<std::string>();
            // An entry reads name, underscore, amount: "Ann_35" gives "Ann" and "35". Without an
            // underscore the whole text is the name and the amount is "0".
            const size_t at = text.find('_');
            const std::string name = text.substr(0, at);
            const std::string amount = at == std::string::npos ? "0" : text.substr(at + 1);
            WidgetPtr row = model_->clone();
            row->setVisible(true);
            guild::setText(row.get(), "txt_name", name);
            guild::setText(row.get(), "txt_log", "抢到 " + amount + " 元宝");
            auto* n = kit::find<Text>(row.get(), "txt_name");
            auto* l = kit::find<Text>(row.get(), "txt_log");
            // Puts the amount text 3 units right of the name whatever the anchors are. With the
            // name at x 100, width 60 and anchor 0.5, its right edge is 130; an amount text of
            // width 40 and anchor 0.5 then goes to 153, so it starts at 133. Both texts must be
            // set before, as the widths depend on them.
            if (n && l) l->setPositionX(n->getPositionX() + n->getContentSize().width * (1 - n->getAnchorPoint().x) +
                                        3 + l->getContentSize().width * l->getAnchorPoint().x);
            list->pushBackCustomItem(row);
            if (name == me) {
                guild::setText(root, "txt_num", amount);
                auto* num = guild::at(root, "txt_num");
                auto* qd = guild::at(root, "txt_qd");
                auto* yb = guild::at(root, "txt_yb");
                if (num && qd && yb) {
                    // Keeps a gap of 10 on either side of the number, however wide it is, for
                    // centred texts. With the number at 200 and width 40, and both neighbours 30
                    // wide, they go to 155 and 245.
                    const float half = num->getContentSize().width / 2;
                    qd->setPositionX(num->getPositionX() - half - 10 - qd->getContentSize().width / 2);
                    yb->setPositionX(num->getPositionX() + half + 10 + yb->getContentSize().width / 2);
                }
            }
        }
        list->refreshView();
    }

    // Kept for the panel's lifetime, so rows can still be made after the list has been emptied.
    WidgetPtr model_;
};

CLIENT_REGISTER_PANEL(Panel_guild_hongbao)
CLIENT_REGISTER_PANEL(Panel_hongbao)
CLIENT_REGISTER_PANEL(Panel_hongbaolog)
