/*
 * Animates two prize wheels to a cell that the server picks. A tap on the start button sends
 * zpRotate; the reply startRotate carries rInd, the page runs to that cell and then sends
 * zpRotateEnd, while noRotate moves to a cell without reporting an end. On the 8-sector page
 * spinning_ blocks taps until the last action of the turn; on the 16-cell page busy() also waits
 * for the trailing highlights to go out. Both pages hand log replies to a WheelLog, which draws
 * them and schedules the next request.
 */
#include "app/panels/lottery/LuckyWheels.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/panels/lottery/LotteryRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace lottery {

// The timer lives on root but its callback uses this object, so the log must exist for as long as
// root can fire it. Without a root no new request is scheduled.
bool WheelLog::show(engine::Node* root, const Json& reply, std::string_view wording, std::function<void()> repoll) {
    if (!reply.contains("logs") || !reply["logs"].is_array()) return false;
    std::vector<std::string> rows;
    for (const auto& line : logEntries(reply["logs"])) rows.push_back(wheelLogRow(line, wording));
    fillLog(find(root, "list_record"), rows);
    setText(root, "txt_left", activity::str(Json(activity::num(reply, "left"))) + " 次");
    if (root) {
        // Logs can arrive by push as well as by reply; cancelling the older timer restarts the
        // wait instead of adding a second chain of requests.
        if (timer_) root->unschedule(timer_);
        timer_ = root->scheduleOnce([this, repoll = std::move(repoll)] {
            // Cleared before repoll runs, so pending() is already false and a later show does not
            // try to cancel a timer that has fired.
            timer_ = 0;
            repoll();
        }, kRepoll);
    }
    return true;
}

namespace {

// Prize entries into the cells named "item" + k, for the cells the layout has.
void fillPrizes(engine::Node* root, const Json& items, int cells, bool countAlways) {
    if (!items.is_array()) return;
    // Stops at the shorter of the cell count and the list, so with 5 items on an 8-cell wheel
    // cells 6 to 8 keep what they had.
    for (int k = 1; k <= cells && size_t(k) <= items.size(); ++k) {
        const Json& e = items[size_t(k - 1)];
        Com_itemById* c = cellOn(find(root, "item" + std::to_string(k)), e.value("name", Json()));
        if (!c) continue;
        if (e.contains("num")) c->setNum(e["num"], countAlways);
        // countAlways is passed on with the number, and below it also turns off the cell's
        // background and colour effect.
        if (countAlways) {
            c->setItemBgVisible(false);
            c->setColorEffectVisible(false);
        }
    }
}

}  // namespace
}  // namespace lottery

// ---- the 8-sector wheel ----

engine::NodePtr Wheel8Page::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/" + kind_.layout + ".csb"); }

double Wheel8Page::arrowAngle() const {
    Widget* a = ctl("img_arrow");
    return a ? a->getRotation() : 0;
}

// The operation name goes under kind_.key, which differs between the pages. The extra fields are
// copied in afterwards, so one with the same key would replace it.
void Wheel8Page::send(const std::string& op, Json fields, bool src) const {
    Json request{{kind_.key, op}};
    for (auto it = fields.begin(); it != fields.end(); ++it) request[it.key()] = it.value();
    if (src) request["src"] = name();
    activity::send(script_, request);
}

void Wheel8Page::onOpen(const PanelEvent& event) {
    // Must come before the first send, which addresses script_. A kind without a script of its own
    // takes the target from the opening event.
    script_ = kind_.script.empty() ? activity::targetOf(name(), event.data) : kind_.script;
    if (kind_.kaiqu) send("reqKaiquInfo", {{"index", 10}}, false);
    else send("onOpen");
    if (Widget* b = ctl("btn_start")) b->addClickEventListener([this](Widget* w) { tapStart(w); });
}

void Wheel8Page::tapStart(Widget* b) {
    // spinning_ is set when a reply starts the turn, not by the tap itself.
    if (spinning_) return;
    Json fields = Json::object();
    if (kind_.kaiqu) {
        auto* box = ctl<CheckBox>("ckbox_cleartx");
        fields["clear"] = box && box->isSelected();
    }
    send("zpRotate", fields);
    if (!kind_.kaiqu) MyUtil::delayEnabled(b, 0.1, true);
}

