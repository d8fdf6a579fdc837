// The merit page: the merit level and the accumulated points against the next level, the
// attributes now and at the next level, and the level-up request.
#include <memory>
#include <string>

#include "app/core/CString.h"
#include "app/manager/LayerManager.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

// Opening requests the merit data and replaces the two bar frames' sprites with progress bars;
// each "getGongDe" reply then redraws the whole page through show. The level-up button only sends
// a request and alters nothing on screen itself, so a new level appears with the next such reply.
// The maxed flag from the latest reply is kept in the panel, because the button's listener is
// bound once and reads it at the time of the tap.
constexpr const char* kModule = "Panel_richang_gongde";
constexpr uint32_t kFirstRow = 0xFFF71A;

class Panel_richang_gongde : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_richang_gongde.csb"); }

    void onOpen(const PanelEvent&) override {
        kit::sendScript(kRichangScript, {{"cmd", "getGongDe"}, {"src", kModule}});
        levelBar_ = barOf("img_barlv");
        pointsBar_ = barOf("img_barhy");
        if (auto* up = kit::find<engine::ui::Button>(getWidget(), "btn_up"))
            up->addClickEventListener([this](Widget* b) {
                if (maxed_) {
                    kit::notice("阅历已满级！");
                } else {
                    kit::sendScript(kRichangScript, {{"cmd", "upGongDe"}, {"src", kModule}});
                    kit::playClickSound();
                }
                // Runs on both paths, so neither the request nor the notice can be repeated by
                // tapping within 0.3 seconds.
                MyUtil::delayEnabled(b, 0.3);
            });
    }

    void handlePanelData(const Json& d) override {
        if (text(d, "cmd") == "getGongDe") show(d);
    }

private:
    // Returns null when the frame is not in the layout; apply accepts that and still tries to set
    // the label.
    std::shared_ptr<Com_progressBar> barOf(const char* name) {
        Widget* frame = kit::find(getWidget(), name);
        if (!frame) return nullptr;
        auto bar = growth::barInPlaceOf(frame, "sprite", "bar");
        // The label is raised so that the bar put in place of the sprite does not cover it.
        if (Widget* pct = kit::find(frame, "txt_pct")) pct->setLocalZOrder(5);
        return bar;
    }

    // An empty optional means "leave as it is": the bar keeps its percent or the label its text.
    // The two are handled separately, so one can change without the other.
    void apply(const std::shared_ptr<Com_progressBar>& bar, const char* frame, const std::optional<double>& value,
               const std::optional<std::string>& label) {
        if (value && bar) bar->setPercent(*value);
        if (label)
            if (Widget* f = kit::find(getWidget(), frame)) kit::setText(f, "txt_pct", *label);
    }

    void show(const Json& d) {
        const MeritView v = meritView(d);
        maxed_ = v.maxed;
        apply(levelBar_, "img_barlv", v.levelBar, v.levelText);
        apply(pointsBar_, "img_barhy", v.pointsBar, v.pointsText);
        kit::setText(getWidget(), "atlas_fight", v.level);
        if (v.maxed) kit::setText(getWidget(), "btn_up", "已满级");
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_attr");
        if (!list) return;
        const Json next = d.contains("nxtAttr") && d["nxtAttr"].is_array() ? d["nxtAttr"] : Json::array();
        const Json now = d.contains("nowAttr") && d["nowAttr"].is_array() ? d["nowAttr"] : Json::array();
        const bool maxed = v.maxed;
        // The next level's attributes decide how many rows there are; the current ones are matched
        // to them by position, not by key, so both arrays must be in the same order. The callback
        // holds its own copies of what it needs from the reply.
        Com_listView::create(list, next, activity::allAtOnce(), [now, maxed](Widget* row, const Json& attr, int index, Com_listView&) {
            if (!row) return;
            Widget* name = kit::find(row, "txt_name");
            Widget* value = kit::find(row, "txt_value");
            Widget* nxtlv = kit::find(row, "txt_nxtlv");
            Widget* nxt = kit::find(row, "txt_value_nxt");
            Widget* kuohao = kit::find(row, "txt_kuohao");
            kit::setText(name, std::string(CString::BaseAttrs2(text(attr, "k"))) + ":");
            // index starts at 1, so row 1 reads element 0 of the current attributes. If there is
            // no usable entry with a "v", the value reads "0-0".
            const Json& cur = at(now, size_t(index - 1));
            kit::setText(value, cur.is_object() && cur.contains("v") ? text(cur, "v") : std::string("0-0"));
            if (index == 1) {
                row->setScale(1.08f);
                kit::setColour(name, kFirstRow);
                kit::setColour(value, kFirstRow);
            }
            // At the top level the text opens a bracket and nxt is hidden, and nxt is also left
            // out of the arrangement so that it leaves no gap. Below the top level nxt takes its
            // place before kuohao. The arrangement comes last in both cases because the widths
            // depend on the texts just set.
            if (maxed) {
                kit::setText(nxtlv, " (已满级");
                if (nxt) nxt->setVisible(false);
                MyUtil::arrangeInRow({value, nxtlv, kuohao});
            } else {
                if (nxt) nxt->setVisible(true);
                kit::setText(nxt, "↑" + text(attr, "v"));
                MyUtil::arrangeInRow({value, nxtlv, nxt, kuohao});
            }
        });
    }

    // Null until onOpen has run, and afterwards too if the matching frame was not found.
    std::shared_ptr<Com_progressBar> levelBar_, pointsBar_;
    bool maxed_ = false;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_richang_gongde)
