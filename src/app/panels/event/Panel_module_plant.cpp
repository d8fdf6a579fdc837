// The daily routines: the tree watered for free and for yuanbao towards its gift, and the boss
// kills that open a daily draw and count days for cumulative rewards.
#include <string>
#include <vector>

#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

using namespace activity;

// Prepares the buttons of two daily pages as ButtonDraw values and applies them once their state
// is settled. On the tree page the timer, the price and the growth each shape one button, and a
// due gift then replaces both watering buttons, so drawing has to wait for that last step. The
// boss page maps its draw state and each day row to a title, a look and a tap. The helper below
// builds the shared form of a button that cannot act: dimmed, with a zero lock and a tap that
// shows a text instead of sending a request.
ButtonDraw noticeButton(const std::string& title, const std::string& text) {
    ButtonDraw b;
    b.title = title;
    b.look = Look::Dimmed;
    b.lock = 0;
    b.onTap = [text](Widget*) { activity::notice(text); };
    return b;
}

class Plant : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_plant"; }

    void draw(const Json& d) override {
        showRules(d);
        const Json items = listOf(d, "items");
        const std::vector<Com_item*> cells = fillGrid(list("list_show"), items, {3, 4, 10, 5});
        // The grid keeps no chance mark of its own: the entries with `prob` get it here.
        for (size_t i = 0; i < cells.size() && i < items.size(); ++i)
            if (items[i].is_object() && items[i].contains("prob") && !items[i]["prob"].is_null()) chanceBadge(cells[i]);
        const double grow = num(d, "grow"), big = num(d, "bigTree");
        if (auto* tree = control<ImageView>("img_tree"))
            tree->loadTexture("incrementalpic/img_shm" + std::to_string(treePicture(d.value("growDatas", Json()), grow)) + ".png");
        if (Widget* bg = control("img_barbg"))
            if (auto* bar = kit::find<LoadingBar>(bg, "sprite")) bar->setPercent(growPercent(grow, big));
        setText("txt_progress", str(d, "grow") + "/" + str(d, "bigTree"));

        // Reads the caption already on the button, because each ButtonDraw below brings its own
        // title. A missing button gives an empty one.
        const auto title = [this](const char* name) { return btn(name) ? btn(name)->getTitleText() : std::string(); };
        ButtonDraw free;
        free.title = title("btn_free");
        free.lock = 0;
        auto* count = label("txt_count");
        // Zero means that free watering is open now; any other value leads to the countdown
        // towards the next one.
        if (num(d, "timecon") == 0) {
            if (count) {
                // Stopped as well as hidden, since hiding the label alone would leave an old
                // countdown running on it.
                count->stopAllActions();
                count->setVisible(false);
            }
            setText("txt_count_desp", "当前可免费浇水");
            free.onTap = [this](Widget*) { send({{"cmd", "freePlant"}}); };
        } else {
            // No handler is set here, as the countdown beside the button already gives the reason.
            free.look = Look::Dimmed;
            setText("txt_count_desp", "距离下次免费浇水还剩");
            if (count) {
                // An earlier draw may have hidden the label while watering was free, so it is
                // shown again before the countdown starts.
                count->setVisible(true);
                const int64_t left = secondsUntil(num(d, "timecon"), num(d, "timeBreak"), deviceNow());
                MyUtil::showCountDown(count, double(left), [](double s) { return hmsText(platform::checkedInt<int64_t>(s)); });
            }
        }
        ButtonDraw paid;
        paid.title = title("btn_vcoin");
        paid.lock = 0;
        const WaterPrice price = waterPrice(num(d, "vctimes"), d.value("vcdatas", Json()));
        if (price.left) {
            setText("txt_vcoin_desp", "本次元宝浇水需要花费");
            // Both branches set the visibility, because the previous draw may have taken the other
            // one.
            if (Widget* t = control("txt_needvc")) t->setVisible(true);
            setText("txt_needvc", str(Json(price.price)) + "元宝");
            paid.onTap = [this](Widget*) { send({{"cmd", "vcoinPlant"}}); };
        } else {
            // The helper copies the caption into its result before paid is overwritten, so the
            // title survives the assignment.
            paid = noticeButton(paid.title, "明日可继续元宝浇水");
            setText("txt_vcoin_desp", "明日可继续元宝浇水");
            if (Widget* t = control("txt_needvc")) t->setVisible(false);
        }
        ButtonDraw gift;
        gift.title = title("btn_get");
        gift.lock = 0;
        // Reaching the target exactly is enough: 100 of 100 makes the gift due, 99 of 100 does
        // not.
        if (grow >= big) {
            gift.onTap = [this](Widget*) { send({{"cmd", "getLibao"}}); };
            // The due gift comes first: both watering buttons only point at it.
            free = noticeButton(free.title, "请先领取绿色礼包");
            paid = noticeButton(paid.title, "请先领取绿色礼包");
        } else {
            // Below the target the gift button names the growth still to be reached, and the
            // watering buttons keep what was worked out above.
            gift = noticeButton(gift.title, "成长值达到" + str(d, "bigTree") + "即可领取");
        }
        // Applied last, so a due gift has already replaced both watering buttons. Drawing them
        // earlier would leave their watering requests active.
        drawButton(btn("btn_free"), free);
        drawButton(btn("btn_vcoin"), paid);
        drawButton(btn("btn_get"), gift);
    }
};