void Wheel8Page::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string op = activity::str(d, kind_.key);
    // The data reply differs by kind in both its name and the key of its payload: "result" for
    // kaiqu, "data" otherwise. A payload that is not an object leaves the page as it is.
    if (op == (kind_.kaiqu ? "resKaiquInfo" : "onOpen")) {
        const char* key = kind_.kaiqu ? "result" : "data";
        if (d.contains(key) && d[key].is_object()) draw(d[key]);
    } else if (op == "startRotate") {
        spin(platform::checkedInt<int>(activity::num(d, "rInd", 1)), true);
    } else if (op == "noRotate" && kind_.kaiqu) {
        // The short turn is handled for the kaiqu kind alone; other kinds ignore noRotate.
        spin(platform::checkedInt<int>(activity::num(d, "rInd", 1)), false);
    } else if (op == "zpLogs" || (op == "pushZhuanPanLogs" && !kind_.kaiqu)) {
        log_.show(getWidget(), d, kind_.kaiqu ? "] 通过元宝转盘获得：" : "] 通过消费转盘获得：", [this] { send("getZhuanPanLogs"); });
    }
}

void Wheel8Page::draw(const Json& d) {
    if (kind_.kaiqu) {
        lottery::setText(ctl("txt_kaiqu"), "当前开区第 " + activity::str(d, "svrday") + " 天");
        lottery::setText(ctl("txt_time"), activity::str(d, "hdtime"));
        lottery::setText(ctl("txt_rule"), activity::str(d, "desp"));
        lottery::setText(ctl("txt_xiaofei"), activity::str(d, "allcz") + " 元宝");
        lottery::fillPrizes(getWidget(), d.value("zhuanpan", Json()), 8, true);
        return;
    }
    lottery::setText(ctl("txt_time"), kind_.merged ? activity::mergedDayText(d) : activity::endDateText(d.value("endTime", Json())));
    lottery::setText(ctl("txt_rule"), "活动时间内每消费" + activity::str(d, "oneZpNeed") + "元宝可在转盘抽奖一次。");
    lottery::setText(ctl("txt_xiaofei"), activity::str(d, "xiaofeiNum") + " 元宝");
    lottery::fillPrizes(getWidget(), d.value("items", Json()), 8, false);
}

void Wheel8Page::spin(int rInd, bool full) {
    Widget* arrow = ctl("img_arrow");
    if (!arrow) return;
    const double angle = arrow->getRotation();
    arrow->stopActionByTag(kSpinTag);
    // RotateBy is relative, so the arrow must start on an exact multiple of 45 or the offset would
    // still be there at the stop. From 100 degrees it is set to 90, and a turn of 90 for cell 5
    // ends at 180, which is (5 - 1) * 45.
    arrow->setRotation(float(lottery::snapped(angle)));
    std::vector<engine::ActionPtr> steps;
    // Gets the angle read before snapping; sectorsTo snaps it in the same way, so both agree on
    // the starting sector.
    const auto chain = full ? lottery::spinChain(angle, rInd) : std::vector<lottery::Turn>{lottery::shortTurn(angle, rInd)};
    for (const auto& t : chain) steps.push_back(engine::RotateBy::create(t.seconds, float(t.degrees)));
    // Runs as the last step of the sequence: it opens the button again and, for a full spin, tells
    // the server that the animation is over.
    steps.push_back(engine::CallFunc::create([this, full] {
        spinning_ = false;
        if (full) send("zpRotateEnd");
    }));
    spinning_ = true;
    auto seq = engine::Sequence::create(steps);
    // The tag lets the next spin find and stop this sequence, so two do not turn the arrow at
    // once.
    seq->setTag(kSpinTag);
    arrow->runAction(seq);
}

