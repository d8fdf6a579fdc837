/*
 * Offers one better piece of equipment, lists its attributes and reports back when it is to be
 * worn. onOpen keeps the callback, the item and the bag slot from the event, and setup runs after
 * a short delay to wire the buttons and, for lower levels, start the countdown. buildList runs
 * from the callback of the item icon and also starts the check that the offer still holds. The
 * button and the countdown both end in wear, which done_ limits to one run. onClose then uses
 * dismissed_ to decide whether to look for another piece.
 */
#include "app/panels/offer/Panel_better_equip.h"

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// One attribute row: two names for looking up the label, and member pointers that let a single
// loop read every low and high value from an ItemDef. A null lowField means a low value of 0.
struct AttrPair {
    const char* low;
    const char* high;
    int32_t ItemDef::*lowField;
    int32_t ItemDef::*highField;
};
// The rows of the list, in order; the hit points have no lower value.
const AttrPair kPairs[] = {
    {"mHp", "mHpMax", nullptr, &ItemDef::mHpMax},  {"mAC", "mACMax", &ItemDef::mAC, &ItemDef::mACMax},
    {"mMAC", "mMACMax", &ItemDef::mMAC, &ItemDef::mMACMax}, {"mDC", "mDCMax", &ItemDef::mDC, &ItemDef::mDCMax},
    {"mMC", "mMCMax", &ItemDef::mMC, &ItemDef::mMCMax},  {"mSC", "mSCMax", &ItemDef::mSC, &ItemDef::mSCMax},
};

}  // namespace

engine::NodePtr Panel_better_equip::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_better_equip.csb");
    // Clears the layout's text; only showCountdown fills it, so it stays empty for roles above
    // kAutoWearLevel.
    if (auto* tips = kit::find<engine::ui::Text>(w.get(), panelName(), "txt_tips")) tips->setString("");
    return w;
}

void Panel_better_equip::onOpen(const PanelEvent& event) {
    okFun_ = event.okFun;
    const Json params = event.data.is_object() && event.data.contains("params") ? event.data["params"] : Json();
    if (params.is_object()) {
        if (params.contains("item")) item_ = params["item"];
        // Without a whole-number mPos the slot stays unset, and definition() and stillOffered()
        // then find no piece.
        if (params.contains("mPos") && params["mPos"].is_number_integer()) pos_ = params["mPos"].get<int>();
    }
    if (engine::Node* root = getWidget()) root->scheduleOnce([this] { setup(); }, kStartDelay);
}

void Panel_better_equip::setup() {
    auto* root = dynamic_cast<Widget*>(getWidget());
    if (!root) return;
    if (auto* ok = kit::find(root, "btn_ok")) ok->addClickEventListener([this](Widget*) { wear(); });
    // The list is built from the icon's callback and not straight after this call; buildList
    // fetches the definition itself and ignores the callback's arguments.
    if (!item_.is_null())
        MyUtil::showItem(kit::find(root, "img_icon"), item_, [this](Com_item&, const ItemDef&) { buildList(); });
    auto* closeBtn = kit::find(root, "btn_close");
    const int64_t level = kit::ownAttr(Const::net_level);
    if (level <= kAutoWearLevel) {
        if (closeBtn) closeBtn->setVisible(false);
        countdown_ = kCountdown;
        showCountdown();
        // The text starts at 5 and drops by one each second. The fifth tick brings it to 0 and
        // calls wear, so the wait is kCountdown seconds from setup, not from onOpen.
        root->schedule([this](double) {
            // Once the piece has been worn by the button, remaining ticks must not change the text
            // any further.
            if (done_) return;
            --countdown_;
            showCountdown();
            if (countdown_ <= 0) wear();
        }, 1.0);
    } else if (closeBtn) {
        closeBtn->setVisible(true);
        closeBtn->addClickEventListener([this](Widget*) {
            // Set before the close, because onClose reads it to decide whether the next offer is
            // scheduled.
            dismissed_ = true;
            if (manager()) manager()->close(panelName());
        });
    }
}

void Panel_better_equip::showCountdown() {
    auto* tips = kit::find<engine::ui::Text>(getWidget(), "txt_tips");
    if (tips) tips->setString("(" + std::to_string(std::max(countdown_, 0)) + "秒自动穿戴)");
}

// The slot must hold an item in either case. A text in item_ is then looked up as a name; anything
// else falls back to the type of the piece now in the slot, not to the value sent.
const ItemDef* Panel_better_equip::definition() const {
    auto n = ctx().net();
    if (!n || !pos_) return nullptr;
    const NetItem* item = n->items().getNetItem(*pos_);
    if (!item) return nullptr;
    if (item_.is_string()) return n->items().getItemDefByName(item_.get<std::string>());
    return n->items().getItemDefByID(Json(item->mTypeID));
}

