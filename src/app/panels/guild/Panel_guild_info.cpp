/*
 * Draws the guild overview and the donation dialog from the stored guild record and from script
 * replies. Opening the overview requests the record; EVENT_GUILD_INFO then runs show(), which
 * fills the boxes and asks for the attributes, and those come back through handlePanelData. A
 * guildDonate reply requests the record again, so funds and points refresh along the same path.
 * The dialog keeps no state of its own: it asks for the donation count once on opening and redraws
 * its label from each getDonateNum reply.
 */
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/KitFields.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr int kNoticeChars = 110;
}

// The guild overview of tab 1: the guild's record, the notice the leader edits in place, the
// attributes of this level and the next, and the doors to the review and the donation.
class Panel_guild_info : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr root = LayerManager::LoadWidget("uilayout/UI_guild_info.csb");
        // The red dots of the donation and the review end on these buttons inside their boxes.
        setVarsByName(root.get(), {"btn_juanxian", "btn_shenhe"});
        // First of two checks: edit() reads the title again at the time of the tap.
        if (root)
            if (auto* e = guild::at(root.get(), "btn_edit")) e->setVisible(guild::ownTitle() == Const::GUILD_LEADER);
        return root;
    }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        // Starts with the field hidden and the label showing, which matches the initial false of
        // editing_.
        if (auto* in = input()) {
            in->setVisible(false);
            in->setPlaceHolder("请输入公告……");
            in->setMaxLengthEnabled(true);
            in->setMaxLength(kNoticeChars);
        }
        // Subscribed before the request goes out, so a reply that comes at once still finds its
        // listener.
        listeners().addEventListener(Notify::EVENT_GUILD_INFO, [this](Event&) { show(); });
        if (auto n = ctx().net()) n->guild().GetGuildInfo(guild::ownGuildName(), 0);
        // The name is known without the record, so it is written here and show() leaves it alone.
        guild::setText(guild::at(root, "box_name"), "txt_value", guild::ownGuildName());
        // The test relies on the numeric order of the title constants: each title above plain
        // member sees the button.
        if (auto* s = guild::at(root, "btn_shenhe")) s->setVisible(guild::ownTitle() > Const::GUILD_MEMBER);
        guild::onTap(guild::at(root, "btn_shenhe"), [this](Widget*) {
            if (LayerManager* m = manager()) m->open("Panel_guild_shenhe");
        });
        guild::onTap(guild::at(root, "btn_juanxian"), [this](Widget*) {
            if (LayerManager* m = manager()) m->open("Panel_donate");
        });
        guild::onTap(guild::at(root, "btn_edit"), [this](Widget*) { edit(); }, true, 0.3, true);
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = d.value("cmd", std::string());
        if (cmd == "getGuildAttr") {
            // The prefix picks the column: a key "x" fills "txt_x" from nowAttr and "txt_nxtx"
            // from nextAttr.
            attrs(d, "nowAttr", "txt_");
            attrs(d, "nextAttr", "txt_nxt");
        } else if (cmd == "guildDonate") {
            if (auto n = ctx().net()) n->guild().GetGuildInfo(guild::ownGuildName(), 0);
        }
    }

    bool editing() const { return editing_; }

