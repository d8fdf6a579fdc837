// The welfare pages of coming back and of time: daily sign-in, fifteen-day login, online time
// and offline experience.
#include <string>
#include <vector>

#include "app/panels/welfare/FuliLoginPages.h"

#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/main/MainKit.h"
#include "app/panels/welfare/FuliPage.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Timer.h"
#include "app/util/Widget.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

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
    // Each position in `order` counts from 1 and must lie within the rows, because rows[i - 1] is
    // read without a check. With order {3, 1, 2} the first entry is {index: 3, row: rows[2]}, so a
    // row drawn first still knows the position its claim has to send.
    Json out = Json::array();
    for (int i : order) out.push_back({{"index", i}, {"row", rows[size_t(i - 1)]}});
    return out;
}

// Jumps a list so that item `index` (from 0) is the first one shown.
void showFirst(ListView* view, int index) {
    // An empty list has no item to jump to, so both a missing and an empty list are left alone.
    if (!view || view->getItems().empty()) return;
    view->refreshView();
    view->jumpToItem(size_t(index), {0, 1}, {0, 1});
}

// Calling an empty std::function throws, so a channel without a root counts as a page without a
// widget.
Widget* rootOf(const fuli::Channel& c) { return c.root ? c.root() : nullptr; }

}  // namespace

// ---- daily sign-in ----
class Panel_fuli_qiandao : public FuliPage {
protected:
    void placeholders() override { emptyRows("list_qiandao", 3); }

