#include "app/panels/welfare/FuliPage.h"

#include "app/Session.h"
#include "app/manager/LayerManager.h"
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

engine::NodePtr FuliPage::init(const PanelEvent&) {
    const fuli::PageInfo* info = fuli::page(name());
    if (!info) return nullptr;
    return LayerManager::LoadWidget("uilayout/" + std::string(info->layout) + ".csb");
}

void FuliPage::onOpen(const PanelEvent&) {
    placeholders();
    const fuli::PageInfo* info = fuli::page(name());
    if (info && !info->resultKey.empty()) send("reqFuliInfo", {{"pName", name()}});
}

void FuliPage::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", name());
        return;
    }
    const std::string action = activity::str(d, "actionid");
    if (action != "resFuliInfo") {
        onAction(action, d);
        return;
    }
    const fuli::PageInfo* info = fuli::page(name());
    const Json& result = d.contains("result") ? d["result"] : Json();
    if (!info || info->resultKey.empty() || !result.is_object() || !result.contains(std::string(info->resultKey))) {
        platform::log("{}: \"resFuliInfo\" without its record, ignored", name());
        return;
    }
    draw(result);
}

void FuliPage::send(const std::string& actionid, Json fields) const {
    if (!fields.is_object()) fields = Json::object();
    Json request{{"actionid", actionid}};
    for (auto& [k, v] : fields.items()) request[k] = v;
    activity::send(std::string(fuli::kScript), request);
}

Widget* FuliPage::control(const std::string& n) const {
    return Widget::seekWidgetByName(dynamic_cast<Widget*>(getWidget()), n);
}
Text* FuliPage::label(const std::string& n) const { return dynamic_cast<Text*>(control(n)); }
Button* FuliPage::button(const std::string& n) const { return dynamic_cast<Button*>(control(n)); }
ListView* FuliPage::list(const std::string& n) const { return dynamic_cast<ListView*>(control(n)); }

void FuliPage::setText(const std::string& n, const std::string& text) const {
    if (Text* t = label(n)) t->setString(text);
}

std::string FuliPage::titleOf(const std::string& n) const {
    Button* b = button(n);
    return b ? b->getTitleText() : std::string();
}

void FuliPage::emptyRows(const std::string& listName, int n) const {
    ListView* rows = list(listName);
    if (!rows) return;
    Json empty = Json::array();
    for (int i = 0; i < n; ++i) empty.push_back(Json::object());
    Com_listView::create(rows, empty, activity::allAtOnce());
    rows->refreshView();
}

namespace fuli {

Widget* child(Widget* row, const std::string& name) { return row ? Widget::seekWidgetByName(row, name) : nullptr; }
Text* childLabel(Widget* row, const std::string& name) { return dynamic_cast<Text*>(child(row, name)); }
Button* childButton(Widget* row, const std::string& name) { return dynamic_cast<Button*>(child(row, name)); }
ListView* childList(Widget* row, const std::string& name) { return dynamic_cast<ListView*>(child(row, name)); }

void setChildText(Widget* row, const std::string& name, const std::string& text) {
    if (Text* t = childLabel(row, name)) t->setString(text);
}

std::vector<Com_item*> showAwards(ListView* list, const Json& awards) {
    return activity::fillRewards(list, awards, {.filterGender = false});
}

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

void glow(Button* b, const std::string& name) {
    if (!b) return;
    Session* s = Session::current();
    services::RedDots* dots = s && s->layerManager() ? s->layerManager()->redDotService() : nullptr;
    engine::NodeRef ref(b);
    if (dots) dots->removeBinEffectFrom(ref);
    MyUtil::removeBinEffectFrom(b);
    if (dots && !name.empty()) dots->showBinEffect(ref, name, {});
}

}  // namespace fuli
