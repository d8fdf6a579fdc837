/*
 * Runs a trade between the own player and one partner, from the bag grid to the confirmed offer.
 * An item goes from addItems through EVENT_SET_TARGET to the listener set in onOpen, which sends
 * it to the trade service; the slots are drawn from the trade data when an item change is
 * announced. The typed yuanbao is sent only on confirm, which then locks the own side. A finished,
 * missing or cancelled trade leads to closeSelf, and onClose ends on the server what is still open
 * there.
 */
#include "app/panels/social/Panel_trade.h"

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/SocialKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/CheckedText.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Used both to find the live window and to name it in the close event, so the two have to stay the
// same panel.
constexpr const char* kPanel = "Panel_trade";

using socialkit::inBox;

// A null widget or one that is not a Text fails the cast and is skipped, so callers pass lookup
// results on unchecked.
void setLabel(Widget* w, const std::string& s) {
    if (auto* t = dynamic_cast<Text*>(w)) t->setString(s);
}

// A balance not yet known counts as 0, which also makes 0 the keypad's upper limit.
int ownVcoin(const screen::NetViews& n) { return n.character()->mCharacter.mVCoin.value_or(0); }

}  // namespace

Panel_trade* Panel_trade::live() { return maintop::livePanel<Panel_trade>(kPanel); }

std::vector<int> Panel_trade::tradablePositions(const screen::NetViews& net) {
    std::vector<int> out;
    const int slots = Const::ITEM_BAG_SIZE + net.items()->mBagSlotAdd;
    // The range is half open and grows with the added slots. Bit 0x1 of the flags marks a bound
    // item: flags 0x2 are listed, 0x3 are not.
    for (int p = Const::ITEM_BAG_BEGIN; p < Const::ITEM_BAG_BEGIN + slots; ++p)
        if (const NetItem* it = net.items().getNetItem(p); it && (it->mItemFlags & 0x1) == 0) out.push_back(p);
    return out;
}

NodePtr Panel_trade::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_trade.csb");
    if (!root) return root;
    // Both masks mean "confirmed" and start hidden: confirm shows the own one, onMoneyChange the
    // partner's.
    for (auto [box, mask] : {std::pair{"box_me", "img_mymask"}, {"box_he", "img_hismask"}})
        if (Widget* m = inBox(root.get(), box, mask)) m->setVisible(false);
    return root;
}

void Panel_trade::onOpen(const PanelEvent&) {
    game::vars().panelTradeOpen = true;
    Node* root = getWidget();
    auto n = ctx().net();
    listeners().addEventListener(Notify::EVENT_TRADE_MONEYCHANGE, [this](Event&) { onMoneyChange(); });
    listeners().addEventListener(Notify::EVENT_TRADE_ITEMCHANGE, [this](Event&) { onItemChange(); });
    // Second half of addItems, which has already checked the lock, the slot count and repeats.
    // Data without a position gives -1, and a position that holds no item sends nothing.
    listeners().addEventListener(Notify::EVENT_SET_TARGET, [](Event& e) {
        auto net = screen::ctx().net();
        const int pos = e.data.is_object() ? e.data.value("pos", -1) : -1;
        const NetItem* it = net ? net->items().getNetItem(pos) : nullptr;
        if (it) net->trade().TradeAddItem(pos, it->mTypeID, 0, 0);
    });
    if (auto* list = maintop::childAs<ListView>(root, "list_bag"); list && n) {
        // The grid holds bag positions, not items, and the list is taken once, at opening.
        Json positions = Json::array();
        for (int p : tradablePositions(*n)) positions.push_back(p);
        Com_listView::Options o;
        // The options keep just a raw pointer, so this owner has to stay in scope across the
        // create call.
        const Com_item::Ptr model = Com_item::create();  // cloned by the grid
        o.itemModel = model.get();
        o.repeatX = 6;
        o.repeatY = 5;
        o.spaceX = 10;
        o.spaceY = 2;
        const int tips = Const::tipsType("trade").value_or(11);
        Com_listView::create(list, positions, o, [tips](Widget* cell, const Json& pos, int, Com_listView&) {
            Com_item* item = asItemCell(cell);
            if (!item || !pos.is_number_integer()) return;
            item->setPos(pos.get<int>());
            item->setTipsType(tips);
        });
    }
    if (n) setLabel(inBox(root, "box_bagmoney", "txt_vcoin"), std::to_string(ownVcoin(*n)));
    if (Widget* field = inBox(root, "box_me", "input_vcoin")) {
        // The field starts at "0" and is the same widget typedVcoin reads on confirm.
        setLabel(field, "0");
        field->setTouchEnabled(true);
        field->addClickEventListener([this](Widget*) { openKeypad(); });
    }
    if (Widget* ok = maintop::child(root, "btn_ok"))
        ok->addClickEventListener([this](Widget*) {
            maintop::clickSound();
            confirm();
        });
    if (Widget* c = maintop::child(root, "btn_cancel"))
        c->addClickEventListener([this](Widget*) {
            maintop::clickSound();
            cancel();
        });
    // Draws what the trade data already holds, since changes before the listeners were set went
    // unheard. With no trade partner this first call closes the window again.
    onMoneyChange();
    onItemChange();
}

