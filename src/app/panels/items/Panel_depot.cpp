/*
 * Draws the bag and the warehouse side by side as paged grids of item cells and moves items out of
 * the warehouse in bulk. Opening asks the server for the page counts and draws both sides at once
 * with the counts held so far; the getDepot reply replaces them and redraws the warehouse alone.
 * Item changes do not update single cells but start a short wait, after which both sides are drawn
 * anew. Sorting and taking out go through the net's item store, and their effect comes back
 * through those same item changes.
 */
#include "app/panels/items/Panel_depot.h"

#include <string>

#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/Notify.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// A grid of 5 x 5 item cells that keeps its page on redraws.
std::shared_ptr<Com_pageView> grid(PageView* pv, Json positions, Com_pageView::Render render,
                                   Com_pageView::Finish finish) {
    if (!pv) return nullptr;
    Com_pageView::Options o;
    o.itemModel = Com_item::create();
    o.repeatX = Panel_depot::kRows;
    o.repeatY = Panel_depot::kCols;
    o.spaceX = 13;
    o.spaceY = 23;
    o.noBackToFront = true;
    return Com_pageView::create(pv, std::move(positions), o, std::move(render), std::move(finish));
}

// A cell showing the item at a position without following its changes (the side is redrawn).
Com_item* showStill(Widget* w, int pos, int tipsKind) {
    // Null when the widget is no item cell; callers must check before using the result.
    Com_item* cell = asItemCell(w);
    if (!cell) return nullptr;
    // Clears any lock from an earlier use of the cell; drawDepot sets it again where it applies.
    cell->setLocked(false);
    cell->setPos(pos, true);
    cell->setTipsType(tipsKind);
    return cell;
}

// An empty position has no net item, which also turns off an arrow left from before.
void setUpArrow(Com_item* cell) {
    const NetItem* item = cell->getNetItem();
    cell->setUpArrow(item && game::isBetterThanBody(item));
}

}  // namespace

NodePtr Panel_depot::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_depot.csb");
    if (!w) return nullptr;
    // Stays hidden until showDepotPage knows which page is in view.
    if (auto* t = kit::find(w.get(), panelName(), "txt_tipvip")) t->setVisible(false);
    return w;
}

void Panel_depot::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) { restartRedraw(); });
    items::sendScript("newgui.PanelVip.onPanelData", {{"cmd", "getDepot"}, {"src", "Panel_depot"}});
    drawBag();
    drawDepot();
    bindButtons();
}

void Panel_depot::handlePanelData(const Json& d) {
    if (!d.is_object() || d.value("cmd", std::string()) != "getDepot") return;
    // A reply without usable counts leaves pages_ and the drawn warehouse as they were.
    auto p = items::depotPagesOf(d);
    if (!p) {
        platform::log("Panel_depot: getDepot without whole-number depot and maxDepot, dropped");
        return;
    }
    pages_ = *p;
    drawDepot();
}

// Packs the bag: items at the first and fourth positions fill the first two cells. Each cell gets
// the real bag position as its data, so its tips still act on the right item.
void Panel_depot::drawBag() {
    auto net = ctx().net();
    if (!net) return;
    Json occupied = Json::array();
    // Exclusive end, which grows with the slots added to the bag.
    const int end = Const::ITEM_BAG_SIZE + net->items()->mBagSlotAdd;
    for (int pos = Const::ITEM_BAG_BEGIN; pos < end; ++pos)
        if (const NetItem* it = net->items().getNetItem(pos); it && it->mTypeID != 0) occupied.push_back(pos);
    auto g = grid(
        items::control<PageView>(*this, "page_bag"), occupied,
        [](Widget* w, const Json& pos, int, Com_pageView&) {
            if (Com_item* cell = showStill(w, pos.get<int>(), 9)) setUpArrow(cell);  // "depot_bag"
        },
        [this](Com_pageView&) { showBagPage(); });
    if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showBagPage(); });
}

