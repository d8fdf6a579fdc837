/*
 * Fills the dungeon board from JSON sent by the server and stacks its visible sections under the
 * title. Data enters through onUpdate or handlePanelData; a full record goes to showBaseData,
 * which keeps it in data_ and hands counters, awards and the countdown to their own methods. init
 * must run first, since it takes the row models the two lists are filled from. When every counter
 * is met, a delayed action on the title puts effects on the buttons, and a new full record cancels
 * it. Button taps send an action id back to the server script.
 */
#include "app/panels/main/Miniboard_fuben.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/core/GlobalDef.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/MainKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "engine/Actions.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace fubenboard {

namespace {
// A whole decimal number with nothing around it.
std::optional<double> readNumber(const std::string& s) {
    // The length cap keeps an overlong string from the server out of the parser.
    if (s.empty() || s.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The parse must end exactly at the end of the string, so "12abc" is refused, as are
    // infinities and values too large for a double.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}
}  // namespace

// The server may send a number as 5 or "5"; both are read alike, and anything else gives no value.
std::optional<double> numberOf(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return readNumber(v.get<std::string>());
    return std::nullopt;
}

std::string textOf(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) {
        const double d = v.get<double>();
        // A whole double is written without a fraction, so 5.0 shows as "5" and 2.5 stays "2.5".
        // The bound keeps the cast well inside the range of int64_t.
        if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(int64_t(d));
        return platform::Json(d).dump();
    }
    return {};
}

std::optional<std::pair<double, double>> readCount(const Json& num) {
    if (!num.is_string()) return std::nullopt;
    const std::string s = num.get<std::string>();
    const size_t slash = s.find('/');
    // Exactly one slash is accepted: "3/10" gives 3 and 10, while "10" and "1/2/3" give nothing.
    if (slash == std::string::npos || s.find('/', slash + 1) != std::string::npos) return std::nullopt;
    auto a = readNumber(s.substr(0, slash));
    auto b = readNumber(s.substr(slash + 1));
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

// Entries without a readable count are left out of both sums. "12/10" together with "3/5" gives 2
// remaining out of a total of 15.
Counters sumCounters(const Json& nums) {
    Counters c;
    if (!nums.is_array()) return c;
    for (const Json& e : nums) {
        if (!e.is_object() || !e.contains("num")) continue;
        if (auto ab = readCount(e["num"])) {
            // A count past its goal is complete, never a credit against another counter.
            c.remaining += std::max(0.0, ab->second - ab->first);
            c.total += ab->second;
        }
    }
    return c;
}

Highlight highlightFor(bool oneShown, bool twoShown, bool exitShown, int ingots, int loginDays) {
    Highlight h;
    // A player with few ingots but many login days is steered to the first button, others to the
    // second when it is shown. The two are never lit together, and if this player sees only the
    // second, neither is.
    const bool poorVeteran = ingots < kIngotLine && loginDays > kLoginDaysLine;
    h.one = oneShown && (!twoShown || poorVeteran);
    h.two = twoShown && !poorVeteran;
    h.exit = exitShown;
    return h;
}

std::vector<float> stackPositions(float titleY, const std::vector<float>& heights) {
    std::vector<float> out;
    // The first section sits 25 below the title, and each later one starts 3 below the previous
    // section's height. Title 300 with heights 20, 40 and 30 gives 275, 252 and 209.
    float y = titleY - 25;
    for (size_t i = 0; i < heights.size(); ++i) {
        if (i > 0) y = out.back() - heights[i - 1] - 3;
        out.push_back(y);
    }
    return out;
}

}  // namespace fubenboard

namespace {

constexpr const char* kButtons[] = {"btn_one", "btn_two", "btn_exit"};
// The order here is the order on screen from top to bottom, as onReposition stacks the sections in
// this sequence.
constexpr const char* kSections[] = {"img_yaoqiu", "txt_num", "box_countDown", "txt_tip",
                                     "list_nums", "img_award", "list_award"};
constexpr const char* kHighlightEffect = "900046";

// The row model of a list: its first item, taken out of the list.
WidgetPtr takeModel(ListView* list) {
    if (!list || list->getItemCount() == 0) return nullptr;
    // The clone must be taken before the list is emptied, because the original item goes with it.
    // An empty list gives null, and that list is then never filled.
    WidgetPtr model = list->getItems().front()->clone();
    list->removeAllItems();
    return model;
}

}  // namespace

Text* Miniboard_fuben::label(const std::string& name) const { return kit::find<Text>(getWidget(), name); }

void Miniboard_fuben::show(const std::string& name, bool visible) {
    if (Widget* w = control(name)) w->setVisible(visible);
}

NodePtr Miniboard_fuben::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_fuben_board.csb");
    if (!root) return root;
    const kit::Controls ctl(root.get(), panelName());
    numRow_ = takeModel(ctl.get<ListView>("list_nums"));
    awardRow_ = takeModel(ctl.get<ListView>("list_award"));
    // Kept for showNums, which sizes its list by the number of rows.
    if (numRow_) numRowHeight_ = numRow_->getContentSize().height;
    // Everything optional starts hidden, because later data mostly only shows controls and seldom
    // hides them.
    for (const char* n : {"txt_tip", "list_nums", "box_countDown", "txt_time", "txt_countDown", "txt_unit", "img_award",
                          "list_award", "btn_one", "btn_two", "btn_exit", "txt_btndesp", "txt_num", "txt_num_desp",
                          "txt_needv"})
        if (Widget* w = ctl.get(n)) w->setVisible(false);
    // The count itself shows with its box.
    if (Widget* w = ctl.get("txt_countDown")) w->setVisible(true);
    return root;
}

