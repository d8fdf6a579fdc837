/*
 * Draws the enhancement screen from script replies and sends the player's taps back through
 * `sendForge`. Opening builds the strip of slots and requests the current attributes;
 * `handlePanelData` routes each reply to the method that redraws its part. Automatic enhancement
 * is a loop between the two sides: a request, its reply, a short delay, then the next request.
 * Whether it runs is read from the button's caption, while `autoTimer_` holds only the request
 * still waiting. `curQianghuaLv_` comes from the attribute reply and is used again when promotion
 * replies are drawn.
 */
#include "app/panels/items/Panel_qianghua.h"

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/items/ForgeRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Caption of the idle automatic button. It must differ from `CString::str_click_to_stop`, because
// `autoRunning` tells the two states apart by this text.
constexpr const char* kAutoIdle = "自动强化";
constexpr Color3B kGreen{0, 255, 0}, kRed{255, 0, 0};

// Takes a text or a button; a null or other widget is passed over, so callers need not test what a
// lookup returned. The colour applies to texts only.
void setText(Widget* w, const std::string& s, std::optional<Color3B> colour = {}) {
    if (auto* t = dynamic_cast<Text*>(w)) {
        t->setString(s);
        if (colour) t->setTextColor(*colour);
    } else if (auto* b = dynamic_cast<Button*>(w)) {
        b->setTitleText(s);
    }
}

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

Json levelText(const Json& v) { return "+" + forge::shown(v); }

}  // namespace

NodePtr Panel_qianghua::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_qianghua.csb");
    if (!w) return nullptr;
    auto* root = static_cast<Widget*>(w.get());
    setText(kit::find(root, panelName(), "btn_autoUpgrade"), kAutoIdle);
    // `item_model` is the template `loadEquip` clones, so it stays hidden and each clone is made
    // visible.
    for (const char* hidden : {"box_js", "box_jstips", "item_model"})
        if (Widget* b = kit::find(root, panelName(), hidden)) b->setVisible(false);
    if (Widget* b = kit::find(root, panelName(), "box_allattr")) b->setVisible(true);
    // The guide and the red dot look for the enhance button among the screen's own controls.
    setVarsByName(root, {"btn_upgrade"});
    for (const char* dir : {"left", "right"})
        if (Widget* b = kit::find(root, panelName(), std::string("btn_") + dir))
            b->addClickEventListener([this, d = std::string(dir)](Widget*) {
                items::playClick();
                moveListEquip(d);
            });
    return w;
}

// The strip is built before the attributes are requested, since their reply writes levels onto the
// cells in `equip_info_`.
void Panel_qianghua::onOpen(const PanelEvent&) {
    listeners()
        .addEventListener(Notify::EVENT_ITEM_CHANGE,
                          [this](Event& e) {
                              // Only item changes with a `showFlag` above 0 ask for fresh
                              // attributes; a missing or unreadable flag is ignored.
                              const auto flag = forge::intOf(e.data.value("showFlag", Json()));
                              if (flag && *flag > 0) sendForge("reqCurAttr", false);
                          });
    bindButtons();
    if (Com_item* gold = MyUtil::showItem(control("img_money"), 19000)) gold->setScale(0.4f);
    if (Com_item* stone = MyUtil::showItem(control("img_stone"))) stone->setScale(0.4f);
    loadEquip();
    sendForge("reqCurAttr", false);
}

// The waiting automatic request is cancelled before the close is reported, so none follows it from
// the timer.
void Panel_qianghua::onClose() {
    cancelAuto();
    sendForge("btnCloseQH", false);
}

bool Panel_qianghua::isAutoBuy() const {
    auto* box = items::control<CheckBox>(*this, "ckbox_autobuy");
    return box && box->isSelected();
}

// The request has one of two shapes: `autoBuy` with the checkbox state, or an empty `params`
// object, never both.
void Panel_qianghua::sendForge(const char* actionid, bool withAutoBuy) {
    Json req{{"actionid", actionid}};
    if (withAutoBuy)
        req["autoBuy"] = isAutoBuy();
    else
        req["params"] = Json::object();
    items::sendScript(forge::kForgeEntry, req);
}

