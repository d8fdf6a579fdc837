/*
 * Runs three growth screens on the same pattern: init loads the layout, onOpen sends a script
 * request under the panel's own entry and wires the buttons, and handlePanelData fills the widgets
 * when the reply arrives. A reply that names another operation is dropped, so the screen keeps
 * what it showed. The upgrade, drink and refine buttons only send a further request and change no
 * text themselves. The bottle screen alone keeps state between replies: the number of bottles,
 * which is 0 until the first reply and limits the search for the cells in view.
 */
#include "app/panels/growth/Panel_expbottle.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/manager/LayerManager.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/PanelFramework.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Timer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Handed to delayEnabled on a tap of btn_hc or btn_jfdh, the two buttons that leave the bottle
// screen for another panel.
constexpr double kTapLock = 0.3;

void setBar(Widget* holder, double fraction) {
    if (auto* bar = kit::find<LoadingBar>(holder, "sprite")) bar->setPercent(float(100 * fraction));
}

}  // namespace

// ---- merit rank ----

NodePtr Panel_gongxun::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_gongxun.csb"); }

void Panel_gongxun::onOpen(const PanelEvent&) {
    items::sendScript(kEntry, Json{{"actionid", "reqGongxunInfo"}});
    if (Widget* b = items::control(*this, "btn_upgx"))
        b->addClickEventListener([](Widget*) {
            // The callback captures nothing, so it does not depend on the panel object. The new
            // level shows only once a resGongxunInfo reply comes in.
            items::playClick();
            items::sendScript(kEntry, Json{{"actionid", "reqUpgx"}});
        });
}

void Panel_gongxun::handlePanelData(const Json& d) {
    // The reply names its operation under `actionid` only.
    if (!d.is_object() || !d.contains("actionid") || lines::shown(d["actionid"]) != "resGongxunInfo") return;
    // Checked before the reference below is taken, because the const operator[] needs an existing
    // key.
    if (!d.contains("params") || !d["params"].is_object()) return;
    const Json& p = d["params"];
    auto c = [this](const char* name) { return items::control(*this, name); };
    setBar(c("prog_lv"), lines::fraction(lines::num(p, "curLv"), lines::kMeritMaxLv));
    setBar(c("prog_exp"), lines::fraction(lines::num(p, "curExp"), lines::num(p, "needExp")));
    lines::setText(c("txt_proglv"), lines::shown(p.value("curLv", Json(0))) + "/" + std::to_string(lines::kMeritMaxLv));
    lines::setText(c("txt_progress"), lines::shown(p.value("curExp", Json(0))) + "/" + lines::shown(p.value("needExp", Json(0))));
    // Both fall back to an empty object, for which range gives empty text, so a missing level
    // blanks its column.
    const Json cur = p.value("cur_info", Json::object()), next = p.value("next_info", Json::object());
    // Joins the two limits of one attack: low 10 and high 20 give "10-20". Without the low value
    // the text is empty, whatever the high value is.
    auto range = [](const Json& v, const char* low, const char* high) {
        if (!v.is_object() || !v.contains(low)) return std::string();
        return lines::shown(v[low]) + "-" + lines::shown(v.value(high, Json()));
    };
    struct Row {
        const char* label;
        const char* low;
        const char* high;
    };
    // The list data 0, 1, 2 are indices into this table, so a row added here needs its index added
    // there too. The table is static, which lets the row callback use it without a capture.
    static constexpr Row kRows[] = {{"物理攻击:", "mDC", "mDCMax"}, {"魔法攻击:", "mMC", "mMCMax"}, {"道术攻击:", "mSC", "mSCMax"}};
    if (auto* list = items::control<ListView>(*this, "list_base")) {
        ListViewOptions o;
        o.delayRender = false;
        // The levels are captured by value, so the row callback does not depend on the reply,
        // which belongs to the caller.
        Com_listView::create(list, Json::array({0, 1, 2}), o, [cur, next, range](Widget* row, const Json& k, int, Com_listView&) {
            const Row& r = kRows[k.get<size_t>()];
            lines::setText(kit::find(row, "txt_desp"), r.label);
            lines::setText(kit::find(row, "txt_cur"), range(cur, r.low, r.high));
            // At the top level the server sends no next level: the next column stays empty.
            lines::setText(kit::find(row, "txt_next"), range(next, r.low, r.high));
        });
        list->refreshView();
    }
    lines::setText(c("atlas_fight"), lines::shown(cur.value("mDC", Json(0))));
}

// ---- experience bottles ----

NodePtr Panel_expbottle::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_expu.csb"); }

