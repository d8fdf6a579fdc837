/*
 * Connects the welfare pages to the shared record page and supplies the helpers their rows draw
 * with. The panel's name is looked up in the page table, which decides the layout to load, the
 * record key to wait for and whether a request is made. The row helpers pair up: refs() stores
 * reward cells weakly when a row is drawn, and alive() recovers the remaining ones when a claim is
 * tapped.
 */
#include "app/panels/welfare/FuliPage.h"

#include "app/manager/LayerManager.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

FuliPage::FuliPage() : RecordPage(fuli::kScript, "resFuliInfo") {}

// A panel name missing from the table yields no root node.
engine::NodePtr FuliPage::init(const PanelEvent&) {
    const fuli::PageInfo* info = fuli::page(name());
    if (!info) return nullptr;
    engine::NodePtr root = LayerManager::LoadWidget("uilayout/" + std::string(info->layout) + ".csb");
    setVarsByName(root.get(), info->fields);
    return root;
}

// An empty key in the table means the page has no record; request() builds on this and then asks
// for nothing.
std::optional<std::string> FuliPage::recordKey() const {
    const fuli::PageInfo* info = fuli::page(name());
    if (!info || info->resultKey.empty()) return std::nullopt;
    return std::string(info->resultKey);
}

std::optional<activity::RecordPage::Request> FuliPage::request() const {
    if (!recordKey()) return std::nullopt;
    return Request{"reqFuliInfo", {{"pName", name()}}};
}

namespace fuli {

std::vector<Com_item*> showAwards(ListView* list, const Json& awards) {
    return activity::fillRewards(list, awards, {.filterGender = false});
}

// An item is a string or a number; other values, null included, leave the parent untouched.
Com_item* showBareItem(engine::Node* parent, const Json& item, bool bare) {
    if (!parent || (!item.is_string() && !item.is_number())) return nullptr;
    Com_item* cell = MyUtil::showItem(parent, item);
    if (cell && bare) {
        cell->setItemBgVisible(false);
        cell->set_touch_enabled(false);
    }
    return cell;
}

void click() { kit::playClickSound(); }

void image(Widget* w, const std::string& picture) {
    if (w) util::loadTexture(engine::NodeRef(w), picture);
}

std::vector<engine::NodeRef> refs(const std::vector<Com_item*>& cells) {
    std::vector<engine::NodeRef> out;
    for (Com_item* c : cells) out.emplace_back(c);
    return out;
}

// Cells that were destroyed, or are not item cells, drop out, so the result can be shorter than
// the input.
std::vector<Com_item*> alive(const std::vector<engine::NodeRef>& cells) {
    std::vector<Com_item*> out;
    for (const auto& r : cells)
        if (auto* c = asItemCell(r.lock().get())) out.push_back(c);
    return out;
}

activity::ButtonDraw look(std::string title, activity::Look l, double lock) {
    activity::ButtonDraw d;
    d.title = std::move(title);
    d.look = l;
    d.lock = lock;
    return d;
}

// Glows are removed through both the red-dot service and MyUtil before a new one starts, so
// repeated calls do not stack them.
void glow(Button* b, const std::string& name) {
    if (!b) return;
    services::RedDots* dots = screen::ctx().redDots();
    engine::NodeRef ref(b);
    if (dots) dots->removeBinEffectFrom(ref);
    MyUtil::removeBinEffectFrom(b);
    if (dots && !name.empty()) dots->showBinEffect(ref, name, {});
}

}  // namespace fuli