void Panel_qianghua::loadEquip() {
    auto* list = items::control<ListView>(*this, "list_equip");
    Widget* model = control("item_model");
    auto net = ctx().net();
    if (!list || !model) return;
    list->removeAllItems();
    equip_info_.clear();
    for (const forge::StripCell& s : forge::kStrip) {
        WidgetPtr cell = MyUtil::cloneWidget(model);
        if (!cell) continue;
        cell->setVisible(true);
        if (auto* di = kit::find<ImageView>(cell.get(), "img_equip_di"))
            di->loadTexture(std::string(s.picture) + ".png");
        Com_item* item = MyUtil::showItemByPos(kit::find(cell.get(), "img_equip"), s.pos);
        // A slot with nothing worn, or no net to ask, hides the item background.
        if (item && (!net || !net->items().getNetItem(s.pos))) item->setItemBgVisible(false);
        // An empty reference is stored when no item was made, keeping `equip_info_` in step with
        // the list, because `showChoseEquip` uses one index for both.
        equip_info_.emplace_back(item ? NodeRef(item) : NodeRef());
        list->pushBackCustomItem(cell);
    }
    list->refreshView();
}

// Moves only the view: the slot to be enhanced is named by the server's reply, not by the arrows.
void Panel_qianghua::moveListEquip(const std::string& direction) {
    curIndex_ = forge::stripStep(curIndex_, direction);
    if (auto* list = items::control<ListView>(*this, "list_equip"))
        list->scrollToItem(size_t(curIndex_), {0, 0.5f}, {0, 0.5f});
}

void Panel_qianghua::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string action = d.value("actionid", std::string());
    if (action == "showUpAttr") {
        showEquipUpAttr(d.value("params", Json()));
    } else if (action == "showJinjieAttr") {
        showEquipJinjieAttr(d.value("params", Json()));
    } else if (action == "autoQianghua") {
        // The loop goes on only while the caption still says running, so a tap that stops it takes
        // effect at the next reply.
        if (autoRunning()) scheduleAuto();
    } else if (action == "stopAutoQianghua") {
        setAuto(false);
        cancelAuto();
    } else if (action == "resFreshMoney") {
        freshMoney(d);
    }
}

// `params` is read by position: 1 current attributes, 2 next attributes with costs and chance, 3
// the levels of the strip, 4 the slot counted from 1, 5 stones held, 6 the stone's id, 7 the
// whole-body totals, 8 the promotion level. A missing element reads as null, and each part copes
// with that on its own.
void Panel_qianghua::showEquipUpAttr(const Json& params) {
    if (params.is_null()) return;
    const Json none;
    auto el = [&](int k) -> const Json& {
        const Json* e = forge::element(params, k);
        return e ? *e : none;
    };
    const std::vector<Json> levels = forge::elements(el(3));
    const auto cell = forge::intOf(el(4));
    // Checked before anything is drawn, because `kStrip` and `levels` are both indexed with the
    // slot less one. Slot 14 with only 13 levels drops the whole reply and leaves the screen as it
    // was.
    if (!cell || !forge::stripCellValid(*cell) || size_t(*cell) > levels.size()) {
        platform::log("Panel_qianghua: showUpAttr names slot {} of {} levels; the reply is dropped",
                      cell ? std::to_string(*cell) : std::string("none"), levels.size());
        return;
    }
    showChoseEquip(levels, static_cast<int>(*cell), forge::intOf(el(8)).value_or(0));
    showAttrRows(el(1), el(2));
    showCosts(el(2), el(5), el(6));
    if (el(2).is_object() && el(2).contains("sucProb"))
        setText(control("txt_sucprob"), forge::shown(el(2)["sucProb"]) + "%");
    setText(control("txt_curpos"), std::string(CString::equipTypeName(forge::kStrip[size_t(*cell - 1)].pos)));
    showTotals(el(7));
}