void Panel_trade::onClose() {
    game::vars().panelTradeOpen = false;
    auto n = ctx().net();
    // The open flag is cleared before this check, so it is right even without a session.
    if (!n) return;
    n->trade().storeTradeRecord();
    // A trade left open on the server would block the next one: every close ends it.
    if (!n->trade()->mTradeInfo.mTradeTarget.empty() && n->trade()->mTradeInfo.mTradeResult != 1) n->trade().CloseTrade();
}

void Panel_trade::closeSelf() {
    // Several paths can ask for closing, such as cancel and a following money change; the close
    // event goes out once.
    if (closing_) return;
    closing_ = true;
    if (auto n = ctx().net()) n->DispatchEvent(Notify::EVENT_CLOSE_PANEL, {{"str", kPanel}});
}

int Panel_trade::typedVcoin() const {
    auto* t = inBox<Text>(getWidget(), "box_me", "input_vcoin");
    if (!t) return 0;
    const std::string typed = t->getString();
    // Negative input is raised to 0: "250" gives 250, "-5" gives 0.
    return typed.empty() ? 0 : std::max(0, platform::textIntOr<int>(typed, 0, "trade gold"));
}

void Panel_trade::openKeypad() {
    auto n = ctx().net();
    LayerManager* layers = maintop::layers();
    Widget* field = inBox(getWidget(), "box_me", "input_vcoin");
    // The amount is fixed once the own side is confirmed, whether known from the local lock or
    // from the trade data.
    if (!n || !layers || !field || locked_ || n->trade()->mTradeInfo.mTradeSubmit > 0) return;
    PanelEvent e(Json{{"min", 0}, {"max", ownVcoin(*n)}, {"init", 0}});
    e.target = field->self();
    layers->open("Panel_mini_computer", e);
}

void Panel_trade::confirm() {
    auto n = ctx().net();
    if (!n || locked_) return;
    // The yuanbao has to be offered before the submit, which confirms the side as it stands. An
    // amount of 0 is not sent.
    if (const int v = typedVcoin(); v > 0) n->trade().TradeAddVcoin(v);
    n->trade().TradeSubmit();
    // Nothing here unlocks again: from now on addItems, openKeypad and a second confirm return
    // early, and cancel remains.
    locked_ = true;
    if (auto* ok = maintop::childAs<Button>(getWidget(), "btn_ok")) {
        ok->setBright(false);
        ok->setTouchEnabled(false);
    }
    if (Widget* m = inBox(getWidget(), "box_me", "img_mymask")) m->setVisible(true);
}

void Panel_trade::cancel() {
    if (auto n = ctx().net()) n->trade().CloseTrade();
    closeSelf();
}

void Panel_trade::addItems(int pos) {
    auto n = ctx().net();
    const NetItem* it = n ? n->items().getNetItem(pos) : nullptr;
    if (!it || locked_) return;  // the own side is confirmed: nothing more goes in
    n->items().getItemDefByID(it->mTypeID);
    // The same bag item offered again would take a second slot for nothing.
    if (mEquipNum >= kSlots || offered_.count(pos)) return;
    // The count and the set grow together and do not shrink while the window lives. Offering
    // positions 3, 3 and 7 leaves a count of 2; after four different positions a fifth is refused.
    ++mEquipNum;
    offered_.insert(pos);
    n->DispatchEvent(Notify::EVENT_SET_TARGET, {{"pos", pos}});
}

void Panel_trade::onMoneyChange() {
    auto n = ctx().net();
    if (!n) return;
    const TradeInfo& t = n->trade()->mTradeInfo;
    // An empty partner name means there is no trade, so the window closes before drawing anything.
    if (t.mTradeTarget.empty()) return closeSelf();
    Node* root = getWidget();
    setLabel(inBox(root, "box_me", "txt_myname"), game::vars().chrName);
    setLabel(inBox(root, "box_he", "txt_hisname"), t.mTradeTarget);
    if (t.mTradeDesSubmit == 1)
        if (Widget* m = inBox(root, "box_he", "img_hismask")) m->setVisible(true);
    setLabel(inBox(root, "box_he", "input_vcoin"), std::to_string(t.mTradeDesVcoin));
    if (t.mTradeResult == 1) closeSelf();
}

void Panel_trade::onItemChange() {
    auto n = ctx().net();
    if (!n) return;
    Node* root = getWidget();
    auto fill = [n, root](const char* side, const std::map<int, NetItem>& items) {
        int slot = 0;
        Widget* box = maintop::child(root, side);
        for (const auto& [pos, it] : items) {
            if (slot >= kSlots) break;
            const ItemDef* def = n->items().getItemDefByID(it.mTypeID);
            if (!def) continue;  // shown at the next change, once the definition is in
            // The slot number advances only for an item whose definition is known, so the boxes
            // fill without gaps: if the first of three items has none, the other two go to
            // box_item1 and box_item2.
            Widget* b = box ? kit::find(box, "box_item" + std::to_string(++slot)) : nullptr;
            if (!b) continue;
            socialkit::putItemCell(kit::find(b, "item"), it.mTypeID, it.mNumber);
            setLabel(kit::find(b, "itemname"), def->mName + "*" + std::to_string(it.mNumber));
        }
    };
    fill("box_hisequip", n->trade()->mDesTradeItems);
    fill("box_myequip", n->trade()->mThisTradeItems);
}

CLIENT_REGISTER_PANEL(Panel_trade)