void Panel_expbottle::onOpen(const PanelEvent&) {
    // The request names its operation under "actionid", but the reply that handlePanelData accepts
    // names it under "cmd".
    items::sendScript(kEntry, Json{{"actionid", "fresh"}});
    if (Widget* b = control("btn_hc"))
        b->addClickEventListener([this](Widget* w) {
            lines::removeGlow(w);
            MyUtil::delayEnabled(w, kTapLock, true);
            items::playClick();
            // The manager is held in a local before the close, so opening the next panel does not
            // go through this panel again after it has been closed.
            if (LayerManager* m = manager()) {
                m->close("Panel_expbottle");
                m->open("Panel_boss");
            }
        });
    if (Widget* b = control("btn_jfdh"))
        b->addClickEventListener([this](Widget* w) {
            MyUtil::delayEnabled(w, kTapLock, true);
            items::playClick();
            if (LayerManager* m = manager()) {
                m->close("Panel_expbottle");
                m->open("Panel_jifenshop");
            }
        });
    if (Widget* b = control("btn_left"))
        b->addClickEventListener([this](Widget*) {
            items::playClick();
            // The rule gets the leftmost bottle in view and may give no target; the list then
            // stays where it is.
            if (auto to = lines::scrollLeftTo(leftmostInView())) scrollTo(*to);
        });
    if (Widget* b = control("btn_right"))
        b->addClickEventListener([this](Widget*) {
            items::playClick();
            // This direction also needs the number of bottles to know where the row ends. Before
            // the first reply that number is 0.
            if (auto to = lines::scrollRightTo(rightmostInView(), count_)) scrollTo(*to);
        });
    // Four empty rows until the reply.
    if (auto* list = items::control<ListView>(*this, "list_expus")) {
        ListViewOptions o;
        o.delayRender = false;
        Com_listView::create(list, Json::array({nullptr, nullptr, nullptr, nullptr}), o);
        list->refreshView();
    }
}

int Panel_expbottle::leftmostInView() const {
    auto* list = items::control<ListView>(*this, "list_expus");
    if (!list) return 0;
    // The inner container moves to negative x as the list scrolls, so the negated position is the
    // left edge of the view in cell coordinates.
    const float left = -list->getInnerContainerPosition().x;
    const auto& cells = list->getItems();
    // The first cell starting at or after the left edge wins, with one unit of tolerance for
    // rounding. With cells at 0, 100 and 200 and the container at -100, the answer is 1. The bound
    // by count_ leaves out the placeholder rows shown before the reply.
    for (size_t k = 0; k < cells.size() && int(k) < count_; ++k)
        if (cells[k]->getPositionX() + 1 >= left) return int(k);
    return 0;
}

int Panel_expbottle::rightmostInView() const {
    auto* list = items::control<ListView>(*this, "list_expus");
    if (!list) return 0;
    // Left edge plus visible width: a container at -200 in a view 300 wide gives 500.
    const float right = -list->getInnerContainerPosition().x + list->getContentSize().width;
    const auto& cells = list->getItems();
    int last = 0;
    // Only a cell that fits wholly counts, again with one unit of tolerance. For a right edge at
    // 500, a cell from 400 to 500 passes and one from 450 to 550 does not. If none fits, the
    // result is 0.
    for (size_t k = 0; k < cells.size() && int(k) < count_; ++k)
        if (cells[k]->getPositionX() + cells[k]->getContentSize().width <= right + 1) last = int(k);
    return last;
}

void Panel_expbottle::scrollTo(int leftmost) {
    auto* list = items::control<ListView>(*this, "list_expus");
    if (!list || leftmost < 0 || size_t(leftmost) >= list->getItemCount()) return;
    // The furthest the content can shift before a gap opens at its end; 0 when the content is
    // narrower than the view.
    const float maxShift = std::max(0.f, list->getInnerContainerSize().width - list->getContentSize().width);
    // Near the end the wanted cell cannot reach the left edge. With content 800 wide in a view of
    // 600, a cell at 300 is cut back to a shift of 200.
    const float x = std::clamp(list->getItem(size_t(leftmost))->getPositionX(), 0.f, maxShift);
    list->setInnerContainerPosition({-x, list->getInnerContainerPosition().y});
}

