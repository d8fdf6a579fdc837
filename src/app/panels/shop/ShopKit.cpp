/*
 * Holds what the shop screens share: the own balances, the purchase flow, the drawing of goods and
 * labels, and a paged grid. A screen fills a Purchase and hands it to buy(), which refuses it,
 * sends it at once or opens a count dialog whose answer sends it. Both item definitions and dialog
 * answers can arrive late, so widgets are held weakly and checked again before use. GoodsGrid
 * needs build() before show(), and it keeps the goods itself while the page view gets only their
 * indices.
 */
#include "app/panels/shop/ShopKit.h"

#include <algorithm>

#include "app/game/game.h"
#include "app/manager/PromptManager.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using engine::ui::Widget;
using platform::Json;

namespace shop {

// Gives 0 without a connection and also while the amount is not known yet, so callers cannot tell
// either case from an empty purse.
long long ownVcoin() {
    auto net = screen::ctx().net();
    return net ? net->character()->mCharacter.mVCoin.value_or(0) : 0;
}

long long ownVcoinBind() {
    auto net = screen::ctx().net();
    return net ? net->character()->mCharacter.mVCoinBind.value_or(0) : 0;
}

long long ownGold() {
    auto net = screen::ctx().net();
    // This amount passes through a checked conversion to reach the common integer type.
    return net ? platform::checkedInt<long long>(net->character()->mCharacter.mGameMoney.value_or(0)) : 0;
}

// Without a connection this is 0, which also keeps flyWithRoom from starting a flight.
int freeBagCells() {
    auto net = screen::ctx().net();
    return net ? net->items().getLeftBagNum() : 0;
}

void flyWithRoom(engine::NodeRef icon) {
    // A lost icon and one that is not a Com_item both give null here, and the flight is left out.
    auto* cell = dynamic_cast<Com_item*>(icon.lock().get());
    if (cell && freeBagCells() >= 1) MyUtil::flyItemsToBag({cell});
}

// True means that the purchase was passed to `send` or the dialog was opened, not that anything
// has been bought. Every refusal gives false.
bool buy(const Purchase& p) {
    if (!p.rule) return false;
    // Played before the checks, so a refused tap clicks too.
    if (p.click) items::playClick();
    const Refusal r = refusal(*p.rule, p.offer);
    // Under a rule with `recharge`, a lack of money brings up the recharge prompt in place of the
    // plain notice.
    if (r == Refusal::Money && p.rule->recharge) {
        if (PromptManager* prompts = PromptManager::current()) prompts->alertChongZhi(priceText(p.offer.price));
        return false;
    }
    if (r != Refusal::None) {
        items::notice(refusalText(*p.rule, r, p.offer));
        return false;
    }
    // Comes after the refusal checks, so one-tap purchases obey the same rule, but before the
    // dialog and the flight, which they skip.
    if (p.oneTap) {
        if (p.send) p.send(1);
        return true;
    }
    PromptManager* prompts = PromptManager::current();
    if (!prompts) return false;
    const int max = dialogMax(*p.rule, p.offer);
    Json params{{"mType", "input"}, {"init", 1}, {"minInput", 1}, {"maxInput", max}, {"stepAdd", 1}};
    // The dialog outlives this call, and `p` is the caller's object, so the parts needed later are
    // copied.
    auto send = p.send;
    auto flies = p.flies;
    auto icon = p.icon;
    // A watch that was never set looks expired as well. Noting now whether it was alive tells "no
    // owner given" from "owner gone since".
    const bool owned = !p.owner.expired();
    auto owner = p.owner;
    prompts->showPrompt(
        p.message,
        [send, flies, icon, owned, owner](double n) {
            // A count below 1 or a vanished owner ends it here, before `send` can touch the screen
            // it captured.
            if (n < 1 || (owned && owner.expired())) return;
            // The dialog gives a double; the cast cuts off any fraction, so 2.9 would be sent as
            // 2.
            if (send) send(int(n));
            if (flies && flies()) flyWithRoom(icon);
        },
        {}, params);
    return true;
}

void showLimit(Widget* cell, int used, int limit, bool colour) {
    const LimitLabel l = limitLabel(used, limit);
    // Both marks are set either way, because a reused cell may still show those of its previous
    // good.
    for (const char* name : {"img_xiangou", "txt_xiangou"})
        if (Widget* w = child(cell, name)) w->setVisible(l.shown);
    auto* t = kit::find<engine::ui::Text>(cell, "txt_xiangou");
    if (!t || !l.shown) return;
    t->setString(l.text);
    if (colour) t->setTextColor(l.colour);
}

namespace {
// A line 1.5 thick across the label's text at height y (0 the bottom, 0.5 the middle).
void lineOver(engine::ui::Text* label, const char* name, engine::Color3B colour, float y) {
    if (!label) return;
    // Looked up by name first, so drawing a label again moves its one line instead of adding
    // another.
    auto* line = kit::child<engine::ui::Layout>(label, name, kit::Need::Optional);
    if (!line) {
        auto made = engine::ui::Layout::create();
        made->setName(name);
        label->addChild(made);
        line = made.get();
    }
    line->setBackgroundColor(colour);
    // Measured from the present text; call this again after the text changes, or the line keeps
    // the old width.
    const engine::Size size = label->getAutoRenderSize();
    line->setAnchorPoint({0, 0.5f});
    line->setContentSize({size.width, 1.5f});
    // The anchor is the line's left end at half its thickness, so on a label 20 high a `y` of 0.5
    // centres it at 10.
    line->setPosition({0, size.height * y});
}
}  // namespace

void strike(engine::ui::Text* label) { lineOver(label, "strike_line", engine::Color3B(0xC8, 0x00, 0x00), 0.5f); }

void underline(engine::ui::Text* label) {
    // Checked here as well as in lineOver, because the label's colour is read before that call.
    if (label) lineOver(label, "underline", label->getTextColor(), 0.0f);
}

Com_item* showGood(Widget* anchor, const Json& good, const Json& count,
                   std::function<void(Com_item&, const ItemDef&)> onDefinition) {
    if (!anchor || (!good.is_string() && !good.is_number())) return nullptr;
    // A definition that arrives after the anchor was given another good belongs to that drawing.
    static int drawings = 0;
    const int drawing = ++drawings;
    // Set before showItem, so the callback finds the right tag even if it runs during that call.
    // An anchor tagged 7 and reused as 8 ignores the late definition of 7. Nothing else may use
    // the tag of such an anchor.
    anchor->setTag(drawing);
    engine::NodeRef ref(anchor);
    Com_item* cell = MyUtil::showItem(anchor, good, [ref, drawing, onDefinition](Com_item& c, const ItemDef& def) {
        auto live = ref.lock();
        if (!live || live->getTag() != drawing) return;
        // Cleared again here, besides the call below, once the definition is in.
        c.clearBg(true);
        if (onDefinition) onDefinition(c, def);
    });
    if (!cell) return nullptr;
    cell->clearBg(true);
    // A null count leaves the cell's number alone, which is how callers ask for an icon without
    // one.
    if (!count.is_null()) cell->setNum(count);
    return cell;
}

void showName(Widget* label, const ItemDef& def) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(label)) {
        t->setString(def.mName);
        t->setTextColor(game::getColor(uint32_t(def.mColor)));
    }
}

