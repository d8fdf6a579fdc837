/*
 * Fills one grid with the recyclable bag positions and another with the positions chosen for
 * recycling, and asks the server to recycle the second set. Opening the panel scans the bag into
 * bagItems_ and loads the default filters; putIn then moves ticked positions from bagItems_ to
 * list_, and takeOut moves them back. Each bag redraw works out the preselection again from
 * filters_, so a filter change only has to redraw. doRecycle sends positions and leaves list_ as
 * it is; item-change events shorten the list later. Where both grids are redrawn, the bag comes
 * first.
 */
#include "app/panels/items/Panel_recycle.h"

#include <algorithm>
#include <string>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/extends/cca.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Must stay negative: showBagItems keeps a slot only when its value is 0 or more.
constexpr int kNoSlot = -999;
constexpr int kBagPosEnd = 120;  // bag positions 0 to 119

Com_pageView::Options gridOptions(int rows) {
    Com_pageView::Options o;
    o.itemModel = Com_item::create();
    o.repeatX = rows;
    o.repeatY = Panel_recycle::kCols;
    o.spaceX = 12;
    o.spaceY = 22;
    o.offset = {1, 0};
    o.noBackToFront = true;
    return o;
}

// The type of the item at a position, 0 for none.
int typeAt(int pos) {
    // Reads the live item on each call, so keepUnchanged can compare it with the type noted when
    // the position was listed. Without a connection each position reads as 0.
    auto net = screen::ctx().net();
    const NetItem* it = net ? net->items().getNetItem(pos) : nullptr;
    return it ? it->mTypeID : 0;
}

}  // namespace

NodePtr Panel_recycle::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_recycle.csb");
    if (!w) return nullptr;
    // The three models stay in the tree as hidden sources for clone(). A clone copies the hidden
    // state, which is why showListFilter and insertFilterRows make each clone visible.
    for (const char* model : {"title_model", "filter_model", "btn_model"})
        if (auto* m = kit::find(w.get(), panelName(), model)) m->setVisible(false);
    return w;
}

void Panel_recycle::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) { handleItemChange(e.data); });
    auto net = ctx().net();
    // The index is the bag position: slot 7 holds 7 if the item there can be recycled, otherwise
    // kNoSlot. putIn clears a slot and takeOut fills it again.
    bagItems_.assign(size_t(bagEnd()), kNoSlot);
    for (int pos = 0; pos < bagEnd(); ++pos) {
        const NetItem* it = net ? net->items().getNetItem(pos) : nullptr;
        const ItemDef* def = it && it->mTypeID > 0 ? net->items().getItemDefByID(it->mTypeID) : nullptr;
        if (def && recycle::isRecyclable(*def)) bagItems_[size_t(pos)] = pos;
    }
    // Has to come before showBagItems, whose preselection is worked out from these filters.
    filters_ = recycle::defaultFilters();
    showBagItems();
    showRecycleItems();
    // The filter rows are built just after opening, once both grids have been drawn. folded_ gets
    // its size there too, and toggleGroup does nothing for a group beyond that size.
    if (Node* w = getWidget()) w->scheduleOnce([this] { showListFilter(); }, 0.001);
    if (auto* b = items::control(*this, "btn_input")) b->addClickEventListener([this](Widget* w) { putIn(w); });
    if (auto* b = items::control(*this, "btn_recycle")) b->addClickEventListener([this](Widget* w) { doRecycle(w); });
}

void Panel_recycle::onClose() {
    // playRecycleEffect sends its flights through this other panel, so it is closed along with
    // this one.
    if (LayerManager* m = manager()) m->close(Panel_fly_item::kName);
}

// The end is exclusive. Extra slots raise it, but not past kBagPosEnd: a sum of 130 gives 120, so
// the last position read is 119. Without a connection only the base size counts.
int Panel_recycle::bagEnd() const {
    auto net = ctx().net();
    return std::min(kBagPosEnd, Const::ITEM_BAG_SIZE + (net ? net->items()->mBagSlotAdd : 0));
}

// Positions outside the computed range, or asked for before the first computation, count as not
// preselected.
bool Panel_recycle::preselected(int pos) const {
    return pos >= 0 && size_t(pos) < shouldSelect_.size() && shouldSelect_[size_t(pos)];
}

