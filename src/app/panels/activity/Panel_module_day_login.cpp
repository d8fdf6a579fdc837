// The day calendars: daily login (make-up claims, a recharge condition), daily recharge and daily
// online time. One class reads its kind; the rules are in Panel_module_day_login.h.
#include "app/panels/activity/Panel_module_day_login.h"

#include <cmath>
#include <map>
#include <string>

#include "app/core/CString.h"
#include "app/panels/activity/ActivityPage.h"
#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace activity {

// Draws a calendar of activity days and claims a single day or the total reward. Free functions
// settle row order, button look and the expected result of a tap from plain values; DayCalendar
// applies them to widgets, with its CalendarKind choosing rules, layout and claim command. Each
// draw rebuilds the rows, and each row's tap carries its day and state to tapDay. calendarOrder
// looks for the first day with con 0 or 1 and rotates the list to it: con values 2, 2, 0, 1 give
// the order 3, 4, 1, 2. If there is no such day, it starts at day 1.
std::vector<int> calendarOrder(const Json& awards) {
    const int n = awards.is_array() ? int(awards.size()) : 0;
    int first = 1;
    for (int d = 1; d <= n; ++d) {
        const double con = num(awards[size_t(d - 1)], "con");
        if (con == 0 || con == 1) {
            first = d;
            break;
        }
    }
    return rotated(n, first);
}

// The first matching test wins: claimed, future, claimable, missed, then today. A future day with
// con 1 is therefore still drawn as future. On day 5 of a login calendar, day 3 with con 0 is
// offered as a make-up if canbl is set and is disabled if not.
DayRow dayRow(Calendar kind, int d, int s, int con, bool canbl) {
    DayRow r;
    if (con >= 2) {
        r.title = "已领取";
        r.look = Look::Disabled;
        r.tappable = false;
        return r;
    }
    if (d > s) {
        r.keepLayout = true;
        r.look = Look::Dimmed;
        return r;
    }
    if (con == 1) {
        r.title = "领 取";
        r.glow = true;
        return r;
    }
    if (d < s) {
        // Online days can be made up whatever canbl says, login days need the flag, and missed
        // recharge days keep the layout's look.
        const bool makeUp = kind == Calendar::Online || (kind == Calendar::Login && canbl);
        if (kind == Calendar::Recharge) {
            r.keepLayout = true;
            r.look = Look::Dimmed;
        } else if (makeUp) {
            r.title = "可补领";
            r.glow = true;
            r.price = true;
            r.makeUp = true;
        } else {
            r.title = "领 取";
            r.look = Look::Disabled;
            r.tappable = false;
        }
        return r;
    }
    // Today, not earned.
    if (kind == Calendar::Login) {
        r.title = "前往充值";
        r.tap = DayTap::ClaimThenRecharge;
    } else {
        r.title = "领 取";
        r.look = Look::Dimmed;
    }
    return r;
}

// Predicts the result from what the client knows. More than 2 free cells means at least 3. With
// that space on day 5 of a login calendar, day 3 with con 0 gives Fly at 300 yuanbao and None at
// 299. Day 5 itself with con 0 gives Recharge however full the bag is.
DayGuess dayGuess(Calendar kind, int d, int s, int con, int free, long long vcoin) {
    if (kind == Calendar::Recharge) return con == 1 && d <= s && free > 2 ? DayGuess::Fly : DayGuess::None;
    if (con == 1 && d <= s && free > 2) return DayGuess::Fly;
    if (con == 0 && d < s && vcoin >= kMakeUpVcoin && free > 2) return DayGuess::Fly;
    if (kind == Calendar::Login && con == 0 && d == s) return DayGuess::Recharge;
    return DayGuess::None;
}

// Both divisions round down to whole units: a cz of 1250 shows 12, and an onlineToday of 3599
// shows 59 minutes.
std::string calendarAmount(Calendar kind, const Json& d) {
    switch (kind) {
        case Calendar::Login: return str(d, "allcon") + " 天";
        case Calendar::Recharge: return kit::numberText(std::floor(num(d, "cz") / 100)) + " 元";
        case Calendar::Online: return kit::numberText(std::floor(num(d, "onlineToday") / 60)) + " 分钟";
    }
    return {};
}

namespace {

struct CalendarKind {
    Calendar kind;
    const char* layout;
    const char* claim;
};

class DayCalendar : public ActivityPage {
public:
    explicit DayCalendar(CalendarKind k) : k_(k) {}

protected:
    std::string layoutName() const override { return k_.layout; }
    int placeholderRows() const override { return 0; }

    void onOpen(const PanelEvent& event) override {
        if (ListView* days = list("list_lianxu")) {
            // The first row's title and touch state have to be read before emptyRows rebuilds the
            // list and draws restyle the buttons. Rows with keepLayout use them later; without a
            // row or button the field defaults stand.
            if (!days->getItems().empty())
                if (Button* b = button(days->getItems()[0].get(), "btn_get")) {
                    layoutTitle_ = b->getTitleText();
                    layoutTouch_ = b->isTouchEnabled();
                }
            emptyRows(days, 4);
        }
        ActivityPage::onOpen(event);
    }