void Panel_expbottle::handlePanelData(const Json& d) {
    if (!d.is_object() || lines::shown(d.value("cmd", Json())) != "fresh") return;
    Widget* hc = control("btn_hc");
    Widget* jf = control("btn_jfdh");
    // Both glows go before the new state is known, since at most one of them is set again at the
    // end.
    lines::removeGlow(hc);
    lines::removeGlow(jf);
    const double total = lines::num(d, "total"), vcoin = lines::num(d, "vcoin");
    lines::setText(control("txt_times"), lines::drinksLeft(total));
    const Json edata = d.value("edata", Json::array());
    auto* list = items::control<ListView>(*this, "list_expus");
    if (!list || !edata.is_array()) return;
    // Set before the rows are built, so the arrow buttons work with the new length from here on.
    count_ = int(edata.size());
    // Shared with the row callback, which sets it when any row gets a red dot. It is read after
    // refreshView, so the rows have to be filled by then; a shared pointer also keeps it alive if
    // the callback outlives this call.
    auto dotted = std::make_shared<bool>(false);
    bool owned = false;
    // One bottle in stock of any kind is enough.
    for (const Json& e : edata) owned = owned || lines::num(e, "have") > 0;
    ListViewOptions o;
    o.delayRender = false;
    Com_listView::create(list, edata, o, [dotted, total, vcoin](Widget* row, const Json& e, int index, Com_listView&) {
        if (auto pics = lines::bottlePictures(index)) {
            if (auto* name = kit::find<ImageView>(row, "img_name")) name->loadTextureAny(pics->name);
            if (auto* bottle = kit::find<ImageView>(row, "img_hulu")) bottle->loadTextureAny(pics->bottle);
        }
        // The same amount serves as the fill limit and the free reward. A capacity of 5000 passes
        // 5000 to the free text and 10000 to the double text.
        const double capacity = lines::num(e, "addexp");
        lines::setText(kit::find(row, "txt_free"), lines::expAmount(capacity));
        lines::setText(kit::find(row, "txt_double"), lines::expAmount(2 * capacity));
        lines::setText(kit::find(row, "txt_nowexp"), lines::shown(e.value("now", Json(0))) + "/" + lines::shown(e.value("addexp", Json(0))));
        lines::setText(kit::find(row, "txt_have"), lines::shown(e.value("have", Json(0))) + "个");
        lines::setText(kit::find(row, "txt_needvcoin"), lines::shown(e.value("double", Json(0))) + "元宝");
        Widget* free = kit::find(row, "btn_free");
        Widget* doubled = kit::find(row, "btn_double");
        // Cleared first on both buttons, so a row that is filled again cannot keep an old dot.
        // bottleDot then picks one button at most.
        lines::removeRedDot(free);
        lines::removeRedDot(doubled);
        const lines::DotPlace dot = lines::bottleDot(total, lines::num(e, "now"), capacity, vcoin, lines::num(e, "double"));
        if (dot != lines::DotPlace::None) {
            lines::addRedDot(dot == lines::DotPlace::Double ? doubled : free, {-2, -10});
            *dotted = true;
        }
        // Both buttons send the row's index and differ only in the action name. A button missing
        // from the row is skipped.
        for (auto [button, action] : {std::pair{free, "freeget"}, std::pair{doubled, "doubleget"}})
            if (button)
                button->addClickEventListener([index, action = std::string(action)](Widget*) {
                    items::playClick();
                    items::sendScript(kEntry, Json{{"actionid", action}, {"curid", index}});
                });
    });
    list->refreshView();
    // With no drink to point at, the glow leads elsewhere: to btn_hc, which opens Panel_boss, if
    // some bottle is in stock, otherwise to btn_jfdh, which opens Panel_jifenshop.
    if (!*dotted) lines::showGlow(owned ? hc : jf, "btn_mid1");
}

// ---- experience refining ----

NodePtr Panel_explianzhi::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_explianzhi.csb");
    return w;
}

void Panel_explianzhi::onOpen(const PanelEvent&) {
    items::sendScript(kEntry, Json{{"actionid", "reqLianzhiInfo"}});
    if (Widget* b = items::control(*this, "btn_lianzhi"))
        b->addClickEventListener([](Widget*) { items::sendScript(kEntry, Json{{"actionid", "reqLianzhi"}}); });
    // Opening the screen is enough to switch this one-time mark off; no reply is awaited.
    if (services::RedDots* dots = ctx().redDots()) dots->setOneTimeRedNode(55, false);
}

void Panel_explianzhi::handlePanelData(const Json& d) {
    if (!d.is_object() || lines::shown(d.value("actionid", Json())) != "resLianzhiInfo") return;
    if (!d.contains("result") || !d["result"].is_object()) return;
    const Json& r = d["result"];
    auto c = [this](const char* name) { return items::control(*this, name); };
    // The countdown restarts from the value in each reply, and the formatter turns the remaining
    // time into text.
    if (auto* count = items::control<Text>(*this, "txt_count"))
        MyUtil::showCountDown(count, lines::num(r, "countdown"), [](double s) { return util::formatTimer(s, 9); });
    if (Widget* fx = c("sprite_tx")) {
        MyUtil::BinEffectOptions o;
        o.scale = 0.79f;
        MyUtil::showBinEffect("811001", fx, o);
    }
    lines::setText(c("txt_exp"), lines::shown(r.value("get", Json())));
    lines::setText(c("txt_level"), lines::shown(r.value("uplv", Json())) + "级");
    lines::setText(c("txt_times"), lines::shown(r.value("lefttimes", Json())) + "次");
    // The description, the price and whether a price applies come from one rule, so the three
    // always agree with the same reply.
    const lines::RefineTexts t = lines::refineTexts(r);
    lines::setText(c("txt_desp"), t.desp);
    if (Widget* price = c("txt_vcoin")) {
        // A hidden price keeps its old text, which is why the text is set only when it is shown.
        price->setVisible(t.priceShown);
        if (t.priceShown) lines::setText(price, t.price);
    }
}

CLIENT_REGISTER_PANEL(Panel_gongxun)
CLIENT_REGISTER_PANEL(Panel_expbottle)
CLIENT_REGISTER_PANEL(Panel_explianzhi)
