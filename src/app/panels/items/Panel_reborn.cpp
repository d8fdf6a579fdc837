// The rebirth page of the role sheet: drawn only from the rebirth script's replies.
#include <string>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemPages.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// Keeps no state of its own: `onOpen` requests the data, and each reply, told apart by `cmd`,
// redraws one part of the page from scratch. The rules for what is met, shown or bright come from
// the `itempages` helpers, and this class only puts their results on the controls. Taps send a
// request and change nothing but the tapped button; the numbers move when the next reply arrives.
class Panel_reborn : public Panel {
public:
    static constexpr const char* kScript = "newgui.PanelReborn.onPanelData";
    static constexpr double kButtonLock = 0.3, kBuyLock = 0.5;

    NodePtr init(const PanelEvent&) override {
        auto w = LayerManager::LoadWidget("uilayout/UI_reborn.csb");
        // Hidden from the start, because whether a level is needed is known only from the
        // `getZsData` reply. A failed load skips this and returns null.
        if (auto* t = w ? kit::find(w.get(), panelName(), "txt_needLv") : nullptr)
            t->setVisible(false);
        return w;
    }

    // The listeners capture nothing: `send` is static, so a tap needs no panel pointer.
    void onOpen(const PanelEvent&) override {
        send("onOpen");
        if (auto* b = items::control(*this, "btn_reborn"))
            b->addClickEventListener([](Widget* w) {
                // Sent whether the button is bright or dim. Brightness is only a hint here, and
                // the script's side decides what the tap does.
                send("reborn");
                items::playClick();
                MyUtil::delayEnabled(w, kButtonLock, true);
            });
        if (auto* b = items::control(*this, "btn_duihuan"))
            b->addClickEventListener([](Widget* w) {
                send("duihuanByLv");
                // Only a dim button sounds: a bright one answers with the exchange itself.
                if (!w->isBright()) items::playClick();
                MyUtil::delayEnabled(w, kButtonLock, true);
            });
    }

    // A reply that is no object, has no `cmd` or names an unknown one changes nothing.
    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = d.value("cmd", std::string());
        if (cmd == "getZsData") showZsLvAndExp(d);
        else if (cmd == "getZsAttr") showZsAttr(d);
        else if (cmd == "getDuihuanData") showDuihuanData(d);
        else if (cmd == "getShopData") showShopData(d);
    }