namespace {
// Makes a default-constructible page class from the WheelKind fields in their declared order:
// layout, script, key, kaiqu, merged. Adding a field in the middle of WheelKind would shift the
// values below.
#define WHEEL8_PAGE(Cls, ...)                                  \
    class Cls : public Wheel8Page {                            \
    public:                                                    \
        Cls() : Wheel8Page(lottery::WheelKind{__VA_ARGS__}) {} \
    };
WHEEL8_PAGE(Panel_kaiqu_module_zhuanpan, "UI_kaiqu_module_zhuanpan", "", "cmd", false, false)
WHEEL8_PAGE(Panel_hequ_zhuanpan, "UI_kaiqu_module_zhuanpan", "newgui.ActivityHequ.onPanelData", "cmd", false, true)
WHEEL8_PAGE(Panel_kaiqu_zhuanpan, "UI_kaiqu_zhuanpan", "newgui.PanelKaiqu.onPanelData", "actionid", true, false)
#undef WHEEL8_PAGE
}  // namespace

CLIENT_REGISTER_PANEL(Panel_kaiqu_module_zhuanpan)
CLIENT_REGISTER_PANEL(Panel_hequ_zhuanpan)
CLIENT_REGISTER_PANEL(Panel_kaiqu_zhuanpan)

// ---- the 16-cell wheel ----

namespace {
// One source shared by all pages of this class. The function-local statics are made on first use,
// so the generator is seeded once.
Panel_module_zhuanpan::Random& randomSource() {
    static Panel_module_zhuanpan::Random r = [](int lo, int hi) {
        static std::mt19937 gen{std::random_device{}()};
        return std::uniform_int_distribution<int>(lo, hi)(gen);
    };
    return r;
}
}  // namespace

void Panel_module_zhuanpan::setRandom(Random random) {
    // An empty function is ignored, since calling it in run would throw.
    if (random) randomSource() = std::move(random);
}

void Panel_module_zhuanpan::onOpen(const PanelEvent& event) {
    ActivityPage::onOpen(event);
    if (Widget* b = control("btn_start"))
        b->addClickEventListener([this](Widget* w) {
            if (busy()) {
                activity::notice("正在转圈，请稍后再试.");
                return;
            }
            auto* box = kit::find<CheckBox>(getWidget(), "ckbox_cleartx");
            // The checkbox is read at the moment of the tap; a layout without it sends false.
            send({{"cmd", "zpRotate"}, {"clear", box && box->isSelected()}});
            MyUtil::delayEnabled(w, 0.1, true);
        });
}

void Panel_module_zhuanpan::draw(const Json& d) {
    if (d.contains("ruleDesp") && d["ruleDesp"].is_string()) setRich("img_pos2", d["ruleDesp"].get<std::string>());
    std::string time = activity::endDateText(d.value("endTime", Json()));
    // The day text is escaped because it is joined to markup that setRich shows.
    if (d.contains("lingquDay") && d["lingquDay"].is_string())
        time += "<font color='#FFFF00'>(注：" + UIRichText::escape(d["lingquDay"].get<std::string>()) + "可领取奖励)</font>";
    setRich("img_pos1", time);
    Text* head = label("txt_num_");
    Text* amount = label("txt_num");
    if (head) head->setString("当前" + activity::str(d, "txtName"));
    if (amount) {
        amount->setString(activity::str(d, "ljNum") + activity::str(d, "unitName"));
        if (head) {
            amount->setAnchorPoint({0, amount->getAnchorPoint().y});
            // Puts the amount 5 units right of the heading's right edge. With x 100, width 80 and
            // anchor 0.5 that is 100 + 40 + 5 = 145. The heading's text must be set first because
            // its width depends on it.
            amount->setPositionX(head->getPositionX() + head->getContentSize().width * (1 - head->getAnchorPoint().x) + 5);
        }
    }
    lottery::fillPrizes(getWidget(), d.value("items", Json()), 16, false);
}

void Panel_module_zhuanpan::onCommand(const std::string& cmd, const Json& d) {
    if (cmd == "startRotate") {
        // Clamped to 1..16 so that the run can end on an existing cell number; a missing rInd
        // counts as 1.
        run(std::clamp(platform::checkedInt<int>(activity::num(d, "rInd", 1)), 1, 16));
    } else if (cmd == "noRotate") {
        // Jumps straight to the result, which also becomes the start cell of the next run.
        current_ = std::clamp(platform::checkedInt<int>(activity::num(d, "rInd", 1)), 1, 16);
        onlyLit(current_);
    } else if (cmd == "zpLogs" || cmd == "pushZhuanPanLogs") {
        log_.show(getWidget(), d, "] 通过消费转盘获得：", [this] { send({{"cmd", "getZhuanPanLogs"}}); });
    }
}

