/*
 * Shows the chosen material dungeon and sends the player's action on it. Selecting a tab stores
 * its number in curIndex_ and asks for "freshfb"; the reply comes back through handlePanelData,
 * which hands fbinfo to showDungeon and the rewards to showAwards. The enter and sweep buttons
 * share one handler that sends curIndex_ as it stands at the tap, so they follow the selected tab
 * without being wired again.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The material dungeons: five dungeons on five tabs, the chosen one's boss, entry condition,
// entries left, vouchers and rewards, with the enter button or the two sweep buttons.
class Panel_fuben : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelFuben.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_fuben.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : kTabs) setVar(name, ctl.get(name));
        for (const char* name : {"spriteBoss", "btn_enter", "btn_saod", "btn_saod2", "txt_fbsdvcoin", "txt_fb_num",
                                 "txt_fbpz", "list_items"})
            setVar(name, ctl.get(name));
        return w;
    }

    void onOpen(const PanelEvent&) override {
        std::vector<Widget*> buttons;
        for (const char* name : kTabs) buttons.push_back(control(*this, name));
        // Each action string doubles as the request's actionid. "saod2" gives the button
        // "btn_saod2" by prefix, and "enterfb" is the exception that maps to "btn_enter". The
        // lambda may keep the pointer after the loop because string literals live for the whole
        // program.
        for (const char* action : {"enterfb", "saod", "saod2"}) {
            const std::string button = std::string(action) == "enterfb" ? "btn_enter" : std::string("btn_") + action;
            battle::onTap(control(*this, button), [this, action] {
                battle::playClick();
                battle::send(kEntry, {{"actionid", action}, {"curid", curIndex_}});
            });
        }
        tabs_ = std::make_unique<Com_tab>(
            buttons,
            [this](int index, Widget*) {
                // Stored before the request goes out, so a tap on an action button that follows
                // already names the new dungeon.
                curIndex_ = index;
                battle::send(kEntry, {{"actionid", "freshfb"}, {"curid", index}});
                return true;
            },
            1);
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        if (battle::shownField(d, "cmd") == "freshfb") {
            if (d.contains("fbinfo") && d["fbinfo"].is_object()) showDungeon(d["fbinfo"], d);
            if (d.contains("award")) showAwards(d["award"]);
        }
        // Looked at for every reply, whatever its cmd, so a guide can come alone or along with
        // dungeon data.
        if (d.contains("guide") && d["guide"].is_string())
            if (FrameworkModule* fw = FrameworkModule::current()) fw->guides().addGuide(d["guide"].get<std::string>());
    }

    int curIndex() const { return curIndex_; }

private:
    // The position decides the number sent to the server: btn_xfu is curid 1 and btn_skill is
    // curid 5. Reordering the names would make tabs ask for other dungeons.
    static constexpr std::array<const char*, 5> kTabs{"btn_xfu", "btn_hdun", "btn_hero", "btn_ymao", "btn_skill"};

    // Takes the whole reply besides fbinfo because the vouchers held, pznum, lie in the reply,
    // while those needed, needpz, lie in fbinfo.
    void showDungeon(const Json& fb, const Json& reply) {
        if (fb.contains("cloth")) battle::showLook(control(*this, "spriteBoss"), fb["cloth"]);
        const battle::DungeonView v =
            battle::dungeonView(fb, items::roleAttr(Const::net_level), items::roleAttr(Const::net_zslevel));
        // Sweeping and entering exclude each other: either both sweep buttons show or the enter
        // button does. The enter button's brightness is set even while it is hidden.
        battle::setVisible(control(*this, "btn_saod"), v.sweep);
        battle::setVisible(control(*this, "btn_saod2"), v.sweep);
        Widget* enter = control(*this, "btn_enter");
        battle::setVisible(enter, !v.sweep);
        if (enter) enter->setBright(v.enterBright);
        battle::setText(control(*this, "txt_fbsdvcoin"), v.line);
        // The flag passed with the text is true while at least one entry is left: "1/3" goes with
        // true, "0/3" with false.
        const long long left = battle::entriesLeft(fb);
        battle::setLine(control(*this, "txt_fb_num"),
                        {std::to_string(left) + "/" + battle::shownField(fb, "fbmax"), left > 0});
        // A missing number counts as 0 in the comparison. Holding 2 of 3 vouchers gives "(2/3)"
        // with the flag false; with neither number sent, 0 >= 0 makes it true.
        const double have = battle::number(reply, "pznum").value_or(0), need = battle::number(fb, "needpz").value_or(0);
        battle::setLine(control(*this, "txt_fbpz"),
                        {"进入条件：副本凭证(" + battle::shownField(reply, "pznum") + "/" + battle::shownField(fb, "needpz") + ")",
                         have >= need});
    }

    void showAwards(const Json& awards) {
        auto* list = control<ListView>(*this, "list_items");
        if (!list || !awards.is_array()) return;
        ListViewOptions o;
        o.delayRender = false;
        Com_listView::create(list, awards, o, [](Widget* cell, const Json& a, int, Com_listView&) {
            Widget* holder = kit::find(cell, "img_item");
            // A cell without img_item takes the item itself. An award that is not an object passes
            // a null id.
            MyUtil::showItem(holder ? holder : cell, a.is_object() ? a.value("id", Json()) : Json());
            const std::optional<double> n = battle::number(a, "num");
            // Without a number the text is emptied, so the layout's sample text doesn't stay on
            // the cell.
            battle::setText(kit::find(cell, "txt_item"), n ? battle::rewardCount(*n) : "");
        });
        list->refreshView();
    }

    std::unique_ptr<Com_tab> tabs_;
    int curIndex_ = 1;
};

CLIENT_REGISTER_PANEL(Panel_fuben)
