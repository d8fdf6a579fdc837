// The welfare pages of coming back and of time: daily sign-in, fifteen-day login, online time
// and offline experience.
#include <map>
#include <string>
#include <vector>

#include "app/panels/welfare/FuliPage.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/util/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using activity::ButtonDraw;
using activity::Look;
using platform::Json;
using fuli::alive;
using fuli::image;
using fuli::refs;

namespace {

// Rows of a list, each given its entry and its position in the server's list.
Json positioned(const Json& rows, const std::vector<int>& order) {
    Json out = Json::array();
    for (int i : order) out.push_back({{"index", i}, {"row", rows[size_t(i - 1)]}});
    return out;
}

// Jumps a list so that item `index` (from 0) is the first one shown.
void showFirst(ListView* view, int index) {
    if (!view || view->getItems().empty()) return;
    view->refreshView();
    view->jumpToItem(size_t(index), {0, 1}, {0, 1});
}

}  // namespace

// ---- daily sign-in ----
class Panel_fuli_qiandao : public FuliPage {
protected:
    void placeholders() override { emptyRows("list_qiandao", 3); }

    void draw(const Json& r) override {
        const long long times = fuli::integer(r, "qdtimes");
        const bool signedToday = fuli::integer(r, "qdtoday") != 0;
        setText("txt_qiandao", std::to_string(times));
        Com_item* daily = fuli::showBareItem(control("img_daily"), 10026, false);
        if (daily) daily->setItemBgVisible(false);
        engine::NodeRef dailyRef(daily);
        ButtonDraw sign;
        sign.title = signedToday ? "已签到" : "签到";
        sign.look = signedToday ? Look::Disabled : Look::Bright;
        sign.onTap = [this, signedToday, dailyRef](Widget*) {
            send("reqQiandao", {{"src", name()}});
            if (auto* c = asItemCell(dailyRef.lock().get()); c && activity::expectFlight(!signedToday, 1))
                MyUtil::flyItemsToBag({c});
        };
        activity::drawButton(button("btn_qiandao"), sign);

        const Json tiers = fuli::listOf(r, "qiandao");
        ListView* view = list("list_qiandao");
        if (!view) return;
        Com_listView::create(view, positioned(tiers, fuli::signInOrder(tiers)), activity::allAtOnce(),
                             [this, times](Widget* row, const Json& e, int, Com_listView&) {
                                 drawTier(row, e["row"], e.value("index", 0), times);
                             });
        view->refreshView();
    }

private:
    void drawTier(Widget* row, const Json& tier, int index, long long times) {
        const long long days = fuli::integer(tier, "days");
        fuli::setChildText(row, "txt_times", std::to_string(days) + "次");
        ListView* awards = fuli::childList(row, "list_award");
        const auto cells = refs(fuli::showAwards(awards, fuli::listOf(tier, "awards")));
        ButtonDraw b;
        if (fuli::integer(tier, "con") > 0) {
            b.title = "已领取";
            b.look = Look::Disabled;
        } else {
            const bool reached = times >= days;
            b.title = "领 取";
            if (reached) b.glow = "btn_mid3";
            b.onTap = [this, index, reached, cells](Widget*) {
                send("reqQiandaoAward", {{"index", index}, {"src", name()}});
                fuli::click();
                if (activity::expectFlight(reached, 4)) activity::fly(alive(cells));
            };
        }
        activity::drawButton(fuli::childButton(row, "btn_get"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_qiandao)

// ---- fifteen-day login ----
class Panel_fuli_fifteen : public FuliPage {
protected:
    void placeholders() override {
        emptyRows("list_days", 5);
        for (const auto& [name, delta] : {std::pair{"btn_left", -1}, std::pair{"btn_right", 1}})
            if (Button* b = button(name))
                b->addClickEventListener([this, delta = delta](Widget*) {
                    counter_ = fuli::stepCounter(counter_, delta, rowCount(), 5);
                    showFirst(list("list_days"), counter_);
                    fuli::click();
                });
        activity::drawButton(button("btn_get"), fuli::look(titleOf("btn_get"), Look::Dimmed));
    }

    void draw(const Json& r) override {
        data_ = r;
        recorded_.clear();
        preselected_ = fuli::fifteenPreselect(r);
        const Json days = fuli::listOf(r, "fifteen");
        setText("txt_ljdays", std::to_string(fuli::integer(r, "ljdays")) + "天");
        ListView* view = list("list_days");
        if (!view) return;
        std::vector<int> order;
        for (int i = 1; i <= int(days.size()); ++i) order.push_back(i);
        auto grid = Com_listView::create(view, positioned(days, order), activity::allAtOnce(),
                                         [](Widget* cell, const Json& e, int, Com_listView&) {
                                             const Json& day = e["row"];
                                             const std::string n = activity::str(day, "days");
                                             fuli::setChildText(cell, "txt_day", n);
                                             image(fuli::child(cell, "img_iname"), "img_4zi_" + n + ".png");
                                             fuli::showBareItem(fuli::child(cell, "img_item"), day.value("show", Json()));
                                         });
        if (!grid) return;
        view->refreshView();
        grid->addSelectListener([this](Widget*, const Json& e, int, Com_listView&) { select(e.value("index", 0), true); }, {});
        drawClaim();
        if (preselected_ >= 1 && preselected_ <= int(days.size())) {
            grid->setSelected(preselected_, true);
            select(preselected_, false);
        }
    }

    void onAction(const std::string& action, const Json& push) override {
        if (action != "resFifAwards") return;
        const Json& r = push.contains("result") ? push["result"] : Json();
        if (!r.is_object()) return;
        const std::string pos = std::to_string(selected_);
        image(control("img_bigday"), "shuzi_" + pos + ".png");
        fuli::showAwards(list("list_award"), fuli::listOf(r, "curAwards"));
        image(control("img_bgday"), "img_15tnr_" + pos + ".png");
        showLarge(r.value("show", Json()));
        glowClaim(fuli::integer(r, "ljdays") >= selected_ && fuli::integer(r, "con", 1) <= 0);
    }

private:
    int rowCount() const { return int(fuli::listOf(data_, "fifteen").size()); }


    void select(int pos, bool tapped) {
        selected_ = pos;
        if (pos != preselected_) {
            send("reqFifAward", {{"tab", pos}});
            return;
        }
        if (tapped) fuli::click();
        const Json& day = fuli::at(fuli::listOf(data_, "fifteen"), pos - 1);
        const std::string n = activity::str(day, "days");
        image(control("img_bigday"), "shuzi_" + n + ".png");
        recorded_[pos] = refs(fuli::showAwards(list("list_award"), fuli::listOf(data_, "curAwards")));
        image(control("img_bgday"), "img_15tnr_" + n + ".png");
        showFirst(list("list_days"), fuli::jumpIndex(pos, rowCount(), 5));
        showLarge(day.value("show", Json()));
        glowClaim(fuli::integer(data_, "ljdays") >= fuli::integer(day, "days") && fuli::integer(day, "con", 1) <= 0);
    }

    void showLarge(const Json& item) {
        if (Com_item* c = fuli::showBareItem(control("img_show"), item)) c->setScale(1.4f);
    }

    void glowClaim(bool on) {
        Button* b = button("btn_get");
        if (!b) return;
        fuli::glow(b, on ? "btn_big2" : "");
        b->setBright(on);
    }

    // The claim button's tap: bound once per record, reads the selection when tapped.
    void drawClaim() {
        ButtonDraw b = fuli::look(titleOf("btn_get"), Look::Dimmed);
        b.onTap = [this](Widget*) {
            const int pos = selected_;
            send("reqLoginAward", {{"index", pos}});
            fuli::click();
            const Json& day = fuli::at(fuli::listOf(data_, "fifteen"), pos - 1);
            const bool open = fuli::integer(data_, "ljdays") >= pos && day.is_object() && fuli::integer(day, "con", 1) == 0;
            auto it = recorded_.find(pos);
            if (it != recorded_.end() && activity::expectFlight(open, 4)) activity::fly(alive(it->second));
        };
        activity::drawButton(button("btn_get"), b);
    }

    Json data_ = Json::object();
    int selected_ = 1;
    int preselected_ = 0;
    int counter_ = 0;
    std::map<int, std::vector<engine::NodeRef>> recorded_;
};
CLIENT_REGISTER_PANEL(Panel_fuli_fifteen)

// ---- online time ----
class Panel_fuli_online : public FuliPage {
protected:
    void placeholders() override {
        emptyRows("list_online", 6);
        drawClaim();
        ButtonDraw bind = fuli::look(titleOf("btn_getbdyb"), Look::Bright, 0);
        bind.onTap = [this](Widget*) {
            send("reqVcoinBind");
            fuli::click();
        };
        activity::drawButton(button("btn_getbdyb"), bind);
    }

    void draw(const Json& r) override {
        rows_ = fuli::listOf(r, "online");
        cells_.clear();
        const Json tabs = fuli::listOf(r, "lqtabs");
        const int first = !tabs.empty() && tabs[0].is_number() ? int(tabs[0].get<double>()) : 1;
        setText("txt_last", activity::str(r, "lastvcoin"));
        setText("txt_cur", activity::str(r, "curvcoin"));
        ListView* view = list("list_online");
        if (!view) return;
        std::vector<int> order;
        for (int i = 1; i <= int(rows_.size()); ++i) order.push_back(i);
        auto grid = Com_listView::create(view, positioned(rows_, order), activity::allAtOnce(),
                                         [this](Widget* cell, const Json& e, int, Com_listView&) {
                                             drawGift(cell, e["row"], e.value("index", 0));
                                         });
        if (!grid) return;
        view->refreshView();
        grid->addSelectListener([this](Widget*, const Json& e, int, Com_listView&) {
            select(e.value("index", 0));
            fuli::click();
        }, {});
        grid->setSelected(first, true);
        select(first);
    }

private:

    void drawGift(Widget* cell, const Json& row, int index) {
        const double times = double(fuli::integer(row, "times")), left = double(fuli::integer(row, "oltime"));
        fuli::setChildText(cell, "txt_time", activity::str(row, "times") + "分钟");
        cells_[index] = refs(fuli::showAwards(fuli::childList(cell, "list_award"), fuli::listOf(row, "awards")));
        if (Widget* bg = fuli::child(cell, "img_barbg")) {
            auto* bar = dynamic_cast<Com_progressBar*>(bg->getChildByName("bar"));
            if (!bar)
                if (engine::NodePtr fill = bg->getChildByName("sprite") ? bg->getChildByName("sprite")->self() : nullptr) {
                    auto made = Com_progressBar::create(fill);
                    if (made) {
                        made->setName("bar");
                        bar = made.get();
                    }
                }
            if (bar) bar->setPercent(fuli::onlineFraction(times, left));
        }
        const fuli::OnlineRow state = fuli::onlineRow(fuli::integer(row, "con"), left);
        if (Widget* stamp = fuli::child(cell, "img_ylq")) stamp->setVisible(state.stamp);
        if (Text* count = fuli::childLabel(cell, "txt_left")) {
            count->setVisible(state.countdown);
            if (state.countdown)
                MyUtil::showCountDown(count, left, [](double s) { return util::formatTimer(s, 2); });
        }
        if (Text* flag = fuli::childLabel(cell, "txt_lqflag")) {
            flag->setVisible(!state.flag.empty());
            flag->setString(state.flag);
            flag->setTextColor(state.flagColour);
        }
    }

    void select(int pos) {
        selected_ = pos;
        Button* b = button("btn_getzxjl");
        if (b) fuli::glow(b, fuli::onlineClaimable(fuli::at(rows_, pos - 1)) ? "btn_big2" : "");
    }

    void drawClaim() {
        ButtonDraw b = fuli::look(titleOf("btn_getzxjl"));
        b.onTap = [this](Widget*) {
            const int pos = selected_;
            send("reqOnlineAward", {{"index", pos}});
            fuli::click();
            auto it = cells_.find(pos);
            if (it != cells_.end() && activity::expectFlight(fuli::onlineClaimable(fuli::at(rows_, pos - 1)), 2))
                MyUtil::flyItemsToBag(alive(it->second), 1);
        };
        activity::drawButton(button("btn_getzxjl"), b);
    }

    Json rows_ = Json::array();
    int selected_ = 1;
    std::map<int, std::vector<engine::NodeRef>> cells_;
};
CLIENT_REGISTER_PANEL(Panel_fuli_online)

// ---- offline experience ----
class Panel_fuli_lixian : public FuliPage {
protected:
    void draw(const Json& r) override {
        // The fields stand beside the key; a server that nests them under it is read too.
        const bool nested = r["lixian"].is_object() && r["lixian"].contains("curinfo");
        const fuli::OfflineView v = fuli::offlineView(nested ? r["lixian"] : r);
        setText("atlas_fight", v.fightMissing);
        setText("txt_map", v.map);
        setText("txt_desp", v.desp);
        setText("txt_nextmap", v.nextMap);
        setText("txt_nextdesp", v.nextDesp);
        image(control("img_boss"), v.curHead);
        image(control("img_nextboss"), v.nextHead);
        const char* names[4] = {"txt_exp", "txt_max", "txt_nextexp", "txt_nextmax"};
        for (int i = 0; i < 4; ++i) setText(names[i], v.amounts[i]);
        ButtonDraw b = fuli::look(v.claimable ? "领  取" : "不可领取", v.claimable ? Look::Bright : Look::Dimmed, 0);
        if (v.claimable)
            b.onTap = [this](Widget*) {
                send("reqOfflineAward");
                fuli::click();
            };
        activity::drawButton(button("btn_lq"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_lixian)