private:
    // `extra` is merged after `cmd`, so its keys must not include `cmd`, or they would replace the
    // command.
    static void send(const char* cmd, const Json& extra = Json::object()) {
        Json request{{"cmd", cmd}};
        for (const auto& [k, v] : extra.items()) request[k] = v;
        items::sendScript(kScript, request);
    }

    Text* label(const char* name) const { return items::control<Text>(*this, name); }
    void setLabel(const char* name, const std::string& text) const {
        if (Text* t = label(name)) t->setString(text);
    }

    // Combines the reply with the player's current level, so the same reply can give a different
    // result after a level-up.
    void showZsLvAndExp(const Json& d) {
        const itempages::RebirthLevel r = itempages::rebirthLevel(d, items::roleAttr(Const::net_level));
        // A picture that does not exist leaves the image as it was.
        MyUtil::loadTextureToVirutalSize(items::control(*this, "img_lvzs"), "img_zs_" + std::to_string(r.lvzs) + ".png");
        setLabel("txt_need", r.need);
        if (Text* t = label("txt_needLv")) {
            // Visibility is set on each reply, both ways, so a level line shown earlier disappears
            // once it no longer applies.
            t->setVisible(r.needLvShown);
            t->setString(r.needLv);
            MyUtil::checkTextColor(t, r.needLvMet);
        }
        setLabel("txt_has", r.has);
        MyUtil::checkTextColor(label("txt_has"), r.hasMet);
        if (auto* b = items::control(*this, "btn_reborn")) b->setBright(r.rebornBright);
    }

    // Fills both attribute lists the same way. A missing or malformed array counts as empty, so a
    // reply without `nxtAttr` clears the next list instead of leaving old rows in it.
    void showZsAttr(const Json& d) {
        for (const auto& [list, key] : {std::pair{"list_nowAttr", "nowAttr"}, std::pair{"list_nextAttr", "nxtAttr"}}) {
            auto* lv = items::control<ListView>(*this, list);
            if (!lv) continue;
            const Json rows = d.contains(key) && d[key].is_array() ? d[key] : Json::array();
            Com_listView::create(lv, rows, {}, [](Widget* row, const Json& e, int, Com_listView&) {
                // An entry that is no object still takes a row, with an empty key and a null
                // value.
                const std::string k = e.is_object() ? e.value("k", std::string()) : std::string();
                kit::setText(row, "txt_name", std::string(CString::BaseAttrs2(k)) + ":");
                kit::setText(row, "txt_value", items::shownValue(e.is_object() ? e.value("v", Json()) : Json()));
            });
        }
    }

    // The cost's colour and the button's brightness are separate results of `levelExchange`, so an
    // affordable cost need not mean a bright button.
    void showDuihuanData(const Json& d) {
        const itempages::LevelExchange x = itempages::levelExchange(d);
        setLabel("txt_lvnow", x.lvNow);
        setLabel("txt_lvnext", x.lvNext);
        setLabel("txt_xiuwei", x.xiuwei);
        setLabel("txt_cishu", x.left);
        setLabel("txt_xiaohao", x.cost);
        MyUtil::checkTextColor(label("txt_xiaohao"), x.costMet);
        if (auto* b = items::control(*this, "btn_duihuan")) b->setBright(x.bright);
    }

    void showShopData(const Json& d) {
        auto* lv = items::control<ListView>(*this, "list_shop");
        if (!lv) return;
        // Without a `data` array the shop is drawn empty, which removes goods from an earlier
        // reply.
        const Json rows = d.contains("data") && d["data"].is_array() ? d["data"] : Json::array();
        Com_listView::create(lv, rows, {}, [](Widget* row, const Json& e, int, Com_listView&) {
            if (!e.is_object()) return;
            const std::string name = e.value("name", std::string());
            // Every text and picture of a re-used row is set from its own entry.
            kit::setText(row, "txt_name", name);
            if (auto* t = kit::find<Text>(row, "txt_name")) {
                // White first: the item's own colour is set only in the callback below, and until
                // that runs a re-used row would show the colour of its former item.
                t->setTextColor(engine::Color3B{255, 255, 255});
                // Weak, because the callback may find the row already gone; the cast then gives
                // null and nothing is coloured.
                NodeRef ref(t);
                if (Com_item* cell = MyUtil::showItem(kit::find(row, "img_item"), name,
                                                      [ref](Com_item&, const ItemDef& def) {
                                                          if (auto* n = dynamic_cast<Text*>(ref.lock().get()))
                                                              n->setTextColor(game::getColor(uint32_t(def.mColor)));
                                                      }))
                    cell->setScale(0.9f);
            }
            // An entry without a price shows 0.
            kit::setText(row, "txt_price", items::shownValue(e.value("price", Json(0))));
            if (Node* money = MyUtil::loadMoneyTexture(kit::find(row, "img_money"),
                                                       e.value("mType", std::string())))
                money->setScale(0.7f);
            if (auto* b = kit::find<Button>(row, "btn_buy")) {
                b->setTitleText(itempages::buyCaption(e));
                // The name is copied into the listener, since the entry belongs to the reply and
                // need not live until the tap.
                b->addClickEventListener([name](Widget* w) {
                    // Only the name is sent, not the price shown.
                    send("buyItem", {{"name", name}});
                    MyUtil::delayEnabled(w, kBuyLock, true);
                });
            }
        });
    }

};
CLIENT_REGISTER_PANEL(Panel_reborn)
