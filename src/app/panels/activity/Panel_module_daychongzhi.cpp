// Today's recharge tiers, the spending gifts by date and the timed gift.
#include "app/panels/activity/Panel_module_daychongzhi.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace activity {

// Runs three pages: recharge tiers, spending gifts with one row per date, and a single gift behind
// a countdown. The free functions work out order, dates and claim state from plain values; the
// pages feed them from the server's answer and rebuild their widgets on each draw. Tap handlers
// carry the row's index from 1 and send it with the claim, so a reordered row still claims its own
// tier. wholeYuan divides by 100 and rounds down: 1999 gives 19, which leaves a tier of 20
// unreached.
long long wholeYuan(double hundredths) { return platform::checkedInt<long long>(std::floor(hundredths / 100)); }

// Starts at the first tier whose con is 0 and wraps round: con values 1, 1, 0, 0 give 3, 4, 1, 2.
// With no such tier the order stays 1 to n.
std::vector<int> rechargeTierOrder(const Json& tiers) {
    const int n = tiers.is_array() ? int(tiers.size()) : 0;
    int first = 1;
    for (int i = 1; i <= n; ++i)
        if (num(tiers[size_t(i - 1)], "con") == 0) {
            first = i;
            break;
        }
    return rotated(n, first);
}

// startTime is read as seconds and turned into a local date once; whole days are then added to
// that date, so month ends and clock changes cause no slip. A start on 30 January with 4 rows
// gives 1/30, 1/31, 2/1 and 2/2. No rows or a failed conversion gives an empty list.
std::vector<MonthDay> rowDates(int64_t startTime, int rows) {
    using namespace std::chrono;
    std::vector<MonthDay> out;
    const std::time_t t = std::time_t(startTime);
    std::tm local{};
    if (rows <= 0 || !localtime_r(&t, &local)) return out;
    const sys_days first{year_month_day{year(local.tm_year + 1900), month(unsigned(local.tm_mon + 1)), day(unsigned(local.tm_mday))}};
    for (int k = 0; k < rows; ++k) {
        const year_month_day d{first + days(k)};
        out.push_back({int(unsigned(d.month())), int(unsigned(d.day()))});
    }
    return out;
}

std::string monthDayText(MonthDay d) { return std::to_string(d.month) + "月" + std::to_string(d.day) + "日"; }

// The table is keyed by the day as decimal text: with {"2": 1}, day 2 is claimed and day 3 is not.
// A table that is no object, or a value other than the number 1, counts as unclaimed.
bool claimedOn(const Json& lqTable, int day) {
    if (!lqTable.is_object()) return false;
    auto it = lqTable.find(std::to_string(day));
    return it != lqTable.end() && it->is_number() && it->get<double>() == 1;
}

// Claimed is tested before missed, so a past day that was claimed does not read as missed. With
// actDay 3, an unclaimed day 2 is missed, day 3 glows once its sum is reached, and day 4 is bright
// without a glow.
GiftDay giftDay(bool claimed, int d, int actDay, bool reached) {
    if (claimed) return {"已领取", false, false};
    if (d < actDay) return {"已错过", false, false};
    return {"领  取", true, d == actDay && reached};
}

std::string timedGiftCount(double seconds) { return util::formatTimer(seconds, 9); }

namespace {

// Accepts null because drawTier passes the result of its lookup unchecked.
void passTouches(ListView* l) {
    if (!l) return;
    l->setItemsMargin(10);
    l->setSwallowTouches(false);
}

// ---- today's recharge tiers ----
class RechargeTiers : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_dayleichong"; }