// Expects a slot already checked against the strip and `levels`. Stores the level first, as the
// promotion gate further down depends on it.
void Panel_qianghua::showChoseEquip(const std::vector<Json>& levels, int cell, int64_t promotion) {
    const forge::StripCell& slot = forge::kStrip[size_t(cell - 1)];
    curQianghuaLv_ = forge::intOf(levels[size_t(cell - 1)]).value_or(0);
    if (Widget* btn = control("btn_shuzi")) {
        MyUtil::showBinEffect("900012", btn);
        setText(kit::find(btn, "atlas_qh"), "/" + std::to_string(curQianghuaLv_));
    }
    auto* list = items::control<ListView>(*this, "list_equip");
    for (size_t i = 0; i < equip_info_.size(); ++i) {
        // The references are weak, so a cell that has gone locks to null and is skipped.
        auto* item = static_cast<Com_item*>(equip_info_[i].lock().get());
        if (item && i < levels.size()) item->setNum(levelText(levels[i]), true);
        Widget* stripCell = list ? list->getItem(i) : nullptr;
        // The mark comes off each cell before the chosen one gets it, so it moves with the slot
        // and does not pile up on repeated replies. Slot 3 marks index 2.
        MyUtil::removeBinEffectFrom(stripCell);
        if (stripCell && int(i) == cell - 1) {
            MyUtil::BinEffectOptions o;
            o.scale = 1.1f;
            MyUtil::showBinEffect("900022", stripCell, o);
        }
    }
    curIndex_ = forge::stripLeftFor(cell);
    // Jumps, where the arrows scroll, so the strip follows the reply at once.
    if (list) list->jumpToItem(size_t(curIndex_), {0, 0.5f}, {0, 0.5f});

    auto net = ctx().net();
    const bool worn = net && net->items().getNetItem(slot.pos);
    if (Com_item* big = MyUtil::showItemByPos(control("img_curPos"), slot.pos)) {
        big->setItemBgVisible(false);
        big->setScale(1.3f);
        big->setNum(levelText(levels[size_t(cell - 1)]), true);
    }
    if (auto* di = items::control<ImageView>(*this, "img_curpos_di")) {
        // The slot's own picture stands in only while nothing is worn there.
        di->setVisible(!worn);
        if (!worn) di->loadTexture(std::string(slot.picture) + ".png");
    }
    Widget* box = control("box_js");
    // An open gate halts automatic enhancement: the caption goes back first so that a late reply
    // cannot schedule another request, then the waiting one is cancelled. The box is shown without
    // waiting for the promotion reply, because `showEquipJinjieAttr` fills it only if it is
    // already visible.
    if (forge::promotionGateOpen(curQianghuaLv_, promotion)) {
        setAuto(false);
        cancelAuto();
        sendForge("reqCurJsAttr", false);
        if (box) box->setVisible(true);
    } else if (box) {
        box->setVisible(false);
    }
}

void Panel_qianghua::showAttrRows(const Json& now, const Json& next) {
    auto* list = items::control<ListView>(*this, "listAttr");
    if (!list) return;
    Json rows = Json::array();
    for (const forge::AttrRowSpec& spec : forge::attrRowSpecs(items::roleAttr(Const::net_job))) {
        const Json cur = now.is_object() ? now.value(spec.field, Json()) : Json();
        const Json nxt = next.is_object() ? next.value(spec.field, Json()) : Json();
        const auto n = forge::numberOf(nxt);
        // A row needs a current value and a next value above 0: 0 going to 5 is listed, 5 going to
        // 0 is left out.
        if ((cur.is_number() || cur.is_string()) && n && *n > 0)
            rows.push_back({spec.label + ": ", forge::shown(cur), forge::shown(nxt)});
    }
    Com_listView::Options ro;
    ro.delayRender = false;
    Com_listView::create(list, rows, ro, [](Widget* row, const Json& r, int, Com_listView&) {
        setText(kit::find(row, "txt_desp"), r[0].get<std::string>());
        setText(kit::find(row, "txt_cur"), r[1].get<std::string>());
        setText(kit::find(row, "txt_next"), r[2].get<std::string>());
    });
    list->refreshView();
}