void Miniboard_fuben::bindButton(const char* name, const char* action) {
    auto* b = control<Button>(name);
    if (!b) return;
    // The action is copied into a string the listener owns, so it does not depend on the caller's
    // pointer.
    const std::string a = action;
    b->addClickEventListener([a](Widget* w) {
        mainkit::send(Miniboard_fuben::kScript, Json{{"actionid", a}});
        MyUtil::delayEnabled(w, 0.3, true);
    });
}

void Miniboard_fuben::onOpen(const PanelEvent&) {
    bindButton("btn_one", "pone");
    bindButton("btn_two", "ptwo");
    bindButton("btn_exit", "exit");
    // The required amount follows the fighting power on the "zhenyuanta" board.
    listeners().addEventListener(Notify::EVENT_ATTRIBUTE_CHANGE, [this](Event&) {
        // The record is copied because showBaseData assigns its argument to data_, which would
        // otherwise be the same object. The countdown is skipped, or each attribute change would
        // restart it from the value first sent.
        if (data_.is_object() && data_.value("mType", Json()) == Json("zhenyuanta")) showBaseData(Json(data_), true);
    });
}

void Miniboard_fuben::onUpdate(const PanelEvent& event) {
    if (event.given && event.data.is_object()) showBaseData(event.data);
}

void Miniboard_fuben::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.value("cmd", std::string());
    if (cmd == "baseData") {
        showBaseData(d);
    } else if (cmd == "countDown") {
        // A "seconds" value that is not a number is ignored, and a countdown already shown stays
        // as it is.
        if (auto s = fubenboard::numberOf(d.value("seconds", Json()))) showCountDown(*s);
    } else if (cmd == "showAward") {
        if (d.contains("awards")) showAward(d["awards"]);
    } else if (cmd == "showNums") {
        if (d.contains("nums")) showNums(d["nums"]);
    } else {
        platform::log("dungeon board: unknown push '{}'", cmd);
    }
}

void Miniboard_fuben::removeButtonEffects() {
    for (const char* b : kButtons) MyUtil::removeBinEffectFrom(control(b));
}

