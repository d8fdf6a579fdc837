// The ranking pages: the type `Panel_module_rank`, its members and the two recharge rankings.
// One page class reads a table row of how each module differs.
#include <string>
#include <utility>

#include "app/panels/activity/ActivityPage.h"
#include "app/panels/activity/RankRules.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;
namespace activity {

// How one ranking module differs from the others. The defaults describe the plain type page, so
// each builder below sets only its deviations; changing a default here changes every page that
// does not override it.
struct RankKind {
    std::string layout;
    RankStyle style;
    enum class Time { Rich, Plain, MergedDays } time = Time::Rich;
    enum class Own { Pair, Fabao, Line } own = Own::Pair;
    std::string lineSuffix;  // Own::Line: after ljNum, before the place
    std::string claimCmd = "getRankAward";
    std::string goScreen;    // empty: the go request
};

// The starting point of the other builders, and by itself the complete description of a page that
// differs in layout only.
RankKind typeKind(std::string layout) {
    RankKind k;
    k.layout = std::move(layout);
    return k;
}

// Shares its layout with `Panel_module_rank`, but looks up a holder for each row by row number,
// even where the row covers several places.
RankKind rank2Kind() {
    RankKind k = typeKind("UI_module_rank");
    k.style.holder = RankStyle::Holder::Numbered;
    k.style.filterGender = false;
    return k;
}

RankKind rankkbKind() {
    RankKind k = typeKind("UI_module_rank");
    k.style.holder = RankStyle::Holder::PlaceBare;
    // Offers the claim on the single row whose band contains the own place, instead of asking for
    // an exact match with a row's last place.
    k.style.bandClaim = true;
    k.style.filterGender = false;
    return k;
}

RankKind fabaoKind() {
    RankKind k = typeKind("UI_module_rankFabao");
    k.style.holder = RankStyle::Holder::PlaceBare;
    k.style.holderNameOnly = true;
    // The prefix is the entire participation text here; no amount is added to it.
    k.style.participationFixed = true;
    k.style.participationPrefix = "穿戴法宝即可领取";
    k.own = RankKind::Own::Fabao;
    return k;
}

RankKind huoyueKind() {
    RankKind k = typeKind("UI_module_huoyue");
    k.style.holder = RankStyle::Holder::Numbered;
    k.style.useUnitName = false;
    // Prefix and suffix enclose the required amount: a `minLjNum` of 100 gives "活跃度达到100可领".
    k.style.participationPrefix = "活跃度达到";
    k.style.participationSuffix = "可领";
    k.style.filterGender = false;
    k.time = RankKind::Time::Plain;
    k.own = RankKind::Own::Line;
    k.lineSuffix = " ，";
    k.claimCmd = "getHuoYueAward";
    k.goScreen = "Panel_richang";
    return k;
}

// The two recharge rankings differ in only two points, both decided by `merged`: how the time is
// written and whether rewards are filtered by gender. Anything else set here affects both pages.
RankKind chongzhiKind(bool merged) {
    RankKind k = typeKind("UI_hequ_chongzhi");
    k.style.holder = RankStyle::Holder::Numbered;
    k.style.useUnitName = false;
    k.style.fixedUnit = "元宝";
    k.style.participationPrefix = "充值";
    k.style.participationSuffix = "元宝可领";
    k.style.filterGender = !merged;
    k.time = merged ? RankKind::Time::MergedDays : RankKind::Time::Plain;
    k.own = RankKind::Own::Line;
    k.lineSuffix = " 元宝，";
    k.claimCmd = "getChongzhiAward";
    k.goScreen = "Panel_chongzhi";
    return k;
}

class RankPage : public ActivityPage {
public:
    explicit RankPage(RankKind kind) : kind_(std::move(kind)) {}

protected:
    std::string layoutName() const override { return kind_.layout; }

    // The row views are worked out from the whole push before the list is built, since band,
    // holder and button depend on neighbouring rows and on the own place, which a single item does
    // not carry. Views and items pass the same array test, so they match one to one.
    void draw(const Json& d) override {
        drawTime(d);
        drawOwn(d);
        const auto views = activity::rankRows(d, kind_.style);
        const Json items = d.contains("items") && d["items"].is_array() ? d["items"] : Json::array();
        ListView* rows = list("list_data");
        if (!rows) return;
        // The callback holds its own copy of the views, so it does not depend on this function's
        // locals still existing when a row is filled.
        Com_listView::create(rows, items, {}, [this, views](Widget* row, const Json& item, int n, Com_listView&) {
            // `n` counts from 1 while the views count from 0; a row number outside the views is
            // left undrawn.
            if (n < 1 || size_t(n) > views.size()) return;
            drawRow(row, item, n, views[size_t(n - 1)]);
        });
        rows->refreshView();
    }

private:
    // Merged pages derive their text from the push as a whole, plain pages show the end date
    // alone, and rich pages fill two areas: the rule, if sent, and the date.
    void drawTime(const Json& d) {
        if (kind_.time == RankKind::Time::MergedDays) {
            if (Text* t = label("txt_time")) t->setString(activity::mergedDayText(d));
            return;
        }
        const std::string date = activity::endDateText(d.value("endTime", Json()));
        if (kind_.time == RankKind::Time::Plain) {
            if (Text* t = label("txt_time")) t->setString(date);
            return;
        }
        if (d.contains("ruleDesp") && d["ruleDesp"].is_string()) setRich("img_pos2", d["ruleDesp"].get<std::string>());
        std::string time = date;
        // The claim day is appended to the date as a yellow note, and left out when the field is
        // missing or null.
        if (d.contains("lingquDay") && !d["lingquDay"].is_null())
            time += "<font color='#FFFF00'>(注：" + activity::str(d["lingquDay"]) + "可领取奖励)</font>";
        setRich("img_pos1", time);
    }