private:
    TextField* input() const { return kit::find<TextField>(getWidget(), "input_gonggao"); }
    Text* noticeText() const { return kit::find<Text>(getWidget(), "txt_gonggao"); }

    // Sole place that changes editing_, so the flag, the two widgets and the button caption stay
    // in step.
    void setMode(bool edit) {
        editing_ = edit;
        if (auto* t = noticeText()) t->setVisible(!edit);
        if (auto* in = input()) in->setVisible(edit);
        guild::setText(getWidget(), "btn_edit", edit ? "确  认" : "编  辑");
    }

    // Does nothing until the guild record exists. The attribute request has to wait for it too,
    // because it carries the guild's level; its reply goes to attrs() and not back here, so no
    // request loop arises.
    void show() {
        const NetGuild* g = guild::ownGuild();
        if (!g) return;
        guild::sendGuild({{"cmd", "getGuildAttr"}, {"guildLv", g->mLevelGuild}, {"src", "Panel_guild_info"}});
        Node* root = getWidget();
        if (auto* t = noticeText()) t->setString(g->mNotice);
        auto value = [root](const char* box, const std::string& v) { guild::setText(guild::at(root, box), "txt_value", v); };
        value("box_huizhang", g->mLeader);
        value("box_level", std::to_string(g->mLevelGuild));
        value("box_num", std::to_string(g->mMemberNumber) + "/" + std::to_string(g->mGuildMaxMember));
        value("box_money", guild::fundsText(g->mGuildExp, g->mGuildNeedExp));
        value("box_gongxian", std::to_string(g->mGuildPt));
        // For the leader an empty notice opens the field at once and any other shows the label.
        // Other titles stay in label mode.
        if (guild::ownTitle() == Const::GUILD_LEADER) setMode(g->mNotice.empty());
    }

    // One button does both steps: the first tap copies the label into the field, the second copies
    // the field back, sends it and requests the record.
    void edit() {
        if (guild::ownTitle() != Const::GUILD_LEADER) {
            guild::localNotice("公会会长才有权限编辑公告！");
            return;
        }
        Text* t = noticeText();
        TextField* in = input();
        if (!t || !in) return;
        if (!editing_) {
            in->setString(t->getString());
            setMode(true);
        } else {
            // The label must be set before the request below, which reads the notice from the
            // label and not from the field.
            t->setString(in->getString());
            setMode(false);
            if (auto n = ctx().net()) {
                n->guild().SetGuildInfo(guild::ownGuildName(), "", t->getString());
                n->guild().GetGuildInfo(guild::ownGuildName(), 0);
            }
        }
        // Holds for both branches: confirming an empty notice still sends it, then leaves the
        // field open.
        if (t->getString().empty()) setMode(true);
    }

    // Matches keys to labels by name, so a new attribute needs only a label in the layout; keys
    // without one are skipped. Strings are taken as they are because dump() would put quotes round
    // them, while a number such as 120 becomes "120".
    void attrs(const Json& d, const char* key, const std::string& prefix) {
        if (!d.contains(key) || !d[key].is_object()) return;
        for (const auto& [k, v] : d[key].items()) {
            auto* t = kit::find<Text>(getWidget(), prefix + k);
            if (!t) continue;
            t->setString(v.is_string() ? v.get<std::string>() : v.dump());
        }
    }

    bool editing_ = false;
};

// The donation dialog: two offers and the donations left today.
class Panel_donate : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_donate.csb"); }

    void onOpen(const PanelEvent&) override {
        guild::sendGuild({{"cmd", "getDonateNum"}, {"src", "Panel_donate"}});
        // The box number is captured by value and travels as "ind", so each button offers its own
        // donation.
        for (int i : {1, 2}) {
            Widget* box = guild::at(getWidget(), "box_" + std::to_string(i));
            guild::onTap(box ? guild::at(box, "btn_juanxian") : nullptr,
                         [i](Widget*) { guild::sendGuild({{"cmd", "guildDonate"}, {"ind", i}, {"src", "Panel_donate"}}); },
                         false);
        }
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "getDonateNum") return;
        // Read as Json first so that the type can be tested: a missing count becomes 0, while one
        // that is not a number leaves the label untouched.
        const auto num = d.value("num", Json(0)), maxNum = d.value("maxNum", Json(0));
        if (!num.is_number() || !maxNum.is_number()) return;
        const guild::DonateLeft left = guild::donateLeft(kit::intValue(num), kit::intValue(maxNum));
        guild::setText(getWidget(), "txt_num", left.text);
        guild::setColour(getWidget(), "txt_num", left.canDonate ? 0x00FF00 : 0xFF0000);
    }
};

CLIENT_REGISTER_PANEL(Panel_guild_info)
CLIENT_REGISTER_PANEL(Panel_donate)