// A reply without a readable stone id keeps the stone picture and name already shown; one without
// a next-level object leaves all the amounts alone.
void Panel_qianghua::showCosts(const Json& next, const Json& haveStones, const Json& stoneId) {
    if (auto id = forge::intOf(stoneId)) {
        MyUtil::showItem(control("img_stone"), platform::clampedInt<int>(*id));
        if (auto stone = forge::stoneOf(*id))
            setText(control("txt_stone"), stone->name, game::getColor(stone->colour));
    }
    if (!next.is_object()) return;
    auto net = ctx().net();
    const double money = net ? net->character()->mCharacter.mGameMoney.value_or(0) : 0;
    const double needGood = forge::numberOf(next.value("needGood", Json())).value_or(0);
    // Having exactly enough counts as enough: 500 held against 500 needed is green, 499 is red.
    setText(control("txt_hasgold"), forge::wanText(money), money >= needGood ? kGreen : kRed);
    setText(control("txt_needgold"), "/" + forge::wanText(needGood));
    const int64_t stones = forge::stoneNeed(forge::intOf(next.value("needStone", Json())).value_or(0));
    const double have = forge::numberOf(haveStones).value_or(0);
    setText(control("txt_hasstone"), forge::shown(haveStones), have >= double(stones) ? kGreen : kRed);
    setText(control("txt_needstone"), "/" + std::to_string(stones));
}

// The lines depend on the player's job as well as on the totals. Each list cell is itself the
// text, so it is filled directly without a lookup.
void Panel_qianghua::showTotals(const Json& seven) {
    auto* list = items::control<ListView>(*this, "list_allattr");
    if (!list) return;
    Json lines = Json::array();
    for (const std::string& line : forge::totalBonusLines(forge::elements(seven), items::roleAttr(Const::net_job)))
        lines.push_back(line);
    Com_listView::Options o;
    o.repeatX = 2;
    o.repeatY = 2;
    o.spaceX = 7;
    o.spaceY = 35;
    o.hideTailItem = true;
    o.delayRender = false;
    Com_listView::create(list, lines, o, [](Widget* cell, const Json& line, int, Com_listView&) {
        setText(cell, line.is_string() ? line.get<std::string>() : std::string());
    });
    list->refreshView();
}

// One reply serves both the tips and the promotion box, and each is filled only while visible.
// Elements 1 and 2 are the current and next promotion, 3 says whether a promotion has just been
// done.
void Panel_qianghua::showEquipJinjieAttr(const Json& params) {
    if (params.is_null()) return;
    const Json* curJ = forge::element(params, 1);
    const Json* nextJ = forge::element(params, 2);
    const Json* done = forge::element(params, 3);
    const int64_t cur = curJ ? forge::intOf(*curJ).value_or(0) : 0;
    // Held at the top promotion, so the next step never reads beyond the last one.
    const int64_t next = std::min<int64_t>(nextJ ? forge::intOf(*nextJ).value_or(0) : 0, forge::kPromotionTop);
    const int curPercent = forge::promotionPercent(cur), nextPercent = forge::promotionPercent(next);
    Widget* tips = control("box_jstips");
    if (tips && tips->isVisible()) {
        setText(control("txt_curqh"), std::to_string(curQianghuaLv_) + "级");
        setText(control("txt_curjs"), "穿戴装备属性提升" + std::to_string(curPercent) + "%");
        // Ten enhancement levels stand behind each promotion: a next promotion of 3 asks for +30
        // on the whole body.
        setText(control("txt_curattr"), "全身装备强化+" + std::to_string(next * 10));
        setText(control("txt_nextattr"), "穿戴装备属性提升" + std::to_string(nextPercent) + "%");
    }
    Widget* box = control("box_js");
    Widget* btn = control("btn_js");
    // Anything but absent, null or false counts as done, so even the number 0 does.
    if (done && !done->is_null() && !(done->is_boolean() && !done->get<bool>())) {
        if (box)
            box->scheduleOnce([ref = NodeRef(box), btnRef = NodeRef(btn)] {
                if (services::RedDots* r = redDots()) r->removeBinEffectFrom(btnRef);
                if (auto b = ref.lock()) b->setVisible(false);
            }, kDoneHide);
        return;
    }
    if (!box || !box->isVisible()) return;
    setText(control("lab_curlv"), std::to_string(cur) + " 级");
    setText(control("lab_nextlv"), std::to_string(next) + " 级");
    setText(control("lab_curattr"), std::to_string(curPercent) + "%");
    setText(control("lab_nextattr"), std::to_string(nextPercent) + "%");
    services::RedDots* r = redDots();
    // Removed before it may be added again, so repeated replies do not stack the effect.
    if (r && btn) r->removeBinEffectFrom(NodeRef(btn));
    if (forge::promotionArms(curQianghuaLv_, cur) && btn) {
        if (r) r->showBinEffect(NodeRef(btn), "btn_mid1", {});
        // From here on a tap on `btn_js` sends `reqJinsheng` in place of `btnJinsheng`.
        armed_ = true;
    }
}