    void drawOwn(const Json& d) {
        if (kind_.own == RankKind::Own::Line) {
            if (Text* t = label("txt_leiji_num")) t->setString(activity::rankLine(d, kind_.lineSuffix));
            return;
        }
        Text* head = label("txt_num_");
        Text* value = label("txt_num");
        if (kind_.own == RankKind::Own::Pair) {
            if (head) head->setString("当前" + activity::str(d, "txtName"));
            // The unit goes into the suffix, after the amount: 300 with the unit 级 gives "300级 ，"
            // followed by the place.
            if (value) value->setString(activity::rankLine(d, activity::str(d, "unitName") + " ，"));
            MyUtil::arrangeInRow({head, value}, 5);
            return;
        }
        const NetItem* weapon = kit::netItem(-60);
        Text* cores = label("txt_num2_");
        // Without the item the heading says that none is owned, and the two labels after it are
        // set to empty text so that no earlier numbers remain.
        if (head) head->setString("当前法宝:" + activity::fabaoText(weapon));
        if (value) {
            value->setString(weapon ? " 增幅等级" + std::to_string(weapon->mLuck) + "级" : "");
            value->setTextColor({0xff, 0xc6, 0x7a});
        }
        if (cores) {
            cores->setString(weapon ? " 附魔魔核总等级" + std::to_string(activity::fabaoCoreTotal()) + "级" : "");
            cores->setTextColor({0xff, 0xc6, 0xaa});
        }
        // Comes last, when all three texts are final, so that the row is arranged for what the
        // labels actually show.
        MyUtil::arrangeInRow({head, value, cores}, 5);
    }

    void drawRow(Widget* row, const Json& item, int n, const activity::RankRowView& v) {
        setRowText(row, "txt_desp2", "");
        setRowText(row, "txt_desp", v.band);
        setRowText(row, "txt_desp2", v.holder);
        activity::ButtonDraw b;
        if (v.button == activity::RankButton::Claim || v.button == activity::RankButton::Claimed) {
            const bool claimed = v.button == activity::RankButton::Claimed;
            b.title = claimed ? "已领取" : "领 取";
            b.look = claimed ? activity::Look::Dimmed : activity::Look::Bright;
            if (!claimed) b.glow = "btn_mid2";
            const std::string cmd = kind_.claimCmd;
            // `n` is sent as it is, so the server receives the row number counted from 1. A
            // claimed row is dimmed but keeps this same action.
            b.onTap = [this, cmd, n](Widget*) { send({{"cmd", cmd}, {"index", n}}); };
        } else {
            b.title = "前 往";
            b.look = v.button == activity::RankButton::GoDimmed ? activity::Look::Dimmed : activity::Look::Bright;
            const std::string screen = kind_.goScreen;
            // The dimmed look does not remove the action: both go buttons lead to the same target,
            // and an empty `screen` means the go request.
            b.onTap = [this, screen](Widget*) { go(screen); };
        }
        activity::drawButton(button(row, "btn_get"), b);
        activity::fillRewards(kit::find<ListView>(row, "list_award"), item.value("awards", Json()),
                              {.filterGender = kind_.style.filterGender});
    }

    RankKind kind_;
};

}  // namespace activity

// `kind` is a call written without its namespace, because the macro puts `activity::` in front of
// it; a builder from elsewhere would not compile here. The class itself is created at global
// scope, under the name that gets registered.
#define ACTIVITY_RANK_PAGE(Cls, kind)              \
    class Cls : public activity::RankPage {                  \
    public:                                        \
        Cls() : RankPage(activity::kind) {}                  \
    };                                             \
    CLIENT_REGISTER_PANEL(Cls)

// One line for each registered page. To add a ranking, give it a builder above, or `typeKind` with
// its layout, and list it here.
ACTIVITY_RANK_PAGE(Panel_module_rank, typeKind("UI_module_rank"))
ACTIVITY_RANK_PAGE(Panel_module_rankcz, typeKind("UI_module_rankcz"))
ACTIVITY_RANK_PAGE(Panel_module_rankhy, typeKind("UI_module_rankhy"))
ACTIVITY_RANK_PAGE(Panel_module_rankxf, typeKind("UI_module_rankxf"))
ACTIVITY_RANK_PAGE(Panel_module_rank2, rank2Kind())
ACTIVITY_RANK_PAGE(Panel_module_rankkb, rankkbKind())
ACTIVITY_RANK_PAGE(Panel_module_rankFabao, fabaoKind())
ACTIVITY_RANK_PAGE(Panel_module_huoyue, huoyueKind())
ACTIVITY_RANK_PAGE(Panel_module_chongzhi, chongzhiKind(false))
ACTIVITY_RANK_PAGE(Panel_hequ_chongzhi, chongzhiKind(true))