void Panel_depot::drawDepot() {
    Json shown = Json::array();
    for (int pos = Const::ITEM_DEPOT_BEGIN; pos < pages_.shownEnd(); ++pos) shown.push_back(pos);
    // Copied into the render callback, so a grid keeps judging its locks by the counts it was
    // built from.
    const items::DepotPages pages = pages_;
    auto g = grid(
        items::control<PageView>(*this, "page_depot"), shown,
        [pages](Widget* w, const Json& pos, int, Com_pageView& grid) {
            const int p = pos.get<int>();
            Com_item* cell = showStill(w, p, 10);  // "depot"
            if (!cell) return;
            if (pages.locked(p)) {
                cell->setLocked(true);
                cell->setUpArrow(false);
                // Tips as for any cell, then the offer to raise the VIP level.
                std::weak_ptr<Com_pageView> weak = grid.weak_from_this();
                // The cell belongs to the grid and holds this listener, so a strong pointer to the
                // grid would keep both alive for good.
                cell->addClickEventListener([weak](Widget* c) {
                    if (auto g = weak.lock()) g->setSelected(c->getTag());
                    MyUtil::showItemCellTips(c);
                    if (PromptManager* prompts = PromptManager::current())
                        prompts->showPrompt("是否提升Vip等级？", [](double) {
                            if (LayerManager* m = LayerManager::current()) m->open("Panel_chongzhi");
                        });
                });
            } else {
                setUpArrow(cell);
            }
        },
        [this](Com_pageView&) { showDepotPage(); });
    if (g) g->addPageChangeListener([this](PageView*, Com_pageView&, auto) { showDepotPage(); });
}

void Panel_depot::showBagPage() {
    items::showPageText(items::control(*this, "txt_pagebag"), Com_pageView::getWidget(items::control(*this, "page_bag")).get());
}

void Panel_depot::showDepotPage() {
    auto g = Com_pageView::getWidget(items::control(*this, "page_depot"));
    if (!g) return;
    items::showPageText(items::control(*this, "txt_pagedepot"), g.get());
    // The hint depends on the page in view, so this runs after each draw as well as on page
    // changes.
    if (auto* hint = items::control(*this, "txt_tipvip")) hint->setVisible(pages_.hintOn(g->getCurrentPageIndex()));
}

// Sorting or taking out many items raises a burst of changes; each one restarts the wait, so the
// burst ends in one redraw.
void Panel_depot::restartRedraw() {
    items::restartWait(getWidget(), redrawTimer_, kRedrawDelay, [this] {
        drawBag();
        drawDepot();
    });
}

void Panel_depot::takeOutAll(Widget* button) {
    if (auto net = ctx().net()) {
        const int free = net->items().getLeftBagNum();
        if (free <= 0) {
            items::notice("背包已满，请先整理背包");
        } else {
            // The free bag slots bound the selection. All positions are gathered before the first
            // move, so the moves cannot disturb the search.
            const std::vector<int> positions = items::takeOutAllPositions(*net, free);
            for (int pos : positions) net->items().UndressItem(pos);
            if (positions.empty()) {
                items::notice("暂无装备可提取");
            } else {
                items::notice("共提取" + std::to_string(positions.size()) + "件物品");
                // Flag 1 sorts the warehouse, as btn_sortdepot does, and closes the gaps left
                // behind.
                net->items().SortItem(1);
            }
        }
    }
    items::playClick();
    MyUtil::delayEnabled(button, 0.3);
}

void Panel_depot::bindButtons() {
    const std::pair<const char*, int> sorts[] = {{"btn_sortbag", 0}, {"btn_sortdepot", 1}};
    for (const auto& [name, flag] : sorts)
        if (auto* b = items::control(*this, name))
            b->addClickEventListener([flag = flag](Widget* w) {
                // The net is looked up at the tap, so the listener holds neither the panel nor an
                // old net.
                if (auto net = screen::ctx().net()) net->items().SortItem(flag);
                items::playClick();
                MyUtil::delayEnabled(w, 0.3);
            });
    if (auto* b = items::control(*this, "btn_tiqu")) b->addClickEventListener([this](Widget* w) { takeOutAll(w); });
}

CLIENT_REGISTER_PANEL(Panel_depot)