// Updates what the player holds and its colour; the needed amounts keep the text from the last
// attribute reply.
void Panel_qianghua::freshMoney(const Json& d) {
    const double have = forge::numberOf(d.value("haveMoney", Json())).value_or(0);
    const double need = forge::numberOf(d.value("needGood", Json())).value_or(0);
    setText(control("txt_hasgold"), forge::wanText(have), have >= need ? kGreen : kRed);
    const Json stones = d.value("haveStone", Json());
    const double haveStone = forge::numberOf(stones).value_or(0);
    const double needStone = forge::numberOf(d.value("needStone", Json())).value_or(0);
    setText(control("txt_hasstone"), forge::shown(stones), haveStone >= needStone ? kGreen : kRed);
}

void Panel_qianghua::bindButtons() {
    if (Widget* b = control("btn_upgrade"))
        b->addClickEventListener([this](Widget* w) {
            items::playClick();
            MyUtil::delayEnabled(w, kTapGuard);
            // Drops the automatic request still waiting, so it does not follow right behind this
            // manual one.
            cancelAuto();
            sendForge("btnQiangHua", true);
        });
    if (Widget* b = control("btn_autoUpgrade"))
        b->addClickEventListener([this](Widget*) {
            items::playClick();
            if (autoRunning()) {
                setAuto(false);  // a request already scheduled still goes
                return;
            }
            // The caption changes before the request goes, because the reply continues the loop
            // only if it finds the button running. This first request has no delay.
            setAuto(true);
            sendForge("autoQianghua", true);
        });
    if (Widget* b = control("btn_js"))
        b->addClickEventListener([this](Widget* w) {
            if (armed_) {
                sendForge("reqJinsheng", false);
                return;
            }
            items::playClick();
            MyUtil::delayEnabled(w, kTapGuard);
            sendForge("btnJinsheng", true);
        });
    if (Widget* b = control("btn_shuzi")) b->addClickEventListener([this](Widget*) { toggleTips(); });
}

// The tips and the totals share one place: showing either hides the other.
void Panel_qianghua::toggleTips() {
    Widget* all = control("box_allattr");
    Widget* tips = control("box_jstips");
    if (!all || !tips) return;
    const bool showTips = !tips->isVisible();
    tips->setVisible(showTips);
    all->setVisible(!showTips);
    if (!showTips) return;
    // Sent with the tips already visible, as the reply writes their texts only then.
    sendForge("reqCurJsAttr", false);
    // After ten seconds the totals come back by themselves; weak references let the timer outlive
    // the widgets.
    tipsTimer_ = tips->scheduleOnce([ref = NodeRef(tips), allRef = NodeRef(all)] {
        if (auto t = ref.lock()) t->setVisible(false);
        if (auto a = allRef.lock()) a->setVisible(true);
    }, kTipsTime);
}

bool Panel_qianghua::autoRunning() const {
    auto* b = items::control<Button>(*this, "btn_autoUpgrade");
    return b && b->getTitleText() == CString::str_click_to_stop;
}

void Panel_qianghua::setAuto(bool running) {
    setText(control("btn_autoUpgrade"), running ? std::string(CString::str_click_to_stop) : std::string(kAutoIdle));
}

// Called for each automatic reply. Cancelling first leaves at most one request waiting, and the
// delay spaces them half a second apart.
void Panel_qianghua::scheduleAuto() {
    Widget* b = control("btn_autoUpgrade");
    if (!b) return;
    cancelAuto();
    autoTimer_ = b->scheduleOnce([this] {
        // The timer has fired, so its handle is cleared before a later `cancelAuto` could use it.
        autoTimer_ = 0;
        sendForge("autoQianghua", true);
    }, kAutoDelay);
}

// The handle is cleared even when the button is gone, so no stale one remains.
void Panel_qianghua::cancelAuto() {
    if (!autoTimer_) return;
    if (Widget* b = control("btn_autoUpgrade")) b->unschedule(autoTimer_);
    autoTimer_ = 0;
}

CLIENT_REGISTER_PANEL(Panel_qianghua)