    void onOpen(const PanelEvent& event) override {
        // Filled before the base open, so that a draw that follows replaces the placeholders and
        // not the other way round.
        emptyRows(list("list_lv"), 4);
        GiftPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_rule", str(d, "desp"));
        const long long yuan = wholeYuan(num(d, "cz"));
        setText("txt_hascz", std::to_string(yuan) + "元");
        const Json tiers = d.contains("money") && d["money"].is_array() ? d["money"] : Json::array();
        Json shown = Json::array();
        // The index is the tier's place in the answer, not on the screen. With con values 1, 0, 0
        // the top row is tier 2 and sends index 2.
        for (int i : rechargeTierOrder(tiers)) shown.push_back({{"index", i}, {"tier", tiers[size_t(i - 1)]}});
        ListView* rows = list("list_lv");
        if (!rows) return;
        auto grid = Com_listView::create(rows, shown, allAtOnce(), [this, yuan](Widget* row, const Json& e, int, Com_listView&) {
            drawTier(row, e["tier"], e.value("index", 0), yuan);
        });
        rows->refreshView();
        if (grid && !shown.empty()) grid->setSelected(1, true);
    }

private:
    void drawTier(Widget* row, const Json& tier, int index, long long yuan) {
        setRowText(row, "txt_lv", str(tier, "needlv") + "元");
        auto* awards = kit::find<ListView>(row, "list_award");
        passTouches(awards);
        const auto cells = heldCells(fillRewards(awards, tier.value("awards", Json()), {false}));
        ButtonDraw b;
        if (num(tier, "con") > 0) {
            b.title = "已领取";
            b.look = Look::Disabled;
        } else {
            // Compares whole yuan, the same figure as in txt_hascz, so the glow cannot disagree
            // with the amount on the page.
            const bool reached = double(yuan) >= num(tier, "needlv");
            b.title = "领 取";
            if (reached) b.glow = "btn_mid1";
            b.onTap = [this, index, reached, cells](Widget*) {
                send({{"cmd", "reqChongzhiAward"}, {"index", index}});
                kit::playClickSound();
                auto net = ctx().net();
                // The request has already gone out; this only decides on the flight, which needs a
                // reached tier and at least 4 free cells.
                if (reached && net && net->items().getLeftBagNum() > 3) fly(liveCells(cells));
            };
        }
        drawButton(button(row, "btn_get"), b);
    }
};

// ---- spending gifts by date ----
class SpendingGifts : public ActivityPage {
protected:
    std::string layoutName() const override { return "UI_module_xfsongli"; }

    void draw(const Json& d) override {
        setRich("img_pos1", endDateText(d.value("endTime", Json())));
        if (d.contains("ruleDesp") && d["ruleDesp"].is_string()) setRich("img_pos2", d["ruleDesp"].get<std::string>());
        Text* head = label("txt_num_");
        Text* value = label("txt_num");
        const std::string unit = str(d, "unitName");
        if (head) head->setString("当前" + str(d, "txtName"));
        if (value) value->setString(str(d, "ljNum") + unit);
        // Has to follow both setString calls, because the width of each label depends on its text.
        MyUtil::arrangeInRow({head, value}, 5);

        const Json items = d.contains("items") && d["items"].is_array() ? d["items"] : Json::array();
        const auto dates = rowDates(platform::checkedInt<int64_t>(num(d, "startTime")), int(items.size()));
        const Json lq = d.value("lqTable", Json());
        const int actDay = platform::checkedInt<int>(num(d, "actDay"));
        const double amount = num(d, "ljNum");
        Json shown = Json::array();
        for (size_t i = 0; i < items.size(); ++i) {
            const int day = int(i) + 1;
            // rowDates may return an empty list, so a row without a date gets blank text instead
            // of an index past the end.
            const std::string date = i < dates.size() ? monthDayText(dates[i]) : std::string();
            shown.push_back({{"day", day}, {"date", date}, {"claimed", claimedOn(lq, day)}, {"row", items[i]}});
        }
        ListView* rows = list("list_data");
        if (!rows) return;
        Com_listView::create(rows, shown, allAtOnce(), [this, actDay, amount, unit](Widget* row, const Json& e, int, Com_listView&) {
            const Json& item = e["row"];
            const int day = e.value("day", 0);
            setRowText(row, "txt_time", e.value("date", std::string()));
            setRowText(row, "txt_desp", "消费" + str(item, "needVcoin") + unit + "可领取");
            fillRewards(kit::find<ListView>(row, "list_award"), item.value("awards", Json()), {false});
            // The glow needs both today's row and the sum: on actDay 3 with ljNum 500, day 3 glows
            // at a needVcoin of 300 but not at 600.
            const GiftDay g = giftDay(e.value("claimed", false), day, actDay, amount >= num(item, "needVcoin"));
            ButtonDraw b;
            b.title = g.title;
            b.look = g.bright ? Look::Bright : Look::Dimmed;
            if (g.glow) b.glow = "btn_mid1";
            b.onTap = [this, day](Widget*) { send({{"cmd", "getAward"}, {"index", day}}); };
            drawButton(button(row, "btn_get"), b);
        });
        rows->refreshView();
    }
};

