/*
 * Sends requests to a page's script and sorts the pushes that come back: the awaited reply goes to
 * drawing, another action goes to a second handler, and a push of the wrong shape is logged and
 * dropped. RecordPage builds on this: opening sends the request, and each later push runs through
 * route() to draw() or onAction(). These bases keep only the script and reply names, so a reply
 * has to bring the whole record it wants drawn.
 */
#include "app/panels/activity/ActionPage.h"

#include "app/panels/activity/ActivityKit.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace activity {

Widget* child(Widget* root, const std::string& name) { return kit::find(root, name); }
Text* childLabel(Widget* root, const std::string& name) { return kit::find<Text>(root, name); }
Button* childButton(Widget* root, const std::string& name) { return kit::find<Button>(root, name); }
ListView* childList(Widget* root, const std::string& name) { return kit::find<ListView>(root, name); }

void setChildText(Widget* root, const std::string& name, const std::string& text) {
    if (Text* t = childLabel(root, name)) t->setString(text);
}

std::string childTitle(Widget* root, const std::string& name) {
    Button* b = childButton(root, name);
    return b ? b->getTitleText() : std::string();
}

void ActionPage::send(const std::string& actionid, Json fields) const { sendAction(script_, actionid, std::move(fields)); }

Text* ActionPage::label(const std::string& n) const { return kit::find<Text>(getWidget(), n); }
Button* ActionPage::button(const std::string& n) const { return kit::find<Button>(getWidget(), n); }
ListView* ActionPage::list(const std::string& n) const { return kit::find<ListView>(getWidget(), n); }
void ActionPage::setText(const std::string& n, const std::string& text) const { kit::setText(label(n), text); }
std::string ActionPage::titleOf(const std::string& n) const {
    Button* b = button(n);
    return b ? b->getTitleText() : std::string();
}
// The namespace is spelled out because the member of the same name would otherwise hide the free
// function.
void ActionPage::emptyRows(const std::string& listName, int n) const { activity::emptyRows(list(listName), n); }

void ActionPage::route(const Json& d, std::string_view reply, std::string_view key, const std::function<void(const Json&)>& draw,
                       const std::function<void(const std::string&, const Json&)>& other) const {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", name());
        return;
    }
    const std::string action = str(d, "actionid");
    // Tested before `result`, so pushes of other actions need no `result` and reach `other` whole.
    if (action != reply) {
        other(action, d);
        return;
    }
    const Json& result = d.contains("result") ? d["result"] : Json();
    // A missing `result` has become null and fails here too. Only the presence of `key` is tested:
    // a `key` holding null still draws.
    if (!result.is_object() || (!key.empty() && !result.contains(std::string(key)))) {
        platform::log("{}: \"{}\" without its record, ignored", name(), reply);
        return;
    }
    draw(result);
}

void RecordPage::onOpen(const PanelEvent&) {
    placeholders();
    // Placeholders are already up when the request leaves; without a request they simply stay.
    if (std::optional<Request> ask = request()) send(ask->actionid, std::move(ask->fields));
}

void RecordPage::handlePanelData(const Json& d) {
    const std::optional<std::string> key = recordKey();
    // An absent key becomes "", which lets any record through route(), so the draw callback tests
    // `key` again to tell the two cases apart. Capturing it by reference works because route()
    // calls back before it returns.
    route(
        d, reply_, key.value_or(""),
        [this, &key](const Json& result) {
            if (key) draw(result);
            else platform::log("{}: \"{}\" for a page without a record, ignored", name(), reply_);
        },
        [this](const std::string& action, const Json& push) { onAction(action, push); });
}

}  // namespace activity
