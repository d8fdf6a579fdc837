/*
 * Runs the exchange of an activity page with its script: opening settles the target, puts up
 * placeholder rows and asks for data, and each "onOpen" answer is handed to draw(). Pushes with
 * another `cmd` go to onCommand(). The target is fixed in onOpen(), and the sending methods depend
 * on it, so nothing may be sent earlier.
 */
#include "app/panels/activity/ActivityPage.h"

#include "app/manager/LayerManager.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_listView.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

engine::NodePtr ActivityPage::init(const PanelEvent&) {
    return LayerManager::LoadWidget("uilayout/" + layoutName() + ".csb");
}

void ActivityPage::onOpen(const PanelEvent& event) {
    // Has to come first, because send() at the end of this method reads `target_`.
    target_ = activity::targetOf(name(), event.data);
    if (const int n = placeholderRows(); n > 0)
        if (ListView* rows = list("list_data")) {
            Json empty = Json::array();
            // Each empty record yields one row, and with no fill callback the rows stay as the
            // layout has them.
            for (int i = 0; i < n; ++i) empty.push_back(Json::object());
            Com_listView::create(rows, empty, activity::allAtOnce());
            rows->refreshView();
        }
    send({{"cmd", "onOpen"}});
}

void ActivityPage::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", name());
        return;
    }
    const std::string cmd = activity::str(d, "cmd");
    if (cmd == "onOpen") {
        // Absent or null data is ignored quietly, as an answer with nothing to draw; only data of
        // a wrong type is logged.
        if (d.contains("data") && d["data"].is_object()) draw(d["data"]);
        else if (d.contains("data") && !d["data"].is_null()) platform::log("{}: \"onOpen\" data that is no record, dropped", name());
        return;
    }
    onCommand(cmd, d);
}

void ActivityPage::send(Json request) const {
    // Written into this method's own copy, replacing any `src` the caller had set.
    request["src"] = name();
    activity::send(target_, request);
}

void ActivityPage::sendGo() const { activity::send(target_, Json{{"cmd", "readyGo"}}); }

void ActivityPage::go(const std::string& screen) const {
    if (screen.empty())
        sendGo();
    else
        activity::openScreen(screen);
}

Text* ActivityPage::label(const std::string& n) const { return kit::find<Text>(getWidget(), n); }

Button* ActivityPage::button(Widget* row, const std::string& n) const { return kit::find<Button>(row, n); }

ListView* ActivityPage::list(const std::string& n) const { return kit::find<ListView>(getWidget(), n); }

UIRichText* ActivityPage::richOn(const std::string& placeholder) {
    Widget* holder = control(placeholder);
    if (!holder) return nullptr;
    // The label is optional in this lookup because the first call finds none.
    if (auto* made = kit::child<UIRichText>(holder, "rich_text", kit::Need::Optional)) return made;
    auto rich = UIRichText::create({{"width", 610}, {"fontSize", 20}, {"fontColor", "#3EE318"}, {"outline", "#000000"}}, holder);
    if (!rich) return nullptr;
    // This name is what the lookup above searches for; without it every call would add another
    // label.
    rich->setName("rich_text");
    return rich.get();
}

void ActivityPage::setRich(const std::string& placeholder, const std::string& markup) {
    UIRichText* rich = richOn(placeholder);
    if (!rich) return;
    rich->setString(markup);
    // The height depends on the text, so it is read after setString(): a height of 60 gives 60 / 2
    // - 25 = 5.
    rich->setPositionY(rich->getRealHeight() / 2 - 25);
}

Text* rowLabel(Widget* row, const std::string& name) { return kit::find<Text>(row, name); }

void setRowText(Widget* row, const std::string& name, const std::string& text) {
    if (Text* t = rowLabel(row, name)) t->setString(text);
}
