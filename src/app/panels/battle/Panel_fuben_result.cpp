/*
 * Builds the result board piece by piece from server data. Open data and "baseData" replies go
 * through showBoard, which passes each field present to the same helpers that the single-purpose
 * replies use, so a later message can change one part and leave the rest. The buttons close the
 * board until showButtons gives them a command; press then checks the price, sends the command to
 * the named script entry and closes.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/ui/Com_listView.h"
#include "app/manager/PromptManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The result board the server builds when a dungeon ends: rewards, a count-down, texts and up to
// two buttons that send the server's commands to the script entry it names.
class Panel_fuben_result : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_fuben_result.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        // These stay hidden unless the data asks for them, so a board without commands or a need
        // line shows no empty controls.
        for (const char* name : {"txt_need", "btn_1", "btn_2"}) battle::setVisible(ctl.get(name), false);
        // The row model is taken from the list and owned by the panel, since showAwards lends it
        // to every list it builds.
        awardRow_ = battle::takeModel(ctl.get("list_award"));
        // Read before anything moves the button, so that showButtons has a fixed place to measure
        // from.
        if (Widget* b = ctl.get("btn_1")) homeX_ = b->getPositionX();
        return w;
    }

    void onOpen(const PanelEvent&) override {
        for (const char* name : {"btn_1", "btn_2"}) battle::onTap(control(*this, name), [this] { close(); });
    }

    // The open data, at opening and at every open while the board is up.
    void onUpdate(const PanelEvent& e) override { showBoard(e.data); }

    // A missing field is passed on as null, which the award, count-down and button helpers reject,
    // leaving their part unchanged. The seconds are under "seconds" here, but under "countDown" in
    // the board data.
    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = battle::shownField(d, "cmd");
        if (cmd == "showAward") showAwards(d.value("awards", Json()));
        else if (cmd == "countDown") countDown(d.value("seconds", Json()));
        else if (cmd == "btnActs") showButtons(d.value("btnActs", Json()));
        else if (cmd == "result") showResult(d.value("result", Json()));
        else if (cmd == "baseData") showBoard(d);
    }

private:
    void close() {
        if (LayerManager* m = manager()) m->close(panelName());
    }

    void showBoard(const Json& d) {
        if (!d.is_object()) return;
        if (d.contains("awards")) showAwards(d["awards"]);
        if (d.contains("countDown")) countDown(d["countDown"]);
        if (d.contains("btnActs")) showButtons(d["btnActs"]);
        if (d.contains("result")) showResult(d["result"]);
        for (const char* name : {"txt_title", "txt_tip"})
            if (d.contains(name)) battle::setText(control(*this, name), battle::shownField(d, name));
        // Must come after showButtons, which hides txt_need when there is just one command: a need
        // line sent in the same data is thereby shown again.
        if (d.contains("txt_need")) {
            battle::setText(control(*this, "txt_need"), battle::shownField(d, "txt_need"));
            battle::setVisible(control(*this, "txt_need"), true);
        }
        // The count-down writes to this same text, so a txt_num field is applied after the count
        // has been started.
        if (d.contains("txt_num")) battle::setText(control(*this, "txt_num"), battle::shownField(d, "txt_num"));
    }

    // The rewards on the kit list: a long list is drawn as far as it is seen, not whole.
    void showAwards(const Json& awards) {
        auto* list = control<ListView>(*this, "list_award");
        // Without a row model nothing can be drawn. Entries that are not objects are skipped
        // below, so the row builder can read its fields without checking again.
        if (!list || !awardRow_ || !awards.is_array()) return;
        Json rows = Json::array();
        for (const Json& a : awards)
            if (a.is_object()) rows.push_back(a);
        ListViewOptions o;
        // A bare pointer: awardRow_ keeps ownership and has to stay alive while the list makes
        // rows from it.
        o.itemModel = awardRow_.get();
        o.delayRender = false;
        o.hideTailItem = true;
        auto grid = Com_listView::create(list, rows, o, [](Widget* row, const Json& a, int, Com_listView&) {
            if (Widget* holder = kit::find(row, "img_itembg"))
                if (Com_item* cell = MyUtil::showItem(holder, a.value("name", Json()))) {
                    cell->clearBg();
                    const Size box = holder->getContentSize();
                    // Anchor and position together centre the icon: in a holder of 80 by 60 its
                    // middle lands at (40, 30), and scaling to 0.8 shrinks it around that point.
                    cell->setAnchorPoint({0.5f, 0.5f});
                    cell->setScale(0.8f);
                    cell->setPosition({box.width / 2, box.height / 2});
                }
            const Json shortNum = MyUtil::formatNum(a.value("num", Json()));
            battle::setText(kit::find(row, "txt_item"), "x" + battle::shown(shortNum));
        });
        if (grid) list->refreshView();
    }

    void countDown(const Json& seconds) {
        if (!seconds.is_number()) return;
        MyUtil::showCountDown(control<Text>(*this, "txt_num"), seconds.get<double>());
    }

    // Any result other than "win" or "fail" keeps the picture already shown.
    void showResult(const Json& result) {
        const std::string r = battle::shown(result);
        if (r == "win") battle::setPicture(control(*this, "img_result"), "img_mshengli.png");
        else if (r == "fail") battle::setPicture(control(*this, "img_result"), "img_mshibai.png");
    }

    void showButtons(const Json& acts) {
        if (!acts.is_object() || !acts.contains("cmds") || !acts["cmds"].is_array()) return;
        const Json& cmds = acts["cmds"];
        // The script entry and the price belong to the whole set, so both buttons get the same
        // ones and differ only in their command.
        const std::string lua = battle::shownField(acts, "lua");
        const double price = battle::number(acts, "nd_vcoin").value_or(0);
        for (size_t k = 0; k < 2; ++k) {
            Widget* b = control(*this, "btn_" + std::to_string(k + 1));
            if (!b) continue;
            // One command shows btn_1 and hides btn_2, none hides both, and commands past the
            // second are ignored.
            const bool used = k < cmds.size();
            b->setVisible(used);
            if (!used) continue;
            // Copied because the tap comes long after the caller's data may be gone.
            const Json command = cmds[k];
            battle::onTap(b, [this, command, lua, price] { press(command, lua, price); });
        }
        // A single button moves 95 to the right, from 200 to 295 for example; otherwise it goes
        // back. Starting from homeX_ and not from the current position keeps repeated calls from
        // adding up.
        if (Widget* first = control(*this, "btn_1")) first->setPositionX(cmds.size() == 1 ? homeX_ + 95 : homeX_);
        if (cmds.size() == 1) battle::setVisible(control(*this, "txt_need"), false);
    }

    void press(const Json& command, const std::string& lua, double price) {
        const std::string cmd = battle::shownField(command, "cmd");
        auto net = ctx().net();
        // Only "getDouble" is held to the price. With a price of 50 and 30 held, the recharge
        // prompt appears and the board stays open, so the player can tap again. A balance not
        // known counts as 0.
        if (price > 0 && cmd == "getDouble") {
            const double held = net && net->character()->mCharacter.mVCoin ? *net->character()->mCharacter.mVCoin : 0;
            if (held < price) {
                if (PromptManager* p = PromptManager::current()) p->alertChongZhi(battle::shown(Json(price)));
                return;
            }
        }
        if (lua.empty()) {
            platform::log("result board: a command without its script entry dropped");
            return;
        }
        // Only cmd and data are forwarded, each as null if absent; other fields of the command
        // stay behind.
        if (net) net->script().PushLuaTable(lua, Json{{"cmd", command.value("cmd", Json())}, {"data", command.value("data", Json())}}.dump());
        close();
    }

    WidgetPtr awardRow_;
    float homeX_ = 0;
};

CLIENT_REGISTER_PANEL(Panel_fuben_result)