    // Redraws the whole page from one record. The values the tap handlers need are captured by
    // copy, so they describe the record that was drawn and change only with the next draw.
    void draw(const Json& r) override {
        const long long times = fuli::integer(r, "qdtimes");
        const bool signedToday = fuli::integer(r, "qdtoday") != 0;
        setText("txt_qiandao", std::to_string(times));
        // Passed as not bare so that the cell keeps its touches; only its background is hidden
        // afterwards.
        Com_item* daily = fuli::showBareItem(control("img_daily"), 10026, false);
        if (daily) daily->setItemBgVisible(false);
        // The tap can come after a redraw has replaced the cell, so it holds a weak reference and
        // locks it when tapped instead of keeping the raw pointer.
        engine::NodeRef dailyRef(daily);
        ButtonDraw sign;
        sign.title = signedToday ? "已签到" : "签到";
        sign.look = signedToday ? Look::Disabled : Look::Bright;
        // The request goes out whatever the captured state says; signedToday decides only whether
        // an item flight may be expected.
        sign.onTap = [this, signedToday, dailyRef](Widget*) {
            send("reqQiandao", {{"src", name()}});
            if (auto* c = asItemCell(dailyRef.lock().get()); c && activity::expectFlight(!signedToday, 1))
                MyUtil::flyItemsToBag({c});
        };
        activity::drawButton(button("btn_qiandao"), sign);

        const Json tiers = fuli::listOf(r, "qiandao");
        ListView* view = list("list_qiandao");
        if (!view) return;
        // signInOrder brings the first unclaimed tier to the top, so a row's place on screen
        // differs from its place in the record. The entry's `index` carries the latter to
        // drawTier.
        Com_listView::create(view, positioned(tiers, fuli::signInOrder(tiers)), activity::allAtOnce(),
                             [this, times](Widget* row, const Json& e, int, Com_listView&) {
                                 drawTier(row, e["row"], e.value("index", 0), times);
                             });
        view->refreshView();
    }

private:
    // `con` above 0 means claimed and wins over the day count. Otherwise the tier is reached once
    // `times` is at least `days`: with 5 sign-ins a 7-day tier stays without a glow, and at 7 it
    // gets one.
    void drawTier(Widget* row, const Json& tier, int index, long long times) {
        const long long days = fuli::integer(tier, "days");
        fuli::setChildText(row, "txt_times", std::to_string(days) + "次");
        ListView* awards = fuli::childList(row, "list_award");
        // Weak references, because the tap handler that captures them may outlive these cells.
        const auto cells = refs(fuli::showAwards(awards, fuli::listOf(tier, "awards")));
        ButtonDraw b;
        if (fuli::integer(tier, "con") > 0) {
            b.title = "已领取";
            b.look = Look::Disabled;
        } else {
            const bool reached = times >= days;
            b.title = "领 取";
            if (reached) b.glow = "btn_mid3";
            // The unclaimed tier keeps its action even when it is not reached: the request is
            // still sent and only the flight depends on `reached`. `index` is the position in the
            // server's list, not the row on screen.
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
namespace fuli {

// Turns the two-part call of a page body into one flat object: op "reqFifAward" with {tab: 3}
// becomes {cmd: "reqFifAward", tab: 3}. A field itself named `cmd` would replace the op.
Channel cmdChannel(std::function<Widget*()> root, std::function<void(Json request)> send) {
    return {std::move(root), [send = std::move(send)](const std::string& op, Json fields) {
                Json request{{"cmd", op}};
                // A null or other non-object `fields` adds nothing, so the request then holds
                // `cmd` alone.
                if (fields.is_object())
                    for (auto& [k, v] : fields.items()) request[k] = std::move(v);
                send(std::move(request));
            }};
}

// Looks the control up from the current root on each call, so the body keeps no widget pointers
// between draws.
template <class T>
T* FifteenDays::control(std::string_view name) const {
    return kit::find<T>(rootOf(ch_), name);
}

// Gives 0 until the first record arrives, since data_ starts as an empty object; the arrows then
// cannot move.
int FifteenDays::rowCount() const { return int(listOf(data_, "fifteen").size()); }

// Prepares the page before a record is there. The arrow handlers read rowCount() when tapped, so
// they need no new binding once draw() has stored the days.
void FifteenDays::placeholders() {
    activity::emptyRows(control<ListView>("list_days"), 5);
    // `delta = delta` makes a plain copy for the lambda, as C++17 does not let a structured
    // binding be captured directly.
    for (const auto& [name, delta] : {std::pair{"btn_left", -1}, std::pair{"btn_right", 1}})
        if (auto* b = control<Button>(name))
            b->addClickEventListener([this, delta = delta](Widget*) {
                // counter_ is the 0-based first visible day. With 15 days and 5 visible it runs
                // from 0 to 10, and a right tap at 10 leaves it there.
                counter_ = stepCounter(counter_, delta, rowCount(), 5);
                showFirst(control<ListView>("list_days"), counter_);
                click();
            });
    activity::drawButton(control<Button>("btn_get"),
                         look(activity::childTitle(rootOf(ch_), "btn_get"), Look::Dimmed));
}

// Stores the record first, because select(), rowCount() and the claim tap all read data_ later.
// Then it builds the grid, binds the claim button and opens the preselected day.
void FifteenDays::draw(const Json& r) {
    data_ = r;
    // The recorded cells belong to the rewards of the previous record, so they must not take part
    // in a flight for this one.
    recorded_.clear();
    preselected_ = fifteenPreselect(r);
    const Json days = listOf(r, "fifteen");
    if (Text* t = control<Text>("txt_ljdays")) t->setString(std::to_string(integer(r, "ljdays")) + "天");
    auto* view = control<ListView>("list_days");
    if (!view) return;
    std::vector<int> order;
    // Days keep the server's order, so here an entry's `index` equals its row counted from 1.
    for (int i = 1; i <= int(days.size()); ++i) order.push_back(i);
    const bool names = style_.dayNames;
    auto grid = Com_listView::create(view, positioned(days, order), activity::allAtOnce(),
                                     [names](Widget* cell, const Json& e, int, Com_listView&) {
                                         const Json& day = e["row"];
                                         const std::string n = activity::str(day, "days");
                                         setChildText(cell, "txt_day", n);
                                         Widget* name = child(cell, "img_iname");
                                         image(name, "img_4zi_" + n + ".png");
                                         if (name) name->setVisible(names);
                                         showBareItem(child(cell, "img_item"), day.value("show", Json()));
                                     });
    if (!grid) return;
    view->refreshView();
    grid->addSelectListener([this](Widget*, const Json& e, int, Com_listView&) { select(e.value("index", 0), true); }, {});
    // Must come before select(): bindClaim draws the button dimmed, and the glowClaim call inside
    // select() then brightens it if the day can be claimed. In the other order the button would
    // end up dimmed.
    bindClaim();
    // A preselected day outside the list opens nothing. With 15 rows, 0 or 16 is skipped and the
    // claim button stays dimmed.
    if (preselected_ >= 1 && preselected_ <= int(days.size())) {
        grid->setSelected(preselected_, true);
        select(preselected_, false);
    }
}

// Second half of select() for a day other than the preselected one. The picture names and the day
// threshold come from selected_, the day last asked for, while rewards, large item and `con` come
// from the reply.
void FifteenDays::drawDay(const Json& r) {
    if (!r.is_object()) return;
    const std::string pos = std::to_string(selected_);
    image(control("img_bigday"), "shuzi_" + pos + ".png");
    // Not recorded, so claiming this day sends the request without a flight of its reward cells.
    showAwards(listOf(r, "curAwards"), false);
    image(control("img_bgday"), "img_15tnr_" + pos + ".png");
    if (Widget* bg = control("img_bgday"); bg && !style_.dayBackground) bg->setVisible(false);
    showLarge(r.value("show", Json()));
    // A missing `con` reads as 1, that is as claimed, so an incomplete reply never lights the
    // button. With ljdays 4, day 3 and con 0 it glows; day 5 does not.
    glowClaim(integer(r, "ljdays") >= selected_ && integer(r, "con", 1) <= 0);
}

// The record carries the rewards of the preselected day only, so that day is drawn at once from
// data_. Another day is requested, and drawDay() fills the page when the reply comes.
void FifteenDays::select(int pos, bool tapped) {
    selected_ = pos;
    // selected_ is already set at this point, which drawDay() and the claim tap rely on.
    if (pos != preselected_) {
        ch_.send("reqFifAward", {{"tab", pos}});
        return;
    }
    if (tapped) click();
    // at() returns by value; binding the result to a const reference keeps that temporary alive to
    // the end of the function.
    const Json& day = at(listOf(data_, "fifteen"), pos - 1);
    const std::string n = activity::str(day, "days");
    image(control("img_bigday"), "shuzi_" + n + ".png");
    showAwards(listOf(data_, "curAwards"), true);
    image(control("img_bgday"), "img_15tnr_" + n + ".png");
    if (Widget* bg = control("img_bgday"); bg && !style_.dayBackground) bg->setVisible(false);
    // Puts the day at the top of the list unless too few rows follow it. Of 15 days with 5
    // visible, day 8 gives item 7, while day 14 gives item 10, the last full screen.
    showFirst(control<ListView>("list_days"), jumpIndex(pos, rowCount(), 5));
    showLarge(day.value("show", Json()));
    glowClaim(integer(data_, "ljdays") >= integer(day, "days") && integer(day, "con", 1) <= 0);
}

void FifteenDays::showAwards(const Json& awards, bool record) {
    auto* list = control<ListView>("list_award");
    if (list) list->setItemsMargin(float(style_.awardGap));
    // The fuli:: prefix is needed, since the member of the same name would otherwise hide the
    // shared helper. The cells are kept under selected_, so that must be set before a recording
    // call.
    const auto cells = refs(fuli::showAwards(list, awards));
    if (list) list->refreshView();
    if (record) recorded_[selected_] = cells;
}

// Without a string or number in `item` showBareItem returns null before touching the control, so
// nothing is scaled.
void FifteenDays::showLarge(const Json& item) {
    if (Com_item* c = showBareItem(control("img_show"), item)) c->setScale(1.4f);
}

// An empty glow name removes the old glow without starting another. Only glow and brightness
// change here; the tap action set by bindClaim stays.
void FifteenDays::glowClaim(bool on) {
    auto* b = control<Button>("btn_get");
    if (!b) return;
    glow(b, on ? "btn_big2" : "");
    b->setBright(on);
}

// The claim button's tap: bound once per record, reads the selection when tapped.
void FifteenDays::bindClaim() {
    ButtonDraw b = look(activity::childTitle(rootOf(ch_), "btn_get"), Look::Dimmed);
    b.onTap = [this](Widget*) {
        const int pos = selected_;
        ch_.send("reqLoginAward", {{"index", pos}});
        click();
        // Read from data_ at tap time, so the answer follows the stored record. A position outside
        // the list gives null, which the is_object() test turns into "not open".
        const Json& day = at(listOf(data_, "fifteen"), pos - 1);
        const bool open = integer(data_, "ljdays") >= pos && day.is_object() && integer(day, "con", 1) == 0;
        auto it = recorded_.find(pos);
        // Only the preselected day has recorded cells, so both a recorded entry and an open day
        // are needed for a flight. alive() then drops cells that have left the screen.
        if (it != recorded_.end() && activity::expectFlight(open, 4)) activity::fly(alive(it->second));
    };
    activity::drawButton(control<Button>("btn_get"), b);
}

// ---- online time ----
template <class T>
T* OnlineGifts::control(std::string_view name) const {
    return kit::find<T>(rootOf(ch_), name);
}

// Both buttons are bound once here, not per record. That works because the claim tap reads
// selected_, rows_ and cells_ when it runs instead of capturing their values.
void OnlineGifts::placeholders() {
    activity::emptyRows(control<ListView>("list_online"), 6);
    bindClaim();
    // A page whose style lacks the second claim stops here, so that control is neither looked up
    // nor drawn.
    if (!style_.bindClaim) return;
    ButtonDraw bind = look(activity::childTitle(rootOf(ch_), "btn_getbdyb"), Look::Bright, 0);
    bind.onTap = [this](Widget*) {
        ch_.send("reqVcoinBind", Json::object());
        click();
    };
    activity::drawButton(control<Button>("btn_getbdyb"), bind);
}

// Keeps the rows for later claim tests, rebuilds the grid and selects a starting row, which also
// sets the claim button's glow.
void OnlineGifts::draw(const Json& r) {
    rows_ = listOf(r, style_.rowsKey);
    // Cleared before the grid is built, because drawGift fills it again row by row; entries of a
    // longer, older list would otherwise remain.
    cells_.clear();
    const Json tabs = listOf(r, "lqtabs");
    // The starting row is the first entry of `lqtabs`, counted from 1. If the list is empty or
    // starts with something other than a number, row 1 is taken.
    const int first = !tabs.empty() && tabs[0].is_number() ? platform::checkedInt<int>(tabs[0].get<double>()) : 1;
    if (style_.bindClaim) {
        Widget* root = rootOf(ch_);
        setChildText(root, "txt_last", activity::str(r, "lastvcoin"));
        setChildText(root, "txt_cur", activity::str(r, "curvcoin"));
    }
    auto* view = control<ListView>("list_online");
    if (!view) return;
    std::vector<int> order;
    for (int i = 1; i <= int(rows_.size()); ++i) order.push_back(i);
    auto grid = Com_listView::create(view, positioned(rows_, order), activity::allAtOnce(),
                                     [this](Widget* cell, const Json& e, int, Com_listView&) {
                                         drawGift(cell, e["row"], e.value("index", 0));
                                     });
    if (!grid) return;
    view->refreshView();
    // The click sound belongs to the listener and not to select(), so the selection made by draw()
    // calls select() without a sound.
    grid->addSelectListener([this](Widget*, const Json& e, int, Com_listView&) {
        select(e.value("index", 0));
        click();
    }, {});
    grid->setSelected(first, true);
    select(first);
}

// `times` is the needed online time in minutes, `oltime` the time still left in seconds. Together
// they give the bar, and `con` with `oltime` gives the state shown in the labels.
void OnlineGifts::drawGift(Widget* cell, const Json& row, int index) {
    const double times = double(integer(row, "times")), left = double(integer(row, "oltime"));
    setChildText(cell, "txt_time", activity::str(row, "times") + "分钟");
    // Stored under the server position, the same number that select() keeps, so a claim finds the
    // cells of the selected row.
    cells_[index] = refs(fuli::showAwards(childList(cell, "list_award"), listOf(row, "awards")));
    if (Widget* bg = child(cell, "img_barbg")) {
        auto* bar = kit::child<Com_progressBar>(bg, "bar", kit::Need::Optional);
        // The bar takes the place of the fill picture, drawn with that picture.
        if (!bar)
            if (auto made = mainkit::barInPlaceOf(kit::child<Widget>(bg, "sprite"), "horizontal")) {
                // The name lets the lookup above find this bar when the cell is drawn again,
                // instead of building a second one.
                made->setName("bar");
                bar = made.get();
            }
        // With times 30 and oltime 600 the bar stands at (1800 - 600) / 1800, about two thirds.
        if (bar) bar->setPercent(onlineFraction(times, left));
    }
    const OnlineRow state = onlineRow(integer(row, "con"), left);
    if (Widget* stamp = child(cell, "img_ylq")) stamp->setVisible(state.stamp);
    if (Text* count = childLabel(cell, "txt_left")) {
        count->setVisible(state.countdown);
        // Only the label counts down. rows_ keeps the `oltime` of the record, so the claim test
        // changes with the next draw and not with this timer.
        if (state.countdown) MyUtil::showCountDown(count, left, [](double s) { return util::formatTimer(s, 2); });
    }
    // The flag is empty exactly while the countdown is shown, so one of the two labels is visible
    // at a time.
    if (Text* flag = childLabel(cell, "txt_lqflag")) {
        flag->setVisible(!state.flag.empty());
        flag->setString(state.flag);
        flag->setTextColor(state.flagColour);
    }
}

// A position outside the rows gives a null entry, which is not claimable, so the old glow is
// removed and none is started.
void OnlineGifts::select(int pos) {
    selected_ = pos;
    if (auto* b = control<Button>("btn_getzxjl")) glow(b, onlineClaimable(at(rows_, pos - 1)) ? "btn_big2" : "");
}

void OnlineGifts::bindClaim() {
    ButtonDraw b = look(activity::childTitle(rootOf(ch_), "btn_getzxjl"));
    b.onTap = [this](Widget*) {
        const int pos = selected_;
        ch_.send("reqOnlineAward", {{"index", pos}});
        click();
        auto it = cells_.find(pos);
        // The request has already gone out; this test, made on the last record, decides only about
        // the flight.
        if (it != cells_.end() && activity::expectFlight(onlineClaimable(at(rows_, pos - 1)), 2))
            MyUtil::flyItemsToBag(alive(it->second), 1);
    };
    activity::drawButton(control<Button>("btn_getzxjl"), b);
}

}  // namespace fuli

namespace {

// A welfare page drawn by a shared page body.
class BodyPage : public FuliPage {
protected:
    // Both functions capture `this` and do their work when called. The derived pages call
    // channel() while their members are being initialised, so the widget has to be looked up
    // later, on use.
    fuli::Channel channel() {
        return {[this] { return dynamic_cast<Widget*>(getWidget()); },
                [this](const std::string& op, Json fields) { send(op, std::move(fields)); }};
    }
};

}  // namespace

// Besides whole records this page handles the reply for a single day, which select() in the body
// asks for.
class Panel_fuli_fifteen : public BodyPage {
protected:
    void placeholders() override { body_.placeholders(); }
    void draw(const Json& r) override { body_.draw(r); }
    void onAction(const std::string& action, const Json& push) override {
        // A push without `result` is passed on as null, which drawDay() ignores.
        if (action == "resFifAwards") body_.drawDay(push.contains("result") ? push["result"] : Json());
    }

private:
    fuli::FifteenDays body_{channel(), {}};
};
CLIENT_REGISTER_PANEL(Panel_fuli_fifteen)

class Panel_fuli_online : public BodyPage {
protected:
    void placeholders() override { body_.placeholders(); }
    void draw(const Json& r) override { body_.draw(r); }

private:
    fuli::OnlineGifts body_{channel(), {}};
};
CLIENT_REGISTER_PANEL(Panel_fuli_online)

// ---- offline experience ----
class Panel_fuli_lixian : public FuliPage {
protected:
    // Formatting and all rules are in offlineView(); this only places its texts. Reading
    // r["lixian"] on a const object needs the key to exist, which holds because the base draws
    // only records with the page's key.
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
        // The order must match v.amounts: current map's gain and maximum, then the next map's gain
        // and maximum.
        const char* names[4] = {"txt_exp", "txt_max", "txt_nextexp", "txt_nextmax"};
        for (int i = 0; i < 4; ++i) setText(names[i], v.amounts[i]);
        ButtonDraw b = fuli::look(v.claimable ? "领  取" : "不可领取", v.claimable ? Look::Bright : Look::Dimmed, 0);
        // Unlike the other claim buttons here, this one gets no action at all when there is
        // nothing to claim.
        if (v.claimable)
            b.onTap = [this](Widget*) {
                send("reqOfflineAward");
                fuli::click();
            };
        activity::drawButton(button("btn_lq"), b);
    }
};
CLIENT_REGISTER_PANEL(Panel_fuli_lixian)