void Miniboard_fuben::showBaseData(const Json& given, bool noCountDown) {
    using fubenboard::numberOf;
    using fubenboard::textOf;
    if (!given.is_object()) return;
    // The record is stored before use, and d below refers to the stored copy, so the value written
    // to "has" later is kept as well. Keys that are absent or null leave their controls as the
    // previous record set them.
    data_ = given;
    Json& d = data_;
    auto has = [&d](const char* k) { return d.contains(k) && !d[k].is_null(); };
    auto isOne = [&d, &has](const char* k) { return has(k) && numberOf(d[k]) == 1.0; };
    auto setText = [this](const std::string& name, const std::string& text) {
        if (Text* t = label(name)) t->setString(text);
    };
    // Drops a highlight still waiting from earlier counters. This must come before showNums, which
    // may schedule a new one.
    if (Text* title = label("txt_title")) title->stopAllActions();
    removeButtonEffects();

    if (has("countDown") && !noCountDown)
        if (auto s = numberOf(d["countDown"])) showCountDown(*s);
    if (has("txt_title")) setText("txt_title", textOf(d["txt_title"]));
    for (const char* k : {"txt_tip", "txt_unit", "txt_time"})
        if (has(k)) {
            setText(k, textOf(d[k]));
            show(k);
        }
    if (has("txt_needv")) {
        setText("txt_needv", "(" + textOf(d["txt_needv"]) + "元宝)");
        show("txt_needv");
    }
    if (isOne("needexit")) {
        show("btn_exit");
        if (has("exitTitle"))
            if (auto* b = control<Button>("btn_exit")) b->setTitleText(textOf(d["exitTitle"]));
    }
    if (isOne("personboss"))
        for (const char* n : {"btn_one", "btn_two", "txt_needv"}) show(n);
    if (has("onemul")) {
        const auto mode = numberOf(d["onemul"]);
        // Mode 1 shows the first button for entering the next level; mode 2 hides it and shows
        // only the hint about the reward. Any other value leaves both alone.
        if (mode == 1.0 || mode == 2.0) {
            const bool enter = mode == 1.0;
            if (auto* b = control<Button>("btn_one")) {
                b->setVisible(enter);
                b->setPosition(fubenboard::kSingleButtonPlace);
                b->setTitleText(enter ? "进入下层" : "打开八卦");
            }
            setText("txt_btndesp", enter ? "概率进下一层,失败会传到安全区" : "通关后可前往八卦使者领取绑元");
            show("txt_btndesp");
        }
    }
    if (isOne("taskfuben"))
        if (Widget* b = control("btn_exit")) {
            b->setVisible(true);
            b->setPosition(fubenboard::kSingleButtonPlace);
        }
    if (has("nums")) showNums(d["nums"]);
    if (has("awards")) {
        // Picture and list are shown before the rows are filled, so the restacking at the end of
        // showAward already counts them.
        show("img_award");
        show("list_award");
        showAward(d["awards"]);
    }
    // On this board the player's current fighting power replaces whatever amount was sent, and it
    // has to be in place before the colour is chosen below.
    if (d.value("mType", Json()) == Json("zhenyuanta")) d["has"] = game::GetFightPoint();
    if (has("txt_num")) {
        Text* need = label("txt_num");
        if (need) {
            need->setString(textOf(d["txt_num"]));
            need->setVisible(true);
            const auto required = numberOf(d["txt_num"]);
            const auto owned = has("has") ? numberOf(d["has"]) : std::nullopt;
            // Owning exactly the required amount is enough. If either number cannot be read, the
            // text keeps its current colour.
            if (owned && required)
                MyUtil::checkTextColor(need, *owned >= *required, fubenboard::kEnough, fubenboard::kShort);
        }
        if (has("txt_num_desp")) {
            setText("txt_num_desp", textOf(d["txt_num_desp"]));
            show("txt_num_desp");
        }
    }
    // The required amount may have become visible after the last restacking, so the sections are
    // placed once more.
    onReposition();
}

void Miniboard_fuben::showCountDown(double seconds) {
    MyUtil::showCountDown(label("txt_countDown"), seconds);
    // The box has to be visible first, as onReposition passes over hidden sections.
    show("box_countDown");
    onReposition();
}

void Miniboard_fuben::showAward(const Json& awards) {
    auto* list = control<ListView>("list_award");
    // Without an array or a row model the old rows stay. An empty array passes this test and
    // clears the list.
    if (!awards.is_array() || !list || !awardRow_) return;
    list->removeAllItems();
    for (const Json& a : awards) {
        if (!a.is_object()) continue;
        WidgetPtr row = awardRow_->clone();
        const Json name = a.value("name", Json(""));
        if (Widget* holder = kit::find(row.get(), "img_itembg")) {
            if (Com_item* cell = MyUtil::showItem(holder, name)) {
                cell->setScale(0.4f);
                cell->clearBg();
                cell->set_touch_enabled(false);
            }
        }
        // Name and amount are joined as "name*3"; an amount that is missing leaves nothing after
        // the star.
        if (auto* t = kit::find<Text>(row.get(), "txt_item"))
            t->setString(fubenboard::textOf(name) + "*" + fubenboard::textOf(a.value("num", Json(""))));
        row->setVisible(true);
        list->pushBackCustomItem(row);
    }
    list->refreshView();
    onReposition();
}