// Rebuilds the whole table from the live items, the current filters and the role's two levels.
// Positions with no item or no known definition stay false, as does the whole table without a
// connection.
void Panel_recycle::computePreselection() {
    auto net = ctx().net();
    const recycle::Role role{items::roleAttr(Const::net_level), items::roleAttr(Const::net_zslevel)};
    shouldSelect_.assign(size_t(bagEnd()), false);
    if (!net) return;
    for (int pos = 0; pos < bagEnd(); ++pos) {
        const NetItem* it = net->items().getNetItem(pos);
        const ItemDef* def = it && it->mTypeID > 0 ? net->items().getItemDefByID(it->mTypeID) : nullptr;
        if (!def) continue;
        recycle::Candidate c;
        c.typeId = it->mTypeID;
        // Either of the two kinds sets the same flag here, while showPreview passes them on
        // separately.
        c.magic = game::IsFabao(it->mTypeID) || game::IsMohe(it->mTypeID);
        c.job = def->mJob;
        c.needLevel = def->mNeedParam;
        c.needZsLevel = def->mNeedZsLevel;
        c.recyclable = recycle::isRecyclable(*def);
        // The same test sets the up arrow on the bag cells, so the arrow and the filters agree on
        // what is better than the worn piece.
        c.betterThanWorn = game::isBetterThanBody(it);
        shouldSelect_[size_t(pos)] = recycle::isShouldSelected(filters_, c, role);
    }
}

std::shared_ptr<Com_pageView> Panel_recycle::bagGrid() const {
    // The grid is looked up from its page widget on each call instead of being kept in a member.
    // Callers test the result for null.
    return Com_pageView::getWidget(items::control(*this, "page_bag"));
}

std::shared_ptr<Com_pageView> Panel_recycle::recycleGrid() const {
    return Com_pageView::getWidget(items::control(*this, "page_recycle"));
}

void Panel_recycle::showBagItems() {
    auto* pv = items::control<PageView>(*this, "page_bag");
    if (!pv) return;
    // Counts only redraws that found the page widget; redraws() exposes the number.
    ++redraws_;
    Json shown = Json::array();
    // Cleared slots and positions that are now empty are left out, so the cells close up: slots 0,
    // -999, 2 with items at 0 and 2 give the list 0, 2.
    for (int pos : bagItems_)
        if (pos >= 0 && typeAt(pos) != 0) shown.push_back(pos);
    // Must run before the grid is created, because the cell callback reads the result through
    // preselected().
    computePreselection();
    auto g = Com_pageView::create(
        pv, shown, gridOptions(kBagRows),
        [this](Widget* w, const Json& pos, int, Com_pageView&) {
            Com_item* cell = asItemCell(w);
            if (!cell || !pos.is_number_integer()) return;
            const int p = pos.get<int>();
            cell->setPos(p, true);
            cell->setTipsType(1);  // "bag"
            // Every redraw sets the ticks back to the preselection.
            cell->setSelected(preselected(p), {{"color", 0x00FF00}});
            // A tick made by hand lives only in the cell. putIn reads it from there, and the next
            // redraw of the bag discards it.
            cell->addDoubleClickEventListener([](Com_item& c, const Json&) {
                c.setSelected(!c.isSelected(), {{"color", 0x00FF00}});
            });
        },
        [this](Com_pageView& grid) {
            items::showPageText(items::control(*this, "txt_page1"), &grid);
            // Runs over the finished cells. A cell without a position has no item to compare, so
            // its arrow is turned off.
            for (Widget* w : grid.getItems())
                if (Com_item* cell = asItemCell(w)) {
                    const NetItem* it = cell->getPos() ? cell->getNetItem() : nullptr;
                    cell->setUpArrow(it && game::isBetterThanBody(it));
                }
        });
    if (g) g->addPageChangeListener([this](PageView*, Com_pageView& grid, auto) {
        items::showPageText(items::control(*this, "txt_page1"), &grid);
    });
}