// ---- the timed gift ----
class TimedGift : public GiftPage {
protected:
    std::string layoutName() const override { return "UI_module_ontime"; }

    void onOpen(const PanelEvent& event) override {
        // Saved before a draw can recolour the label: the open and claimed states set their own
        // colours, and the countdown state puts this one back.
        if (Text* count = label("txt_count")) countColour_ = count->getTextColor();
        GiftPage::onOpen(event);
    }

    void draw(const Json& d) override {
        showEnd(d);
        setText("txt_rule", str(d, "desp"));
        const Json award = d.value("award", Json());
        if (Widget* img = control("img_libao"))
            if (Com_item* c = MyUtil::showItem(img, rewardItem(award, roleJob(), roleGender()))) {
                if (award.is_object() && award.contains("num")) c->setNum(award["num"]);
                c->setScale(1.5f);
            }
        Text* count = label("txt_count");
        // Ends what an earlier draw left running on the label. A leftover countdown could
        // otherwise overwrite the status text, for example when lqcon turns from 0 to 1.
        if (count) count->stopAllActions();
        const int state = platform::checkedInt<int>(num(d, "lqcon"));
        ButtonDraw b;
        b.lock = 0;
        b.title = btn("btn_lingqu") ? btn("btn_lingqu")->getTitleText() : std::string();
        if (state == 0) {
            setText("txt_desp", "领取倒计时:");
            b.look = Look::Dimmed;
            b.onTap = [](Widget*) { notice("领取时间未到"); };
            if (count) {
                count->setTextColor(countColour_);
                // A negative count is raised to 0, so the countdown does not start below zero.
                MyUtil::showCountDown(count, std::max(0.0, num(d, "count")), [](double s) { return timedGiftCount(s); });
            }
        } else {
            // An lqcon of 1 is claimable; other nonzero values show as claimed, and their button
            // gets no tap handler.
            const bool open = state == 1;
            setText("txt_desp", "当前领取状态:");
            if (count) {
                count->setString(open ? "可领取" : "已领取");
                count->setTextColor(open ? engine::Color3B{0x00, 0xFF, 0x00} : engine::Color3B{0xFF, 0xFF, 0x00});
            }
            b.look = open ? Look::Bright : Look::Dimmed;
            if (open) b.onTap = [this](Widget*) { send({{"cmd", "reqLingqu"}}); };
        }
        drawButton(btn("btn_lingqu"), b);
    }

private:
    engine::Color3B countColour_;
};

}  // namespace
}  // namespace activity

// The page classes are local to this source file, so empty subclasses give them the global names
// used for registration.
class Panel_module_daychongzhi : public activity::RechargeTiers {};
CLIENT_REGISTER_PANEL(Panel_module_daychongzhi)
class Panel_module_xfsongli : public activity::SpendingGifts {};
CLIENT_REGISTER_PANEL(Panel_module_xfsongli)
class Panel_module_ontime : public activity::TimedGift {};
CLIENT_REGISTER_PANEL(Panel_module_ontime)