void Miniboard_fuben::showNums(const Json& nums) {
    auto* list = control<ListView>("list_nums");
    if (!nums.is_array() || !list || !numRow_) return;
    list->removeAllItems();
    for (const Json& e : nums) {
        if (!e.is_object()) continue;
        WidgetPtr row = numRow_->clone();
        auto* name = kit::find<Text>(row.get(), "txt_name");
        auto* num = kit::find<Text>(row.get(), "txt_num");
        const auto ab = fubenboard::readCount(e.value("num", Json()));
        // "5/5" and "7/5" are both complete; a count that cannot be read is drawn grey like an
        // unfinished one.
        const Color3B colour = ab && ab->first >= ab->second ? fubenboard::kComplete : fubenboard::kGrey;
        if (name) {
            name->setString(fubenboard::textOf(e.value("name", Json(""))) + ": ");
            name->setTextColor(colour);
        }
        if (num) {
            num->setString(fubenboard::textOf(e.value("num", Json(""))));
            num->setTextColor(colour);
            if (name) {
                // The number starts at the right edge of the name, so this follows setString, when
                // the name's width is final. With x 100, anchor 0.5 and width 80 the number goes
                // to 140.
                const Vec2 a = name->getAnchorPoint();
                num->setAnchorPoint({0, a.y});
                num->setPositionX(name->getPositionX() + (1 - a.x) * name->getContentSize().width);
            }
        }
        row->setVisible(true);
        list->pushBackCustomItem(row);
    }
    // Old effects go first, since new counts may no longer be complete.
    removeButtonEffects();
    if (fubenboard::sumCounters(nums).complete()) {
        if (Text* title = label("txt_title")) {
            // Stopping the earlier action keeps repeated pushes from queuing several highlights on
            // the title.
            title->stopAllActions();
            title->runAction(Sequence::create({DelayTime::create(fubenboard::kHighlightDelay),
                                               CallFunc::create([this] { highlight(); })}));
        }
    }
    const Size s = list->getContentSize();
    // The list grows with its rows instead of scrolling: 3 rows of 24 give a height of 77.
    // onReposition below reads this height, so it must be set before.
    list->setContentSize({s.width, numRowHeight_ * float(list->getItemCount()) + 5});
    list->refreshView();
    show("txt_tip");
    show("list_nums");
    onReposition();
}

void Miniboard_fuben::highlight() {
    // Visibility is read when the delay has passed, not when it was scheduled, so buttons shown or
    // hidden meanwhile are judged as they are now.
    auto shown = [this](const char* n) {
        Widget* w = control(n);
        return w && w->isVisible();
    };
    auto net = ctx().net();
    // Without a network client or a known amount the player counts as having no ingots.
    const int ingots = net ? net->character()->mCharacter.mVCoin.value_or(0) : 0;
    const int days = int(G().num(GKey::G_LOGIN_DAYS));
    const fubenboard::Highlight h = fubenboard::highlightFor(shown("btn_one"), shown("btn_two"), shown("btn_exit"), ingots, days);
    MyUtil::BinEffectOptions o;
    o.scaleX = 0.77f;
    if (h.one) MyUtil::showBinEffect(kHighlightEffect, control("btn_one"), o);
    if (h.two) MyUtil::showBinEffect(kHighlightEffect, control("btn_two"), o);
    if (h.exit) MyUtil::showBinEffect(kHighlightEffect, control("btn_exit"), o);
}

void Miniboard_fuben::onReposition() {
    Widget* title = control("txt_title");
    // The title is the fixed point of the stack and is never moved; without it the sections stay
    // where they are.
    if (!title) return;
    std::vector<Widget*> visible;
    std::vector<float> heights;
    for (const char* n : kSections)
        if (Widget* w = control(n); w && w->isVisible()) {
            visible.push_back(w);
            // The scale is included because the stack needs the height on screen: 50 at scale 0.8
            // takes up 40.
            heights.push_back(w->getContentSize().height * w->getScaleY());
        }
    const std::vector<float> ys = fubenboard::stackPositions(title->getPositionY(), heights);
    for (size_t i = 0; i < visible.size(); ++i) visible[i]->setPositionY(ys[i]);
}

void Miniboard_fuben::showCompSingle(const std::string& part) {
    // Only "one" is known, other parts are ignored. The buttons are not among the stacked
    // sections, so nothing has to be placed again.
    if (part == "one") show("btn_one", true);
}

void Miniboard_fuben::hideCompSingle(const std::string& part) {
    if (part == "one") show("btn_one", false);
}

CLIENT_REGISTER_PANEL(Miniboard_fuben)