// Draws the list in its own order and then the reward preview, so a caller that changes list_
// needs only this call to bring both up to date.
void Panel_recycle::showRecycleItems() {
    auto* pv = items::control<PageView>(*this, "page_recycle");
    if (!pv) return;
    Json listed = Json::array();
    for (int pos : list_.positions()) listed.push_back(pos);
    auto g = Com_pageView::create(
        pv, listed, gridOptions(kRecycleRows),
        [this](Widget* w, const Json& pos, int, Com_pageView&) {
            Com_item* cell = asItemCell(w);
            if (!cell || !pos.is_number_integer()) return;
            cell->setPos(pos.get<int>(), true);
            cell->setTipsType(1);
            cell->setSelected(false);
            cell->setUpArrow(false);
            const int p = pos.get<int>();
            // The handler keeps the position, not the cell, because takeOut redraws both grids.
            cell->addDoubleClickEventListener([this, p](Com_item&, const Json&) { takeOut(p); });
        },
        [this](Com_pageView& grid) {
            items::showPageText(items::control(*this, "txt_page2"), &grid);
            // Finishing this grid also sets the arrows of the bag grid again; the cells of the
            // recycle list had theirs switched off above.
            if (auto bag = bagGrid())
                for (Widget* w : bag->getItems())
                    if (Com_item* cell = asItemCell(w)) {
                        const NetItem* it = cell->getPos() ? cell->getNetItem() : nullptr;
                        cell->setUpArrow(it && game::isBetterThanBody(it));
                    }
        });
    if (g) g->addPageChangeListener([this](PageView*, Com_pageView& grid, auto) {
        items::showPageText(items::control(*this, "txt_page2"), &grid);
    });
    showPreview();
}

// Adds up the rewards of all listed items from their definitions and luck values, then shows one
// row per reward. A listed position whose item or definition is missing adds nothing.
void Panel_recycle::showPreview() {
    auto net = ctx().net();
    recycle::Preview preview;
    for (int pos : list_.positions()) {
        const NetItem* it = net ? net->items().getNetItem(pos) : nullptr;
        const ItemDef* def = it && it->mTypeID > 0 ? net->items().getItemDefByID(it->mTypeID) : nullptr;
        if (!def) continue;
        preview.add(*def, game::IsFabao(it->mTypeID), game::IsMohe(it->mTypeID), it->mLuck);
    }
    auto* list = items::control<ListView>(*this, "list_huishou");
    if (!list) return;
    Json rows = Json::array();
    for (const auto& r : recycle::previewRows(preview)) rows.push_back({{"label", r.label}, {"amount", r.amount}});
    Com_listView::create(list, rows, {}, [](Widget* row, const Json& r, int, Com_listView&) {
        if (!row || !r.is_object()) return;
        kit::setText(row, "txt_name", r.value("label", std::string()));
        kit::setText(row, "txt_num", std::to_string(r.value("amount", int64_t(0))));
    });
}

// Reverses putIn for one position. It goes back to the slot with its own number, so position 7
// returns to its old place in the bag order, and its tick follows the preselection again.
void Panel_recycle::takeOut(int pos) {
    list_.remove(pos);
    if (pos >= 0 && pos < kBagPosEnd && size_t(pos) < bagItems_.size()) bagItems_[size_t(pos)] = pos;
    showBagItems();
    showRecycleItems();
}

// ---- filters ----

void Panel_recycle::showListFilter() {
    auto* list = items::control<ListView>(*this, "list_filter");
    if (!list) return;
    list->removeAllItems();
    // All groups start unfolded, matching the rows inserted for each of them below.
    folded_.assign(filters_.size(), false);
    Widget* titleModel = items::control(*this, "title_model");
    Widget* btnModel = items::control(*this, "btn_model");
    for (size_t g = 0; g < filters_.size(); ++g) {
        if (titleModel) {
            WidgetPtr title = titleModel->clone();
            title->setVisible(true);
            // Names count from 1, so group 0 becomes "title_1" and its first row "filter_1_1".
            // toggleGroup and refreshCheckBoxes find the widgets by these names, so the numbering
            // must match in all places.
            title->setName("title_" + std::to_string(g + 1));
            kit::setText(title.get(), "txt_title", filters_[g].title);
            if (auto* sw = kit::find<Button>(title.get(), "btn_switch"))
                sw->addClickEventListener([this, g](Widget* b) { toggleGroup(g, b); });
            list->pushBackCustomItem(title);
        }
        // The current count is the index just past the title, so the rows land directly under it.
        insertFilterRows(g, list->getItemCount());
    }
    // The captions mean "select all" and "restore defaults"; the flag tells the shared click
    // handler which one was pressed.
    const std::pair<const char*, bool> buttons[] = {{"全  选", true}, {"恢复默认", false}};
    for (const auto& [name, all] : buttons) {
        if (!btnModel) break;
        WidgetPtr row = btnModel->clone();
        row->setVisible(true);
        if (auto* b = dynamic_cast<Button*>(row.get())) {
            b->setTitleText(name);
            // The structured binding is copied into a capture of the same name, so the handler
            // does not depend on the loop variable.
            b->addClickEventListener([this, all = all](Widget* w) {
                if (all)
                    recycle::selectAll(filters_);
                else
                    recycle::restoreDefaults(filters_);
                // filters_ is changed first; the boxes and the bag's preselection are then both
                // derived from it.
                refreshCheckBoxes();
                showBagItems();
                items::playClick();
                MyUtil::delayEnabled(w, 0.3);
            });
        }
        list->pushBackCustomItem(row);
    }
    list->refreshView();
    list->jumpToTop();
}

