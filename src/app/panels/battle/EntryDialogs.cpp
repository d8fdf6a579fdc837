#include <string>
#include <utility>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/core/Const.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

namespace {

// One button of an entry dialog and the request it sends.
struct EntryButton {
    const char* control;
    const char* entry;
    Json request;
    bool click = false;  // plays the click sound
    bool guard = false;  // untouchable for 0.3 s after a tap, keeping its look
};

// The one-button dialogs in front of a map, dungeon or event: the server opens them, each button
// asks the server to take the player in, and the dialog stays open. What a dialog shows at
// opening is not redrawn by later open data.
class EntryDialog : public Panel {
public:
    EntryDialog(const char* layout, std::vector<EntryButton> buttons) : layout_(layout), buttons_(std::move(buttons)) {}

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget(std::string("uilayout/") + layout_ + ".csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        for (const EntryButton& b : buttons_) setVar(b.control, ctl.get(b.control));
        return w;
    }

    void onOpen(const PanelEvent& e) override {
        for (const EntryButton& b : buttons_) {
            Widget* button = control(*this, b.control);
            NodeRef ref(button);
            battle::onTap(button, [b, ref] {
                if (b.click) battle::playClick();
                if (b.guard)
                    if (auto n = ref.lock()) MyUtil::delayEnabled(n.get(), 0.3, true);
                battle::send(b.entry, b.request);
            });
        }
        opened(e);
    }

protected:
    virtual void opened(const PanelEvent&) {}

private:
    const char* layout_;
    std::vector<EntryButton> buttons_;
};

Json goTo(const char* action) { return {{"actionid", action}}; }

}  // namespace

class Panel_wlzb : public EntryDialog {
public:
    Panel_wlzb() : EntryDialog("UI_wlzb", {{"btn_in", "npc.wlzb.onPanelData", goTo("reqGotoMap")}}) {}
};
CLIENT_REGISTER_PANEL(Panel_wlzb)

class Panel_swlx : public EntryDialog {
public:
    Panel_swlx() : EntryDialog("UI_swlx", {{"btn_in", "npc.shiwang.onPanelData", goTo("reqGotoMap")}}) {}
};
CLIENT_REGISTER_PANEL(Panel_swlx)

class Panel_huanjing : public EntryDialog {
public:
    Panel_huanjing()
        : EntryDialog("UI_huanjing", {{"btn_bossh2", "npc.huanjing.onPanelData", goTo("reqGotoMap"), false, true}}) {}
};
CLIENT_REGISTER_PANEL(Panel_huanjing)

class Panel_wwdz : public EntryDialog {
public:
    Panel_wwdz()
        : EntryDialog("UI_wwdz", {{"btn_in", "npc.wwdz.onPanelData", goTo("GotoMap")},
                                  {"btn_award", "npc.wwdz.onPanelData", goTo("GetAward")}}) {}
};
CLIENT_REGISTER_PANEL(Panel_wwdz)

// The guide "tianshendian" points at its `btn_in`.
class Panel_tianshen : public EntryDialog {
public:
    Panel_tianshen() : EntryDialog("UI_tianshen", {{"btn_in", "newgui.PanelTianshen.onPanelData", goTo("enter")}}) {}
};
CLIENT_REGISTER_PANEL(Panel_tianshen)

// The count of entry items (10014) in the bag, green from 1 on.
class Panel_zhuanshensd : public EntryDialog {
public:
    Panel_zhuanshensd()
        : EntryDialog("UI_zhuanshsd", {{"btn_enter", "newgui.PanelZhuanshensd.onPanelData", goTo("enter"), true}}) {}

protected:
    void opened(const PanelEvent&) override {
        auto n = ctx().net();
        const int64_t count = n ? n->items().getTypeItemNum(10014) : 0;
        battle::setLine(control(*this, "txt_jznum"), {std::to_string(count), count >= 1});
    }
};
CLIENT_REGISTER_PANEL(Panel_zhuanshensd)

// Five floor buttons (floors 1, 3, 5, 7, 10) and the entries left today.
class Panel_baoshi : public EntryDialog {
public:
    Panel_baoshi() : EntryDialog("UI_baoshi", floors()) {}

protected:
    void opened(const PanelEvent& e) override {
        if (const auto left = war::entriesLeft(e.data))
            battle::setText(battle::child(control(*this, "box_ta"), "txt_times"), *left);
    }

private:
    static std::vector<EntryButton> floors() {
        static const char* const kNames[] = {"btn_c1", "btn_c2", "btn_c3", "btn_c4", "btn_c5"};
        std::vector<EntryButton> out;
        for (size_t k = 0; k < war::kBaoshiFloors.size(); ++k)
            out.push_back({kNames[k], "newgui.PanelBaoshi.onPanelData",
                           {{"actionid", "enter"}, {"cid", war::kBaoshiFloors[k]}}, true});
        return out;
    }
};
CLIENT_REGISTER_PANEL(Panel_baoshi)

// The zodiac realm's four doors: open while all twelve zodiac places are worn, up to the lowest
// grade worn.
class Panel_sxts : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_shengxiao.csb"); }

    void onOpen(const PanelEvent&) override {
        auto n = ctx().net();
        std::vector<int> worn;
        for (int pos : Const::birthPoses) {
            const NetItem* item = n ? n->items().getNetItem(pos) : nullptr;
            worn.push_back(item ? item->mTypeID : 0);
        }
        const std::array<bool, 4> open = war::zodiacDoors(worn);
        for (int m = 1; m <= 4; ++m) {
            auto* door = control<Button>(*this, "btn_in" + std::to_string(m));
            if (!door) continue;
            const bool ok = open[size_t(m - 1)];
            door->setBright(ok);
            battle::onTap(door, [ok, m] {
                if (ok) battle::send("npc.sxhj.onPanelData", {{"actionid", "reqGotoMap"}, {"index", m}});
                else battle::notice("不满足进入条件");
            });
        }
    }
};
CLIENT_REGISTER_PANEL(Panel_sxts)