void setText(Widget* label, const std::string& text) { kit::setText(label, text); }

Widget* child(Widget* root, const std::string& name) { return kit::find(root, name); }

void onTap(Widget* button, std::function<void()> action) {
    auto* b = dynamic_cast<engine::ui::Button*>(button);
    if (!b) return;
    if (!action) {
        // An empty function must not be wrapped in the handler below, since calling it would throw
        // std::bad_function_call.
        b->addClickEventListener(nullptr);
        return;
    }
    b->addClickEventListener([action = std::move(action)](Widget*) { action(); });
}

bool GoodsGrid::build(Widget* pageView, Widget* model, Widget* pageLabel, int rows, int cols) {
    auto* pv = dynamic_cast<engine::ui::PageView*>(pageView);
    if (!pv || !model) return false;
    // The model serves as the pattern for the cells and is not shown itself.
    model->setVisible(false);
    Com_pageView::Options o;
    o.itemModel = std::static_pointer_cast<Widget>(model->self());
    o.repeatX = rows;
    o.repeatY = cols;
    o.noBackToFront = true;
    o.delayRender = false;
    o.hideTailItem = true;
    auto g = Com_pageView::create(pv, Json::array(), o);
    if (!g) return false;
    // Held weakly, so the grid does not keep the page view alive after its screen.
    pageView_ = engine::WeakRef<Widget>(std::static_pointer_cast<Widget>(pv->self()));
    if (pageLabel) label_ = engine::WeakRef<Widget>(std::static_pointer_cast<Widget>(pageLabel->self()));
    // The listener holds `this`, so the grid object must stay in place for as long as the page
    // view can change pages.
    g->addPageChangeListener([this](engine::ui::PageView*, Com_pageView&, auto) { showPage(); });
    return true;
}

std::shared_ptr<Com_pageView> GoodsGrid::view() const {
    auto pv = pageView_.lock();
    // Null before build() and after the page view is gone; the other methods rely on that check.
    return pv ? Com_pageView::getWidget(pv.get()) : nullptr;
}

void GoodsGrid::showPage() const {
    auto g = view();
    auto label = label_.lock();
    if (g && label) items::showPageText(label.get(), g.get());
}

void GoodsGrid::show(const Json& goods, Draw draw, bool toFirst) {
    auto g = view();
    if (!g) return;
    // Stored before the data is set, because the renderer reads the goods from this member when it
    // draws a cell.
    goods_ = goods.is_array() ? goods : Json::array();
    draw_ = std::move(draw);
    Json entries = Json::array();
    for (size_t i = 0; i < goods_.size(); ++i) entries.push_back(int(i));
    // Read before the new data goes in, to return to the same page after a refresh.
    const int before = g->getCurrentPageIndex();
    g->setRenderer(
        [this](Widget* cell, const Json& e, int, Com_pageView&) {
            if (!cell || !e.is_number_integer()) return;
            // An entry is an index into `goods_`. The bounds check covers a cell drawn from an
            // older, longer list.
            const size_t k = e.get<size_t>();
            // Positions passed to the drawing function count from 1: the third good has index 2
            // and position 3.
            if (k < goods_.size() && draw_) draw_(cell, goods_[k], int(k) + 1);
        },
        [this, toFirst, before](Com_pageView& grid) {
            // An unknown or zero page total counts as one page, so the target below is never less
            // than a real first page.
            const int pages = std::max(1, grid.getTotalPage().value_or(1));
            if (toFirst)
                grid.jumpToPage(1);
            else if (grid.getCurrentPageIndex() != std::min(before, pages))
                grid.jumpToPage(std::min(before, pages));
            showPage();
        },
        {});
    // Last, after the renderer and the page step are in place to handle these entries.
    g->setData(entries);
}

}  // namespace shop
