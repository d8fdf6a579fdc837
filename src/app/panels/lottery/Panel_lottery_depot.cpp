// The treasure hunt's depot: the 300 positions where drawn items land, 40 cells a page on the
// large page view, with take-all within the free bag cells, sort and use-all.
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/panels/lottery/Panel_lottery_depot.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageViewLarge.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/PageView.h"

using namespace engine::ui;
using platform::Json;

engine::NodePtr Panel_lottery_depot::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_lottery_depot.csb"); }

void Panel_lottery_depot::onOpen(const PanelEvent&) {
    // Changes arrive one by one, for instance when takeAll moves many items. Each restarts the
    // same wait, so a burst ends in one rebuild instead of one per item.
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) {
        items::restartWait(ctl("txt_page"), rebuildTimer_, kRebuildDelay, [this] { rebuild(); });
    });
    rebuild();
    if (Widget* b = ctl("btn_sort"))
        b->addClickEventListener([](Widget* w) {
            if (auto n = screen::ctx().net()) n->items().SortItem(kSortFlag);
            kit::playClickSound();
            MyUtil::delayEnabled(w, 0.3, true);
        });
    if (Widget* b = ctl("btn_tiqu")) b->addClickEventListener([this](Widget* w) { takeAll(w); });
    if (Widget* b = ctl("btn_use"))
        b->addClickEventListener([](Widget*) {
            lottery::send("Panel_lottery_depot", "useAllExpItem", {{"bag", 2}});
            lottery::checkRedLater(3);
        });
}

// Static and given its root, so the pages can be drawn without a panel instance. Returns null when
// root has no page_item.
std::shared_ptr<Com_pageViewLarge> Panel_lottery_depot::drawPages(Widget* root) {
    auto* pv = kit::find<PageView>(root, "page_item");
    if (!pv) return nullptr;
    Json positions = Json::array();
    // The data is positions, not items, so an empty position has its cell too. At 4 by 10 a page,
    // 300 positions make 8 pages, the last with 20.
    for (int p = 0; p < Const::ITEM_LOTTERYDEPOT_SIZE; ++p) positions.push_back(Const::ITEM_LOTTERYDEPOT_BEGIN + p);
    Com_pageViewLarge::Options o;
    // A cell model is created only for a page view that has no Com_pageViewLarge yet; later
    // rebuilds pass none.
    if (!Com_pageViewLarge::getWidget(pv)) o.itemModel = Com_item::create();
    o.repeatX = kRows;
    o.repeatY = kCols;
    o.spaceX = 6;
    o.spaceY = 6;
    o.hideTailItem = true;
    o.noBackToFront = true;
    return Com_pageViewLarge::create(pv, std::move(positions), o, [](Widget* w, const Json& pos, int, Com_pageViewLarge&) {
        Com_item* cell = asItemCell(w);
        if (!cell) return;
        cell->setPos(pos, true);
        cell->setTipsType(kTipsKind);
        // Read after setPos, since the item belongs to the position just set. An empty position
        // gives null, and the test then clears the arrow.
        const NetItem* it = cell->getNetItem();
        cell->setUpArrow(it && game::isBetterThanBody(it, true));
    });
}

void Panel_lottery_depot::rebuild() {
    // Counts each call, even one that finds no page view to draw on.
    ++rebuilds_;
    auto g = drawPages(dynamic_cast<Widget*>(getWidget()));
    if (!g) return;
    showPage();
    // Rebuilding reuses the page view, so without this flag each rebuild would add one more page
    // listener.
    if (!pageListener_) {
        pageListener_ = true;
        g->addPageChangeListener([this](PageView*, Com_pageViewLarge&, auto) { showPage(); });
    }
}

void Panel_lottery_depot::showPage() {
    auto g = Com_pageViewLarge::getWidget(ctl("page_item"));
    if (!g) return;
    lottery::setText(ctl("txt_page"), items::pageText(g->getCurrentPageIndex(), g->getTotalPage().value_or(1)));
}

// Asks for as many items as the bag has room for. The positions are all worked out before the
// first request goes out, and the number in the notice is that of the requests. The sort follows
// them, and is skipped when there was nothing to take.
void Panel_lottery_depot::takeAll(Widget* button) {
    if (auto n = ctx().net()) {
        const int free = n->items().getLeftBagNum();
        if (free <= 0) {
            items::notice("背包已满，请先整理背包");
        } else {
            // The range ends at BEGIN + SIZE, one past the last position that drawPages lists.
            const std::vector<int> positions = items::takeOutAllPositions(
                *n, free, Const::ITEM_LOTTERYDEPOT_BEGIN, Const::ITEM_LOTTERYDEPOT_BEGIN + Const::ITEM_LOTTERYDEPOT_SIZE);
            for (int pos : positions) n->items().UndressItem(pos);
            if (positions.empty()) {
                items::notice("暂无物品可提取");
            } else {
                items::notice("共提取" + std::to_string(positions.size()) + "件物品");
                n->items().SortItem(kSortFlag);
                lottery::checkRedLater(3);
            }
        }
    }
    // Sound and pause apply to refusals as well, so a full bag cannot be tapped into a stream of
    // notices.
    kit::playClickSound();
    MyUtil::delayEnabled(button, 0.3, true);
}

CLIENT_REGISTER_PANEL(Panel_lottery_depot)