// Builds the rows of one group from the current filter state, both for the first display and when
// a group is unfolded. Changes made while a group was folded therefore show up when its rows
// return.
void Panel_recycle::insertFilterRows(size_t g, size_t at) {
    auto* list = items::control<ListView>(*this, "list_filter");
    Widget* model = items::control(*this, "filter_model");
    if (!list || !model) return;
    for (size_t i = 0; i < filters_[g].items.size(); ++i) {
        WidgetPtr row = model->clone();
        row->setVisible(true);
        row->setName("filter_" + std::to_string(g + 1) + "_" + std::to_string(i + 1));
        kit::setText(row.get(), "txt_title", filters_[g].items[i].name);
        if (auto* box = kit::find<CheckBox>(row.get(), "ckbox")) {
            box->setSelected(filters_[g].items[i].selected);
            // Captures indices and looks the filter up when the box is used. The new value is
            // stored before the redraw that reads it.
            box->addEventListener([this, g, i](CheckBox*, CheckBox::EventType kind) {
                filters_[g].items[i].selected = kind == CheckBox::EventType::SELECTED;
                showBagItems();
                items::playClick();
            });
        }
        // Row i goes to at + i to keep the group's order: with at 3, two rows land at 3 and 4. The
        // cap keeps the index from passing the end of the list.
        list->insertCustomItem(row, std::min(at + i, list->getItemCount()));
    }
}

// Copies filters_ to the boxes, never the other way. Folded groups are skipped and pick up their
// state in insertFilterRows.
void Panel_recycle::refreshCheckBoxes() {
    for (size_t g = 0; g < filters_.size(); ++g)
        for (size_t i = 0; i < filters_[g].items.size(); ++i) {
            // A folded group has no rows in the list.
            auto* row = kit::find(getWidget(), "filter_" + std::to_string(g + 1) + "_" + std::to_string(i + 1),
                                  kit::Need::Optional);
            if (auto* box = row ? kit::find<CheckBox>(row, "ckbox") : nullptr)

                box->setSelected(filters_[g].items[i].selected);
        }
}

void Panel_recycle::toggleGroup(size_t g, Widget* button) {
    auto* list = items::control<ListView>(*this, "list_filter");
    Widget* title = items::control(*this, "title_" + std::to_string(g + 1));
    if (!list || !title || g >= folded_.size()) return;
    // The index is looked up on each click, because folding or unfolding a group higher up moves
    // this title.
    const int at = list->getIndex(title);
    if (at < 0) return;
    auto* sw = dynamic_cast<Button*>(button);
    if (!folded_[g]) {
        // The index stays the same because the rows below move up after each removal: with the
        // title at 4 and three filters, index 5 is removed three times.
        for (size_t i = 0; i < filters_[g].items.size(); ++i) list->removeItem(size_t(at) + 1);
        if (sw) sw->loadTextures("btn_xia01.png", "btn_xia02.png", "");
    } else {
        insertFilterRows(g, size_t(at) + 1);
        if (sw) sw->loadTextures("btn_shang01.png", "btn_shang02.png", "");
    }
    folded_[g] = !folded_[g];
    list->refreshView();
    MyUtil::delayEnabled(button, 0.1, true);
}

// ---- put in and recycle ----