class KillBoss : public EventPage {
protected:
    std::string layoutName() const override { return "UI_module_killboss"; }

    std::vector<const char*> hiddenAtBuild() const override { return {"txt_time", "txt_rule"}; }

    void draw(const Json& d) override {
        showRules(d);
        setText("txt_jisha", str(d, "jisha") + "只");
        setText("txt_leiji", str(d, "leiji") + "天");
        fillRewards(list("list_cjitem"), listOf(d, "cjitem"), {false});
        Json rows = Json::array();
        int i = 0;
        // The row number is stored beside the data because the claim request needs it; raising it
        // first makes the first row 1.
        for (const Json& r : listOf(d, "items")) rows.push_back({{"index", ++i}, {"row", r}});
        const double days = num(d, "leiji"), claimed = num(d, "ljlq");
        if (ListView* l = list("list_items")) {
            // The two day counts are captured by value and shared by the rows, so each is judged
            // against the same totals.
            Com_listView::create(l, rows, allAtOnce(), [this, days, claimed](Widget* row, const Json& e, int, Com_listView&) {
                drawRow(row, e["row"], e.value("index", 1), days, claimed);
            });
            l->refreshView();
        }
        ButtonDraw draw;
        draw.title = "抽取奖励";
        draw.lock = 0;
        // Three outcomes: an open draw sends the request, a finished one changes the caption and
        // has no tap, and too few kills keep the caption but lead elsewhere.
        switch (drawState(d)) {
            case Draw::Open:
                draw.onTap = [this](Widget*) { send({{"cmd", "choujiang"}}); };
                break;
            case Draw::Done:
                draw.title = "今日已抽奖";
                draw.look = Look::Dimmed;
                break;
            case Draw::TooFew:
                draw.look = Look::Dimmed;
                // Dimmed, yet still useful: the tap opens the boss panel, where the missing kills
                // can be made.
                draw.onTap = [](Widget*) { openWith("Panel_boss", {{"tab", 2}}); };
                break;
        }
        drawButton(btn("btn_cj"), draw);
    }

private:
    void drawRow(Widget* row, const Json& r, int index, double days, double claimed) {
        const double need = num(r, "need");
        setRowText(row, "txt_name", "累计领取" + str(r, "need") + "天可领");
        if (Widget* img = kit::find(row, "img_item")) {
            img->removeAllChildren();
            const Json a = r.is_object() && r.contains("awards") ? r["awards"] : Json();
            // Awards may be a list or a single entry. A list shows its first entry, so [A, B]
            // draws A; an empty list becomes null and draws nothing.
            const Json one = a.is_array() ? (a.empty() ? Json() : a[0]) : a;
            // The name field takes precedence and item is the fallback. The count is set just when
            // the entry has one.
            if (one.is_object())
                if (Com_item* c = MyUtil::showItem(img, one.contains("name") ? one["name"] : one.value("item", Json())))
                    if (one.contains("num")) c->setNum(one["num"]);
        }
        ButtonDraw b;
        b.title = "领  取";
        b.lock = 0;
        // The claimable state alone gets a glow and a handler. The other two are dimmed, and a row
        // not yet due keeps the claim caption.
        switch (dayRow(days, claimed, need, index)) {
            case DayRow::Claimable:
                b.glow = "btn_mid2";
                // The index is the row number counted from 1, not the number of days needed.
                b.onTap = [this, index](Widget*) { send({{"cmd", "leijilq"}, {"index", index}}); };
                break;
            case DayRow::Claimed:
                b.title = "已领取";
                b.look = Look::Dimmed;
                break;
            case DayRow::NotDue:
                b.look = Look::Dimmed;
                break;
        }
        drawButton(button(row, "btn_get"), b);
    }
};

}  // namespace
}  // namespace event

class Panel_module_plant : public event::Plant {};
CLIENT_REGISTER_PANEL(Panel_module_plant)
class Panel_module_killboss : public event::KillBoss {};
CLIENT_REGISTER_PANEL(Panel_module_killboss)