// Looks at the slot afresh on each call, so a piece that was moved, used or replaced by one no
// better than the worn piece ends the offer.
bool Panel_better_equip::stillOffered() const {
    auto n = ctx().net();
    const NetItem* item = n && pos_ ? n->items().getNetItem(*pos_) : nullptr;
    if (!item || !definition()) return false;
    return game::IsEquipment(item->mTypeID) && game::isBetterThanBody(item);
}

void Panel_better_equip::buildList() {
    // A repeated icon callback would fill the list twice and start a second watch. The flag is set
    // only after the definition was found, so a call that came too early can be followed by a
    // successful one.
    if (listBuilt_) return;
    auto* root = dynamic_cast<Widget*>(getWidget());
    const ItemDef* def = definition();
    if (!root || !def) return;
    listBuilt_ = true;
    if (auto* name = kit::find<engine::ui::Text>(root, "txt_name")) {
        name->setString(def->mName);
        name->setTextColor(game::getColor(uint32_t(def->mColor)));
    }
    Json rows = Json::array();
    if (game::IsEquipment(def->mTypeID)) {
        for (const AttrPair& p : kPairs) {
            const int high = def->*p.highField;
            // An attribute whose upper value is zero or less gets no row.
            if (high <= 0) continue;
            // With mAC of 2 and mACMax of 5 the row reads "2-5"; hit points of 50 read "0-50", as
            // they have no lower field.
            const int low = p.lowField ? def->*p.lowField : 0;
            std::string label(CString::BaseAttrs2(p.low));
            if (label.empty()) label = std::string(CString::BaseAttrs2(p.high));
            rows.push_back({{"name", label + ":"}, {"value", std::to_string(low) + "-" + std::to_string(high)}, {"up", true}});
        }
    }
    // Pieces accepted by isTeJie get their description as an extra green row, without a value or
    // an arrow.
    if (game::isTeJie(def->mTypeID)) rows.push_back({{"name", def->mDesp}, {"value", ""}, {"up", false}, {"green", true}});
    if (rows.empty()) {
        // Nothing to show: closed as if dismissed, so the same piece is not offered again at once
        // (a re-check would find it and close again, every 0.3 s).
        dismissed_ = true;
        if (manager()) manager()->close(panelName());
        return;
    }
    if (auto* list = kit::find<engine::ui::ListView>(root, "list_attr")) {
        Com_listView::create(list, rows, {}, [](Widget* cell, const Json& row, int, Com_listView&) {
            auto* n = kit::find<engine::ui::Text>(cell, "txt_name");
            auto* v = kit::find<engine::ui::Text>(cell, "txt_value");
            auto* up = kit::find(cell, "img_up");
            if (n) {
                n->setString(row.value("name", std::string()));
                if (row.value("green", false)) n->setTextColor({0, 255, 0});
            }
            if (v) v->setString(row.value("value", std::string()));
            if (up) {
                up->setVisible(row.value("up", false));
                // Puts the arrow 5 units right of the value's right edge, whatever the anchors. A
                // value at x 100 with width 40 and anchor 0 ends at 140; an arrow of width 20 and
                // anchor 0.5 then goes to 155, so its left edge is at 145. The text must be set
                // first, as it decides the width.
                if (v) up->setPositionX(v->getPositionX() + v->getContentSize().width * (1 - v->getAnchorPoint().x) + 5 +
                                        up->getContentSize().width * up->getAnchorPoint().x);
            }
        });
    }
    // The piece must stay in its slot and better than what is worn.
    root->schedule([this](double) {
        // dismissed_ stays false on this path, so onClose still looks for another piece. After
        // wear there is nothing to do, since it has asked for the close itself.
        if (!done_ && !stillOffered() && manager()) manager()->close(panelName());
    }, kWatchGap);
}

void Panel_better_equip::wear() {
    if (done_) return;
    // Set before anything else, so that the button and the countdown can't both run the callback.
    done_ = true;
    // Copied to a local first, because the panel and its members may be gone once the close has
    // run.
    auto ok = okFun_;
    if (manager()) manager()->close(panelName());
    if (ok) ok(0);
}

void Panel_better_equip::onClose() {
    game::Vars* vars = ctx().vars();
    auto& sched = engine::director().scheduler();
    if (!vars) return;
    // The timer id lives in the shared game variables and not in the panel, so it outlasts this
    // panel and the next one to close can cancel it.
    uint64_t& timer = vars->scheduler_check_better_equip;
    // A check still pending from an earlier close is dropped even after a dismissal, so at most
    // one is waiting.
    if (timer) sched.cancel(timer);
    timer = 0;
    if (dismissed_) return;
    // The next better piece, if any, is offered shortly after.
    timer = sched.scheduleOnce([] {
        // The panel may be gone by now, so nothing is captured and the live objects are looked up.
        // The id is cleared before the check, as this timer has already fired.
        if (game::Vars* live = screen::ctx().vars()) live->scheduler_check_better_equip = 0;
        if (PromptManager* p = PromptManager::current()) p->checkBetterEquip();
    }, kRecheckDelay);
}

CLIENT_REGISTER_PANEL(Panel_better_equip)