Widget* Panel_module_zhuanpan::cell(int k) const { return control("item" + std::to_string(k)); }

void Panel_module_zhuanpan::light(int k) {
    // Recorded even when the layout lacks the cell, so lit_ follows the logical state and not the
    // widgets.
    lit_.insert(k);
    Widget* c = cell(k);
    if (!c) return;
    // A cell can be lit again before its clear is due; removing the old effect first avoids
    // stacking two.
    MyUtil::removeBinEffectFrom(c);
    MyUtil::BinEffectOptions o;
    o.scale = 1.1f;
    if (engine::Node* fx = MyUtil::showBinEffect("900022", c, o)) fx->setColor({0x00, 0xFF, 0xFF});
}

void Panel_module_zhuanpan::unlight(int k) {
    lit_.erase(k);
    if (Widget* c = cell(k)) MyUtil::removeBinEffectFrom(c);
}

void Panel_module_zhuanpan::onlyLit(int k) {
    for (int i = 1; i <= 16; ++i)
        if (i != k) unlight(i);
    light(k);
}

void Panel_module_zhuanpan::run(int rInd) {
    engine::Node* root = getWidget();
    if (!root) return;
    for (int i = 1; i <= 16; ++i) unlight(i);
    // A new run replaces one still in progress. Clears already scheduled by the old run stay and
    // still count down clearsPending_.
    if (runTimer_) root->unschedule(runTimer_);
    int c = current_ ? current_ : randomSource()(1, 16);
    // From cell 5 to cell 2 with 3 extra laps this is 2 - 5 + 16 + 48 = 61 steps, or 4.27 seconds
    // at kStep. The count is at least 49, so total is never zero.
    const int n = lottery::ringSteps(c, rInd, randomSource()(3, 5));
    // Set before the animation ends, so the delayed clears can tell the result cell from the rest;
    // c has already taken the old value.
    current_ = rInd;
    running_ = true;
    const double total = n * kStep;
    // The counters are shared pointers so that their values last from one tick to the next, after
    // run has returned.
    auto elapsed = std::make_shared<double>(0);
    auto done = std::make_shared<int>(0);
    auto at = std::make_shared<int>(c);
    runTimer_ = root->schedule(
        [this, root, n, total, rInd, elapsed, done, at](double dt) {
            *elapsed += dt;
            const double t = std::min(1.0, *elapsed / total);
            // The easing gives how many steps should be done by now. At the end n is used
            // directly, since rounding down an eased value just under 1 would leave the last step
            // out.
            const int due = t >= 1 ? n : int(std::floor(engine::easeValue(engine::EaseKind::SineInOut, float(t), 1) * n));
            // A slow frame can owe several steps; taking them one by one still lights each cell on
            // the way and lands on rInd.
            while (*done < due) {
                ++*done;
                const int before = *at;
                *at = lottery::nextCell(*at);
                light(*at);
                ++clearsPending_;
                root->scheduleOnce([this, before] {
                    --clearsPending_;
                    // While running, each passed cell goes dark. After the stop the result cell is
                    // spared, because a late clear from an earlier pass would otherwise put it
                    // out.
                    if (before != current_ || running_) unlight(before);
                }, kClearDelay);
                if (*done == n) {
                    root->unschedule(runTimer_);
                    runTimer_ = 0;
                    // Must be false by the time late clears run, as they spare the result cell
                    // only then. busy() stays true until those clears are done.
                    running_ = false;
                    send({{"cmd", "zpRotateEnd"}});
                    // Drops the rest of the trail at once instead of waiting for the delayed
                    // clears.
                    onlyLit(rInd);
                    return;
                }
            }
        },
        0);
}

CLIENT_REGISTER_PANEL(Panel_module_zhuanpan)