    void draw(const Json& d) override {
        if (!d.contains("awards") || !d["awards"].is_array()) return;
        const Json& awards = d["awards"];
        const int n = int(awards.size());
        const int s = platform::checkedInt<int>(num(d, "svrday"));
        const bool filter = k_.kind != Calendar::Recharge;
        const bool login = k_.kind == Calendar::Login;
        if (Text* t = label("txt_time")) t->setString(endDateText(d.value("endTime", Json())));
        if (k_.kind != Calendar::Online) kit::setText(label("txt_rule"), str(d, "desp"));
        if (Text* t = label("txt_leiji_num")) t->setString(calendarAmount(k_.kind, d));
        if (Text* t = label("txt_cur_day")) t->setString("当前活动第" + str(d, "svrday") + "天");
        if (Text* t = label("txt_ljdays"); t && login) t->setString("累计领取" + std::to_string(n) + "天领取额外奖励");

        Json shown = Json::array();
        // Rotation breaks the link between position and day, so the day number travels with its
        // row; it becomes the row's label and claim index.
        for (int day : calendarOrder(awards)) shown.push_back({{"flag", day}, {"row", awards[size_t(day - 1)]}});
        const bool canbl = isSet(d, "canbl") && d["canbl"].is_boolean();
        const std::string price = str(d, "needvcoin");
        const double needcz = num(d, "needcz");
        ListView* days = list("list_lianxu");
        if (days) {
            // The callback copies s, canbl, price, needcz and filter, so it holds no reference to
            // this draw's locals or to the answer.
            auto grid = Com_listView::create(days, shown, allAtOnce(), [=, this](Widget* row, const Json& e, int, Com_listView&) {
                drawDay(row, e["row"], e.value("flag", 0), s, canbl, price, needcz, filter);
            });
            days->refreshView();
            if (grid && n > 0) grid->setSelected(1, true);
        }

        fillRewards(list("list_awards"), d.value("allawd", Json()), {filter});
        ButtonDraw total;
        total.title = titleOf("btn_get_zong");
        const int allcon = platform::checkedInt<int>(num(d, "allcon"));
        if (totalClaimable(allcon, n)) {
            total.glow = "btn_big2";
            total.lock = 0;
            total.onTap = [this, n](Widget*) {
                // The total uses the same command as the days, with the index after the last one:
                // 7 rows send 8.
                send({{"cmd", k_.claim}, {"index", n + 1}});
                kit::playClickSound();
            };
        } else {
            total.look = Look::Disabled;
        }
        drawButton(control<Button>("btn_get_zong"), total);
    }

private:
    std::string titleOf(const std::string& name) const {
        auto* b = control<Button>(name);
        return b ? b->getTitleText() : std::string();
    }

    void drawDay(Widget* row, const Json& day, int d, int s, bool canbl, const std::string& price, double needcz, bool filter) {
        const std::string_view numeral = CString::Nums(d);
        setRowText(row, "txt_day", "第" + (numeral.empty() ? std::to_string(d) : std::string(numeral)) + "天");
        if (k_.kind == Calendar::Login && needcz > 0) setRowText(row, "txt_need_time", "充值" + kit::numberText(needcz) + "元可领取");
        auto* awards = kit::find<ListView>(row, "list_award");
        if (awards) {
            awards->setItemsMargin(10);
            awards->setSwallowTouches(false);
        }
        const auto cells = fillRewards(awards, day.value("awd", Json()), {filter});
        // A later draw may replace these cells before the tap comes, so the handler keeps weak
        // references instead of pointers.
        const std::vector<engine::NodeRef> refs = heldCells(cells);

        const int con = platform::checkedInt<int>(num(day, "con"));
        const DayRow look = dayRow(k_.kind, d, s, con, canbl);
        if (Text* need = rowLabel(row, "txt_need")) {
            need->setVisible(look.price);
            if (look.price && k_.kind == Calendar::Login) need->setString(price);
        }
        ButtonDraw b;
        b.title = look.keepLayout ? layoutTitle_ : look.title;
        // On rows that keep the layout, dimming applies only if the layout's button took touches;
        // otherwise the row is disabled.
        b.look = look.keepLayout ? (layoutTouch_ ? Look::Dimmed : Look::Disabled) : look.look;
        if (look.glow) b.glow = "btn_mid1";
        if (look.tappable)
            b.onTap = [this, d, s, con, refs](Widget*) { tapDay(d, s, con, refs); };
        drawButton(button(row, "btn_get"), b);
    }

    // Sends the claim, then acts on the guess without waiting for the reply. d, s and con date
    // from the draw that built the row, while bag space and yuanbao are read at the tap.
    void tapDay(int d, int s, int con, const std::vector<engine::NodeRef>& refs) {
        send({{"cmd", k_.claim}, {"index", d}});
        kit::playClickSound();
        auto net = ctx().net();
        // Without a network client both amounts count as 0. That rules out a flight, but today's
        // unearned login day can still open the recharge screen.
        const int free = net ? net->items().getLeftBagNum() : 0;
        const long long vcoin = net ? net->character()->mCharacter.mVCoin.value_or(0) : 0;
        switch (dayGuess(k_.kind, d, s, con, free, vcoin)) {
            case DayGuess::Fly: fly(liveCells(refs)); break;
            case DayGuess::Recharge: openScreen("Panel_chongzhi"); break;
            case DayGuess::None: break;
        }
    }

    CalendarKind k_;
    std::string layoutTitle_ = "领 取";
    bool layoutTouch_ = true;
};

}  // namespace
}  // namespace activity

// Each use fixes the rules, the layout and the claim command together, since the command sent must
// belong to the calendar shown.
#define ACTIVITY_CALENDAR(Cls, kind, layout, claim)                                   \
    class Cls : public activity::DayCalendar {                                        \
    public:                                                                           \
        Cls() : DayCalendar({activity::Calendar::kind, layout, claim}) {}             \
    };                                                                                \
    CLIENT_REGISTER_PANEL(Cls)

ACTIVITY_CALENDAR(Panel_module_day_login, Login, "UI_module_day_login", "getLoginAward")
ACTIVITY_CALENDAR(Panel_module_daycz, Recharge, "UI_module_daycz", "getAward")
ACTIVITY_CALENDAR(Panel_module_online, Online, "UI_module_online", "getOnlineAward")
