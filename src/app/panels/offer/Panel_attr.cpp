/*
 * Shows a short list of attribute values that slides away and closes its own panel. init loads the
 * layout, onOpen waits kStartDelay, and fill then keeps the positive entries of attrInfo, builds
 * one cell for each and gives every cell its own timed action. The action of the last cell also
 * closes the panel, so the rows' delays decide how long it stays open. The two JSON helpers accept
 * numbers as well as texts, since values may come in either form.
 */
#include "app/panels/offer/Panel_attr.h"

#include <cmath>

#include "app/manager/LayerManager.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// A number as shown: whole numbers without a fraction; a text as it is.
std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) {
        const double d = v.get<double>();
        // 5.0 is shown as "5", while 2.5 falls through to the JSON form "2.5". The bound keeps the
        // cast to int64_t in range.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
        return v.dump();
    }
    return {};
}

// Zero stands for a missing, unreadable or non-numeric value. That suits the callers here, which
// only ask whether the result is above zero.
double number(const Json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key)) return 0;
    const Json& v = obj[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        char* end = nullptr;
        const std::string& s = v.get_ref<const std::string&>();
        const double d = std::strtod(s.c_str(), &end);
        // The text counts only if strtod stopped at its end: "12" gives 12, while "12a" and an
        // empty text give 0.
        return end && *end == '\0' && !s.empty() ? d : 0;
    }
    return 0;
}

}  // namespace

engine::NodePtr Panel_attr::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/UI_attr.csb");
    // The box stays hidden until fill finds a fight value above zero.
    if (auto* fight = kit::find(w.get(), panelName(), "box_fight")) fight->setVisible(false);
    return w;
}

void Panel_attr::onOpen(const PanelEvent& event) {
    // The event data is copied into the callback, because fill runs after this call has returned
    // and the reference may no longer be valid by then.
    if (engine::Node* root = getWidget()) root->scheduleOnce([this, e = event.data] { fill(e); }, kStartDelay);
}

void Panel_attr::fill(const Json& event) {
    auto* root = dynamic_cast<Widget*>(getWidget());
    LayerManager* lm = manager();
    if (!root || !lm) return;
    Json rows = Json::array();
    if (event.is_object() && event.contains("attrInfo") && event["attrInfo"].is_array())
        for (const Json& a : event["attrInfo"])
            if (number(a, "v") > 0) rows.push_back(a);
    const std::string me = panelName();
    // The panel is closed by the last row's action, so without rows nothing would close it later.
    // This holds even when a fight value was sent.
    if (rows.empty()) {
        lm->close(me);
        return;
    }
    if (number(event, "fight") > 0)
        if (auto* box = kit::find(root, "box_fight")) {
            box->setVisible(true);
            if (auto* v = kit::find<engine::ui::Text>(box, "txt_value")) v->setString("/" + shown(event["fight"]));
        }
    auto* list = kit::find<engine::ui::ListView>(root, "list_attr");
    if (!list) return;
    auto grid = Com_listView::create(list, rows, {}, [](Widget* cell, const Json& a, int, Com_listView&) {
        cell->setScale(kRowScale);
        if (auto* n = kit::find<engine::ui::Text>(cell, "txt_name")) n->setString(shown(a.value("code", Json())));
        if (auto* v = kit::find<engine::ui::Text>(cell, "txt_value")) {
            // Reading "v" directly is fine here, because fill only kept rows whose "v" is a number
            // above zero.
            std::string text = shown(a["v"]);
            // A second value turns the text into a range: v of 3 and v2 of 5 give "3-5".
            if (a.contains("v2") && !a["v2"].is_null()) text += "-" + shown(a["v2"]);
            v->setString(text);
        }
        for (const char* hidden : {"img_attrbg", "img_up"})
            if (auto* h = kit::find(cell, hidden)) h->setVisible(false);
    });
    const auto cells = grid ? grid->getItems() : std::vector<Widget*>{};
    for (size_t i = 0; i < cells.size(); ++i) {
        // Each row waits kRowGap longer than the one before. The third row (i = 2) starts to slide
        // after 2.0 + 0.2 * 2 = 2.4 s, slides for 0.21 s, fades for 0.1 s and is gone at 2.71 s.
        std::vector<engine::ActionPtr> seq = {engine::DelayTime::create(kStay + kRowGap * double(i)),
                                              engine::MoveBy::create(kSlideTime, {kSlide, 0}),
                                              engine::FadeOut::create(kFadeTime)};
        // The last row has the longest delay and the same slide and fade times, so all other rows
        // are done when its action reaches this step.
        if (i + 1 == cells.size())
            seq.push_back(engine::CallFunc::create([me] {
                // Closed after the action has finished with its row, by the live panel manager.
                engine::director().scheduler().scheduleOnce([me] {
                    if (LayerManager* live = LayerManager::current()) live->close(me);
                }, 0);
            }));
        cells[i]->runAction(engine::Sequence::create(seq));
    }
}

CLIENT_REGISTER_PANEL(Panel_attr)
