/*
 * Gives the server-opening pages their shared way of loading a layout, filling a list and
 * answering a claim tap. A page's draw() chooses an order of positions, and drawRows() hands each
 * entry with its position to the page's row callback. That callback makes the item cells, gets a
 * button from rowClaim() and attaches claim(). The cells must exist before claim() is called,
 * because it takes references to them for the later flight.
 */
#include "app/panels/kaiqu/KaiquPage.h"

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

KaiquPage::KaiquPage() : RecordPage(kaiqu::kScript, "resKaiquInfo") {}

// layoutName() is virtual and is asked for here rather than in the constructor, where the derived
// page's version could not be reached yet.
engine::NodePtr KaiquPage::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/" + layoutName() + ".csb"); }

std::function<void(Widget*)> KaiquPage::claim(std::string action, int index, bool expected, int freeCells,
                                              const std::vector<Com_item*>& cells) const {
    // The tap may come after a redraw has removed the cells, so references are held and only the
    // cells still alive are flown.
    auto held = kaiqu::refs(cells);
    return [this, action = std::move(action), index, expected, freeCells, held](Widget*) {
        send(action, {{"index", index}});
        kaiqu::click();
        // The flight does not wait for the server's reply. With `freeCells` 3 and 2 cells free,
        // the request still goes out but nothing flies.
        if (expected && (freeCells <= 0 || kaiqu::freeBagCells() >= freeCells)) activity::fly(kaiqu::alive(held));
    };
}

bool KaiquPage::drawRows(ListView* rows, const Json& entries, const std::vector<int>& order, RowDraw fn, bool select) const {
    if (!rows) return false;
    Json shown = Json::array();
    for (int i : order) shown.push_back(i);
    auto grid = Com_listView::create(rows, shown, activity::allAtOnce(), [entries, fn](Widget* row, const Json& e, int, Com_listView&) {
        // A non-integer gives index 0. Converting 0 - 1 to size_t yields a huge number, so at()
        // returns null instead of reading outside the list.
        const int index = e.is_number_integer() ? e.get<int>() : 0;
        fn(row, kaiqu::at(entries, size_t(index - 1)), index);
    });
    rows->refreshView();
    // Position 1 is the first row shown, not the server's first entry.
    if (grid && select && !order.empty()) grid->setSelected(1, true);
    return true;
}

namespace kaiqu {

std::vector<Com_item*> showAwards(ListView* list, const Json& awards) {
    // Gender filtering is off here and in the loop below. Both must walk the same entries, or the
    // flags land on the wrong cells.
    std::vector<Com_item*> cells = activity::fillRewards(list, awards, {.filterGender = false});
    // The corner flags, in the order the cells were made (entries without an item make none).
    size_t k = 0;
    const int job = activity::roleJob(), gender = activity::roleGender();
    for (const auto& a : activity::shownRewards(awards, false, gender)) {
        const Json item = activity::rewardItem(a, job, gender);
        if (!item.is_string() && !item.is_number()) continue;
        if (k >= cells.size()) break;
        Com_item* cell = cells[k++];
        if (cell && a.contains("bq") && a["bq"].is_string()) cell->setFlag(true, a["bq"].get<std::string>());
    }
    return cells;
}

Com_item* showCell(engine::Node* parent, const Json& item, const Json& count, bool bare) {
    if (!parent) return nullptr;
    // The old cell goes before the item is checked, so a record without an item leaves the node
    // empty.
    parent->removeChildByName("kaiqu_cell");
    if (!item.is_string() && !item.is_number()) return nullptr;
    Com_item* cell = MyUtil::showItem(parent, item);
    if (!cell) return nullptr;
    cell->setName("kaiqu_cell");
    if (!count.is_null()) cell->setNum(count);
    if (bare) {
        cell->setItemBgVisible(false);
        cell->set_touch_enabled(false);
    }
    return cell;
}

activity::ButtonDraw rowClaim(bool claimed, bool bright, const std::string& glow) {
    activity::ButtonDraw b;
    // A claimed row returns early and ignores `glow`, so callers may pass one regardless.
    if (claimed) {
        b.title = "已领取";
        b.look = activity::Look::Disabled;
        return b;
    }
    b.title = "领 取";
    b.look = bright ? activity::Look::Bright : activity::Look::Dimmed;
    b.glow = glow;
    return b;
}

int freeBagCells() {
    auto net = screen::ctx().net();
    return net ? net->items().getLeftBagNum() : 0;
}

long long ownVcoin() {
    auto net = screen::ctx().net();
    return net ? net->character()->mCharacter.mVCoin.value_or(0) : 0;
}

std::string ownName() {
    MainRole* m = MainRole::current();
    return m ? m->getAttrText(Const::net_name) : std::string();
}

void notice(const std::string& text, int flags) { kit::notice(text, flags); }

}  // namespace kaiqu
