// The accumulation tier pages: one amount of the player against tiers claimed in order. The
// type `Panel_module_leijijh` and the four pages that differ from it in texts and go action.
#include <string>
#include <utility>

#include "app/panels/activity/ActivityPage.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace activity {

// One page's fixed differences. Both `tierKind` and the last page below fill it by position, so a
// new or moved field has to be matched in both places.
struct TierKind {
    std::string layout;
    // After the threshold in `txt_desp2`; unitName when useUnitName.
    std::string needUnit;
    bool useUnitName = false;
    // The server-opening page: `txt_desp` = need + "元" alone, plain time and rule labels.
    bool plain = false;
    std::string goScreen;  // empty: the go request
};

class TierPage : public ActivityPage {
public:
    explicit TierPage(TierKind kind) : kind_(std::move(kind)) {}

protected:
    std::string layoutName() const override { return kind_.layout; }

    void draw(const Json& d) override {
        // The rule is read with `get<std::string>()`, which throws on another type; a missing or
        // non-text rule leaves the widget's own content in place.
        const bool hasRule = d.contains("ruleDesp") && d["ruleDesp"].is_string();
        if (kind_.plain) {
            if (Text* t = label("txt_time")) t->setString(endDateText(d.value("endTime", Json())));
            if (Text* t = label("txt_rule"); t && hasRule) t->setString(d["ruleDesp"].get<std::string>());
        } else {
            if (hasRule) setRich("img_pos2", d["ruleDesp"].get<std::string>());
            setRich("img_pos1", endDateText(d.value("endTime", Json())));
        }
        Text* head = label("txt_num_");
        Text* value = label("txt_num");
        if (head) head->setString("当前" + str(d, "txtName"));
        if (value) value->setString(str(d, "ljNum") + str(d, "unitName"));
        MyUtil::arrangeInRow({head, value}, 5);

        // A reply without an `items` array still draws the head lines and gives a list without
        // rows.
        const Json items = d.contains("items") && d["items"].is_array() ? d["items"] : Json::array();
        // Tiers are claimed in order, so one number holds the whole claim state: indexes up to
        // `lqInd` are taken.
        const int claimed = platform::checkedInt<int>(num(d, "lqInd"));
        Json shown = Json::array();
        // `tierOrder` yields 1-based tier numbers, hence the `i - 1`. The number travels with its
        // tier because the list position may differ from it, and the claim test and the claim
        // request both need the original one.
        for (int i : tierOrder(int(items.size()), claimed)) shown.push_back({{"index", i}, {"tier", items[size_t(i - 1)]}});
        ListView* rows = list("list_data");
        if (!rows) return;
        const double amount = num(d, "ljNum");
        const std::string unit = str(d, "unitName"), txtName = str(d, "txtName");
        // The page-wide values are captured by copy, so drawing a row does not depend on this
        // function's locals or on `d`.
        Com_listView::create(rows, shown, {}, [this, claimed, amount, unit, txtName](Widget* row, const Json& e, int, Com_listView&) {
            drawRow(row, e.value("tier", Json()), e.value("index", 0), claimed, amount, unit, txtName);
        });
        rows->refreshView();
    }

private:
    void drawRow(Widget* row, const Json& tier, int index, int claimed, double amount, const std::string& unit,
                 const std::string& txtName) {
        const std::string need = str(tier, "need");
        Text* first = rowLabel(row, "txt_desp");
        if (kind_.plain) {
            if (first) first->setString(need + "元");
        } else {
            // Only the rows of the pages with a unit have the second line.
            Text* second = rowLabel(row, "txt_desp2");
            if (first) first->setString(txtName);
            // A need of 100 reads "100个" or "100元宝" with a fixed unit; with `useUnitName` the unit
            // comes from the server's reply.
            if (second) second->setString(need + (kind_.useUnitName ? unit : kind_.needUnit));
            MyUtil::arrangeInRow({first, second}, 5);
        }
        auto* awards = kit::find<ListView>(row, "list_award");
        fillRewards(awards, tier.value("awards", Json()));
        ButtonDraw b;
        // The claimed test comes first, since a claimed tier normally still has its amount reached
        // and would offer its reward again. With `lqInd` 2, an amount of 50 and needs 10, 20, 50
        // and 100, rows 1 and 2 are claimed, row 3 can be claimed and row 4 leads to the go
        // action.
        if (index <= claimed) {
            b.title = "已领取";
            b.look = Look::Dimmed;
            b.onTap = [](Widget*) { notice("您已经领取过该奖励了."); };
        } else if (amount >= num(tier, "need")) {
            b.title = "领 取";
            b.glow = "btn_mid2";
            // The tap may come after the award list is gone, so it keeps a reference that is
            // locked at tap time instead of a raw pointer.
            engine::NodeRef awardsRef(awards);
            b.onTap = [this, index, awardsRef](Widget*) {
                send({{"cmd", "getLeijiAward"}, {"index", index}});
                auto list = awardsRef.lock();
                if (expectFlight(true, 0)) fly(cellsOf(dynamic_cast<ListView*>(list.get())));
            };
        } else {
            b.title = "前 往";
            const std::string screen = kind_.goScreen;
            b.onTap = [this, screen](Widget*) { go(screen); };
        }
        drawButton(button(row, "btn_get"), b);
    }

    TierKind kind_;
};

TierKind tierKind(std::string layout, std::string needUnit, bool useUnitName, std::string goScreen) {
    return TierKind{std::move(layout), std::move(needUnit), useUnitName, false, std::move(goScreen)};
}

}  // namespace activity

// `kind` is pasted directly behind `activity::`, so the argument must start with a name from that
// namespace. Its commas must stand inside parentheses, as braces alone do not keep the
// preprocessor from splitting the argument.
#define ACTIVITY_TIER_PAGE(Cls, kind)              \
    class Cls : public activity::TierPage {        \
    public:                                        \
        Cls() : TierPage(activity::kind) {}        \
    };                                             \
    CLIENT_REGISTER_PANEL(Cls)

ACTIVITY_TIER_PAGE(Panel_module_leijijh, tierKind("UI_module_leijijh", "个", false, ""))
ACTIVITY_TIER_PAGE(Panel_module_leijixiaofei, tierKind("UI_module_xiaofeileiji", "元宝", false, ""))
ACTIVITY_TIER_PAGE(Panel_module_day_huoyue, tierKind("UI_module_day_huoyue", "", true, "Panel_richang"))
ACTIVITY_TIER_PAGE(Panel_module_xunbao_times, tierKind("UI_module_xunbao_times", "", true, "Panel_lottery"))
ACTIVITY_TIER_PAGE(Panel_kaiqu_module_leiji, TierKind({"UI_kaiqu_module_leiji", "", false, true, ""}))
