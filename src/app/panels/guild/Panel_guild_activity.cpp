/*
 * Shows the guild activities and the details of the guild boss. Both panels work by request and
 * reply: onOpen sends a command to the script entry, and handlePanelData fills the controls when
 * data with the same "cmd" arrives. Until then the layout's own contents stay visible. The
 * activity panel leads to the details panel through its view button, but the two share no data,
 * and the details panel asks for its own.
 */
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/main/MainTopKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitFields.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr const char* kEntry = "newgui.PanelGuildBoss.onPanelData";
}

// The guild activities of tab 6: the guild boss, and two activities not offered yet (greyed).
class Panel_guild_activity : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_activity.csb"); }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        maintop::sendScript(kEntry, {{"cmd", "guildActivityBoss"}, {"src", "Panel_guild_activity"}});
        // Controls are looked up inside their own panel because names such as btn_enter repeat in
        // all three. Greying changes the look; no tap is wired here for these two.
        for (const char* p : {"pnl_act_2", "pnl_act_3"}) {
            Widget* pnl = guild::at(root, p);
            if (!pnl) continue;
            for (const char* n : {"img_act_bg", "img_title", "img_icon", "btn_enter"}) MyUtil::setGray(guild::at(pnl, n), true);
            if (auto* t = kit::find<Text>(pnl, "txt_desp")) t->setTextColor(Color3B(160, 160, 160));
        }
        Widget* boss = guild::at(root, "pnl_act_1");
        guild::onTap(guild::at(boss, "btn_enter"), [](Widget*) {
            maintop::sendScript(kEntry, {{"cmd", "guildBossEnter"}, {"src", "Panel_guild_activity"}});
        });
        guild::onTap(guild::at(boss, "btn_view"), [this](Widget*) {
            if (LayerManager* m = manager()) m->open("Panel_guild_boss_desp");
        });
    }

    void handlePanelData(const Json& d) override {
        // Data with another cmd is ignored, which also keeps the lookups below to objects.
        if (!d.is_object() || d.value("cmd", std::string()) != "guildActivityBoss") return;
        Widget* boss = guild::at(getWidget(), "pnl_act_1");
        if (!boss) return;
        // A missing level counts as 1. Level 12 gives the ones picture 2 and the tens picture 1.
        const guild::LevelImages lv = guild::levelImages(d.contains("guildLv") ? guild::replyLevel(d["guildLv"]) : 1);
        if (auto* img = kit::find<ImageView>(boss, "img_title_lv")) img->loadTextureAny(lv.ones);
        if (auto* high = kit::find<ImageView>(boss, "img_title_lv_high")) {
            // Visibility is set on every reply, so a tens digit from an earlier reply doesn't stay
            // when the level has one digit.
            high->setVisible(lv.tens.has_value());
            if (lv.tens) high->loadTextureAny(*lv.tens);
        }
        if (auto* icon = kit::find<ImageView>(boss, "img_icon"); icon && d.contains("head")) {
            icon->loadTextureAny("monhead/" + d.value("head", std::string()));
            icon->setScale(1.5f);
        }
        // Any value other than null and false counts as started; a missing field doesn't.
        const bool start = d.contains("start") && !d["start"].is_null() && d["start"] != Json(false);
        guild::setText(boss, "btn_enter", start ? "开启副本" : "前往副本");
        // The fallback word is chosen to fit the sentence below, which continues straight after
        // it.
        const std::string when = d.contains("timestr") && d["timestr"].is_string() ? d["timestr"].get<std::string>() : "活动";
        guild::setText(boss, "txt_desp", when + "期间由公会会长开启副本后，全体公会成员均可进入！");
    }
};

// The guild boss of this level and of the next, with their figures and rewards.
class Panel_guild_boss_desp : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_boss_desp.csb"); }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (Widget* touch = guild::at(root, "layer_touch")) {
            const Size vis = director().getVisibleSize();
            // With the anchor in the middle, the position set below is the layer's centre.
            touch->setAnchorPoint({0.5f, 0.5f});
            if (Node* parent = touch->getParent())
                touch->setPosition(parent->convertToNodeSpace(Vec2{vis.width / 2, vis.height / 2}));
            guild::onTap(touch, [this](Widget*) { close(); }, false);
        }
        for (const char* b : {"btn_close_1", "btn_close_2"}) guild::onTap(guild::at(root, b), [this](Widget*) { close(); });
        maintop::sendScript(kEntry, {{"cmd", "guildBossView"}, {"src", "Panel_guild_boss_desp"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "guildBossView") return;
        // An incomplete reply changes nothing on the panel.
        if (!d.contains("guildLv") || !d.contains("Boss") || !d["Boss"].is_array()) return;
        // Text is taken as it is, because dump() would put quotes around it; a number such as 5
        // dumps as "5".
        const std::string lv = d["guildLv"].is_string() ? d["guildLv"].get<std::string>() : d["guildLv"].dump();
        const Json& bosses = d["Boss"];
        // The first entry is the boss of the current level and the second that of the next. The
        // layout has two sets of controls, with names ending in 1 and 2, so further entries are
        // skipped and a single entry leaves the second set untouched.
        for (size_t i = 0; i < std::min<size_t>(2, bosses.size()); ++i) {
            const Json& b = bosses[i];
            if (!b.is_object()) continue;
            const std::string n = std::to_string(i + 1);
            const std::string title = i == 0 ? lv + "级公会BOSS·" : "下一级公会BOSS·";
            guild::setText(getWidget(), "txt_title_" + n, title + b.value("name", std::string()));
            if (Node* sprite = guild::at(getWidget(), "spriteBoss_" + n)) {
                const int cloth = kit::intField(b, "cloth");
                NodeRef weak(sprite->self());
                MyUtil::BinClothOptions attack;
                attack.state = Const::STATE_ATTACK;
                // Starts with the attack state; the callback then shows the same cloth with
                // default options. It holds the sprite weakly, as the panel may be closed before
                // it runs.
                MyUtil::showBinCloth(sprite, cloth, attack, [weak, cloth] {
                    if (auto s = weak.lock()) MyUtil::showBinCloth(s.get(), cloth, MyUtil::BinClothOptions{});
                });
            }
            auto* list = kit::find<ListView>(getWidget(), "list_items_" + n);
            if (!list) continue;
            // Missing rewards become an empty array, so the list is still created and handled like
            // the others.
            const Json items = b.contains("item") && b["item"].is_array() ? b["item"] : Json::array();
            Com_listView::Options o;
            // One row per reward, with at least 1 for an empty list: 6 rewards give 6, none gives
            // 1.
            o.repeatY = int(std::max<size_t>(1, items.size()));
            Com_listView::create(list, items, o, [](Widget* row, const Json& item, int, Com_listView&) {
                // A missing row or slot, or an item that yields no cell, is skipped without
                // affecting the other rewards.
                if (Node* slot = row ? guild::at(row, "img_item") : nullptr)
                    if (Com_item* cell = MyUtil::showItem(slot, item)) cell->setScale(0.7f);
            });
        }
    }

private:
    void close() {
        if (LayerManager* m = manager()) m->close(panelName());
    }
};

CLIENT_REGISTER_PANEL(Panel_guild_activity)
CLIENT_REGISTER_PANEL(Panel_guild_boss_desp)
