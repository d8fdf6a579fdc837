/*
 * Shows the role's own sheet: header texts, worn cells, a paper doll, HP and MP bars and two
 * attribute lists. init builds the fixed parts, and onOpen draws them from the current net state
 * and asks the server for the wing stage, which comes back later through handlePanelData. An
 * attribute change redraws the doll and both lists, while the header and cells are set up once per
 * opening. The drawing methods return early when there is no net state.
 */
#include <string>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/items/Panel_role.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/display/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Json.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Packs the rows into a Json array, the form Com_listView::create takes, and fills the two labels
// of a row from its entry. A layout without the list is skipped.
void fillRows(ListView* list, const std::vector<items::AttrRow>& rows) {
    if (!list) return;
    Json data = Json::array();
    for (const auto& r : rows) data.push_back({{"name", r.name}, {"value", r.value}});
    Com_listView::create(list, data, {}, [](Widget* row, const Json& entry, int, Com_listView&) {
        kit::setText(row, "txt_name", entry.value("name", std::string()));
        kit::setText(row, "txt_value", entry.value("value", std::string()));
    });
}

}  // namespace

NodePtr Panel_avatar::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_avatar.csb");
    if (!w) return nullptr;
    // The doll: three stacked pictures at their natural size, wing behind.
    items::addDollSprites(kit::find(w.get(), panelName(), "box_doll"));
    // HP and MP bars in their backgrounds.
    for (int k = 1; k <= 2; ++k) {
        auto* box = kit::find(w.get(), panelName(), "box_hpmp" + std::to_string(k));
        Widget* bg = box ? kit::find(box, panelName(), "img_barbg") : nullptr;
        if (!bg) continue;
        // The name "bar" set below is how showMainAttrs finds this bar again under the same
        // background.
        auto bar = Com_progressBar::create("bar_com" + std::to_string(k) + ".png", bg, Vec2{10, 0});
        bar->setName("bar");
        bar->autoAdjustSize(0.92, std::nullopt);
    }
    return w;
}

void Panel_avatar::onOpen(const PanelEvent&) {
    // Worn cells are left out here because they follow their positions by themselves.
    listeners().addEventListener(Notify::EVENT_ATTRIBUTE_CHANGE, [this](Event&) {
        showDoll();
        showMainAttrs();
        showSubAttrs();
    });
    // The wing sprite starts hidden and gets its picture only when the reply reaches
    // handlePanelData.
    items::sendScript("newgui.PanelWing.onPanelData", {{"cmd", "getWingData"}, {"src", "Panel_avatar"}});
    showHeader();
    showCells();
    showDoll();
    showMainAttrs();
    // The longer secondary list is filled by a zero-delay callback on the widget, after the rest
    // of onOpen has run.
    if (Node* w = getWidget()) w->scheduleOnce([this] { showSubAttrs(); }, 0);
    bindButtons();
}

void Panel_avatar::handlePanelData(const Json& d) {
    if (!d.is_object() || d.value("cmd", std::string()) != "getWingData") return;
    MyUtil::showWing2(dollSprite("sprite_wing"), items::wingStage(d));
}

// The two wardrobe pages do not outlive this sheet: whichever is still open is closed with it.
void Panel_avatar::preClose() {
    if (LayerManager* m = manager())
        for (const char* page : {"Panel_huanzhuang", "Panel_fashion_yigui"})
            if (m->isPanelOpened(page)) m->close(page, true);
}

void Panel_avatar::showHeader() { items::showRoleHeader(getWidget()); }

void Panel_avatar::showCells() {
    items::showWornCells(items::control(*this, "box_items"), {Const::bodyPoses.begin(), Const::bodyPoses.end()},
                         kCellFade);
}

// Null when the box or the named sprite is missing, and callers pass that straight on to MyUtil.
Node* Panel_avatar::dollSprite(const char* name) const {
    Widget* box = items::control(*this, "box_doll");
    return box ? box->getChildByName(name) : nullptr;
}

void Panel_avatar::showDoll() {
    Node* w = getWidget();
    auto net = ctx().net();
    if (!w || !net) return;
    // The clothes id is -1, a hidden sprite, until the item definition arrives, so a later call
    // may show what this one could not.
    MyUtil::showCloth(dollSprite("sprite_cloth"),
                      items::dollClothId(*net, items::roleAttr(Const::net_gender), Const::ITEM_CLOTH_POSITION));
    MyUtil::showWeapon(dollSprite("sprite_weapon"), items::dollWeaponId(*net, Const::ITEM_WEAPON_POSITION));
}

void Panel_avatar::showMainAttrs() {
    auto net = ctx().net();
    if (!net) return;
    // The attribute block can be absent, in which case the fight score reads 0.
    const int64_t fight = net->character()->mCharacter.attrs ? net->character()->mCharacter.attrs->mFightPoint : 0;
    if (auto* atlas = items::control<Text>(*this, "atlas_fight")) atlas->setString(std::to_string(fight));
    // The order must match the layout: box_hpmp1 takes the HP pair, box_hpmp2 the MP pair.
    const std::pair<int, int> bars[] = {{Const::net_hp, Const::net_maxhp}, {Const::net_mp, Const::net_maxmp}};
    for (int k = 1; k <= 2; ++k) {
        Widget* box = items::control(*this, "box_hpmp" + std::to_string(k));
        if (!box) continue;
        const int64_t now = items::roleAttr(bars[k - 1].first), max = items::roleAttr(bars[k - 1].second);
        kit::setText(box, "txt_value", std::to_string(now) + "/" + std::to_string(max));

        Widget* bg = kit::find(box, "img_barbg");
        // The bar takes a fraction, not a percentage: 300 of 1200 gives 0.25 beside the text
        // "300/1200". A maximum of 0 gives an empty bar instead of a division by zero.
        if (auto* bar = kit::child<Com_progressBar>(bg, "bar"))
            bar->setPercent(max > 0 ? double(now) / double(max) : 0);
    }
    fillRows(items::control<ListView>(*this, "list_baseAttr"), items::baseAttrRows(*net));
}

void Panel_avatar::showSubAttrs() {
    auto net = ctx().net();
    if (!net) return;
    fillRows(items::control<ListView>(*this, "list_subAttr"),
             items::subAttrRows(*net, items::roleAttr(Const::net_pkvalue)));
}

void Panel_avatar::bindButtons() {
    LayerManager* m = manager();
    if (!m) return;
    // Leaving for get-stronger or the collection sets closes the whole sheet.
    const std::pair<const char*, const char*> away[] = {{"btn_bianqiang", "Panel_bianqiang"}, {"btn_tujian", "Panel_tujian"}};
    // The handlers hold the manager and a copy of the screen name, not the panel, so they touch no
    // panel member while Panel_role is being closed.
    for (const auto& [button, screen] : away)
        if (auto* b = items::control(*this, button))
            b->addClickEventListener([m, screen = screen](Widget*) {
                m->open(screen);
                m->close("Panel_role");
            });
    if (auto* b = items::control(*this, "btn_birth"))
        b->addClickEventListener([m](Widget*) {
            // Rebirth level 3 still gets the notice and level 4 is the first to open the page.
            if (items::roleAttr(Const::net_zslevel) > 3) {
                m->open("Panel_birth");
            } else if (auto net = screen::ctx().net()) {
                net->notices().alertLocalMsg("4转以后开启十二生肖");
            }
        });
    if (auto* b = items::control(*this, "btn_huanzhuang"))
        b->addClickEventListener([m](Widget*) { m->open("Panel_huanzhuang"); });
}

CLIENT_REGISTER_PANEL(Panel_avatar)