void Panel_recycle::putIn(Widget* button) {
    // Reads all ticks before anything is redrawn, since showBagItems resets them to the
    // preselection.
    if (auto g = bagGrid())
        for (Widget* w : g->getItems()) {
            Com_item* cell = asItemCell(w);
            if (!cell || !cell->getPos() || !cell->isSelected()) continue;
            const int pos = *cell->getPos();
            if (pos < 0 || pos >= kBagPosEnd) continue;
            if (size_t(pos) < bagItems_.size()) bagItems_[size_t(pos)] = kNoSlot;
            // The type is noted with the position, so that keepUnchanged can later tell whether
            // another item has taken the place.
            list_.add(pos, typeAt(pos));
        }
    showBagItems();
    showRecycleItems();
    items::playClick();
    MyUtil::delayEnabled(button, 0.3);
}

void Panel_recycle::doRecycle(Widget* button) {
    // A listed position whose item is no longer the one listed is never sent: another item
    // there would be destroyed.
    if (!list_.keepUnchanged(typeAt).empty()) {
        // Some entries were dropped, so both grids are redrawn. The request goes on with the
        // remaining entries, or ends in the notice below if none are left.
        showBagItems();
        showRecycleItems();
    }
    if (list_.empty()) {
        if (auto net = ctx().net()) net->notices().alertLocalMsg(std::string(CString::select_item_to_recycle));
    } else {
        if (auto g = recycleGrid()) {
            // The effect plays only for cells of the page in view, while the request below covers
            // the whole list.
            const int page = g->getCurrentPageIndex();
            for (Widget* w : g->getItems(page)) {
                Com_item* cell = asItemCell(w);
                if (cell && cell->getPos() && *cell->getPos() >= 0 && list_.contains(*cell->getPos()))
                    playRecycleEffect(cell);
            }
        }
        // Only positions are sent: a list of 3 and 8 gives a posTable of [3, 8]. list_ is not
        // cleared here; handleItemChange removes entries as the items change.
        Json table = Json::array();
        for (int pos : list_.positions()) table.push_back(pos);
        items::sendScript(kScript, {{"cmd", "doRecycle"}, {"posTable", table}});
    }
    items::playClick();
    MyUtil::delayEnabled(button, 0.3);
}

// Plays one effect on the cell and, when it ends, flies a second one to the recycle button.
void Panel_recycle::playRecycleEffect(Com_item* cell) {
    MyUtil::BinEffectOptions once;
    once.scale = 0.8f;
    once.loop = 1;
    // Held as references that can be tested, because a redraw may remove the cell before the first
    // effect ends. In that case no flight starts.
    NodeRef from(cell), to(items::control(*this, "btn_recycle"));
    LayerManager* m = manager();
    MyUtil::showBinEffect("900027", cell, once, [from, to, m] {
        if (!m || !from.alive()) return;
        auto node = Node::create();
        MyUtil::showBinEffect("900028", node.get());
        // Shrinks over the same 0.75 seconds as the flight, so the effect reaches zero size on
        // arrival.
        node->runAction(cca::scaleTo(0.75, 0));
        FlightRecord f;
        f.item = node;
        f.startNode = from;
        f.startIsNode = true;
        f.endNode = to;
        f.endIsNode = true;
        f.flyTime = 0.75;
        Panel_fly_item::fly(*m, std::move(f));
    });
}

void Panel_recycle::handleItemChange(const Json& e) {
    if (!e.is_object() || !e.contains("pos") || !e["pos"].is_number_integer()) return;
    // A missing showFlag counts as 1. {"pos": 7, "showFlag": 0} removes 7 from the list and always
    // leads to a redraw; {"pos": 7} goes to the comparison of types, which leads to one only if a
    // listed item changed.
    if (e.value("showFlag", 1) == 0) {
        list_.remove(e["pos"].get<int>());
    } else if (list_.keepUnchanged(typeAt).empty()) {
        return;  // no listed item changed
    }
    // The list has already been corrected at this point; only the drawing waits. The shared timer
    // lets several changes in quick succession end in one redraw.
    items::restartWait(getWidget(), redrawTimer_, kRedrawDelay, [this] {
        showBagItems();
        showRecycleItems();
    });
}

CLIENT_REGISTER_PANEL(Panel_recycle)
