// The treasure hunt's draw screen: show cells, costs, balances with the free-draw countdown, the
// draw buttons, the own and server logs and the blessing with the wish button.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/EffectManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/panels/lottery/LotteryRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/KitSound.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

// Sends draw requests and redraws itself from the server's replies, which handlePanelData sorts by
// cmd. Opening the screen asks for the data, connects the buttons and fills the show cells with
// default rows until the reply brings its own. costs_ and money_ keep the last valid prices and
// balances, and a tap on a draw button checks them before it sends anything. Two timers keep the
// screen current: the countdown asks for the balances when it runs out, and the server log is
// requested again after each one shown.
class Panel_lottery : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto w = LayerManager::LoadWidget("uilayout/UI_lottery.csb");
        if (!w) return nullptr;
        // Both labels start hidden because the free-draw state is unknown until drawMoney has a
        // balance record.
        for (const char* n : {"txt_free", "txt_countdown"})
            if (Widget* c = lottery::find(w.get(), n)) c->setVisible(false);
        return w;
    }

    void onOpen(const PanelEvent&) override {
        send("onOpen");
        bind();
        if (Widget* bottle = ctl("sprite_bottle")) MyUtil::showBinEffect("900071", bottle);
        const auto rows = lottery::defaultShowRows(activity::roleJob(), activity::roleGender());
        showItems(Json(rows));
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = activity::str(d, "cmd");
        if (cmd == "onOpen") {
            if (d.contains("needs")) {
                // Costs are taken before the money below, because drawMoney writes the prices from
                // costs_ and falls back to a default text while they are missing. A bad list is
                // logged and the earlier costs stay.
                if (auto c = lottery::costsOf(d["needs"])) drawCosts(*c);
                else platform::log("Panel_lottery: \"needs\" that is not three costs, dropped");
            }
            if (d.contains("money")) drawMoney(d["money"]);
            if (d.contains("items") && d["items"].is_array()) {
                Json names = Json::array();
                // A bad entry becomes null instead of being left out, so later names keep their
                // cell numbers. showItems skips the null and that cell keeps its earlier item.
                for (const Json& e : d["items"]) names.push_back(e.is_object() ? e.value("name", Json()) : Json());
                showItems(names);
            }
            if (d.contains("txt_tip") && d["txt_tip"].is_string()) lottery::setText(ctl("txt_tip"), d["txt_tip"].get<std::string>());
            drawZhufu(d);
        } else if (cmd == "getMoney") {
            drawMoney(d);
        } else if (cmd == "myLogs") {
            std::vector<std::string> rows;
            const std::string me = items::roleText(Const::net_name);
            // Own entries carry no name, so the role's own name is passed in for each row.
            for (const auto& e : lottery::ownLogEntries(d.value("logs", Json()))) rows.push_back(lottery::ownLogRow(e, me));
            lottery::fillLog(ctl("list_my"), rows);
        } else if (cmd == "serverLogs") {
            // A reply without a list returns early, leaving the shown rows and any pending poll
            // alone.
            if (!d.contains("logs") || !d["logs"].is_array()) return;
            std::vector<std::string> rows;
            for (const auto& e : lottery::logEntries(d["logs"])) rows.push_back(lottery::serverLogRow(e));
            lottery::fillLog(ctl("list_server"), rows);
            // One poll pending: the next 15 s after the last server log.
            if (getWidget()) {
                if (poll_) getWidget()->unschedule(poll_);
                poll_ = getWidget()->scheduleOnce([this] {
                    // Cleared before sending, so the next reply does not cancel a timer that has
                    // already fired.
                    poll_ = 0;
                    send("getServerLogs");
                }, 15);
            }
        } else if (cmd == "freshZhufu") {
            drawZhufu(d);
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void send(const std::string& cmd, Json fields = Json::object()) const { lottery::send("Panel_lottery", cmd, std::move(fields)); }

    void bind() {
        const std::pair<const char*, const char*> opens[] = {{"btn_duihuan", "Panel_lottery_duihuan"},
                                                             {"btn_depot", "Panel_lottery_depot"},
                                                             {"btn_award", "Panel_lottery_award"},
                                                             {"btn_chongzhi", "Panel_chongzhi"}};
        for (const auto& [b, screen] : opens)
            if (Widget* w = ctl(b)) w->addClickEventListener([s = std::string(screen)](Widget*) {
                kit::playClickSound();
                activity::openScreen(s);
            });
        if (Widget* w = ctl("btn_freexy"))
            w->addClickEventListener([this](Widget*) {
                kit::playClickSound();
                send("openXuyuan");
            });
        // The order fixes the kind: btn_one is 1, btn_five 2, btn_ten 3. drawSent looks up
        // costs_[kind - 1], so this list must stay in step with the costs.
        const char* draws[] = {"btn_one", "btn_five", "btn_ten"};
        for (int k = 1; k <= 3; ++k)
            if (Widget* w = ctl(draws[k - 1])) w->addClickEventListener([this, k](Widget* b) { draw(k, b); });
    }

    void draw(int kind, Widget* b) {
        kit::playClickSound();
        // Blocks the button for a second after every tap, even one that sends nothing, so quick
        // taps do not repeat the request.
        MyUtil::delayEnabled(b, 1.0, true);
        if (!money_) return;  // the buttons act only once balances are known
        // A refused draw ends in the notice and, when a prompt manager exists, the recharge
        // prompt. Unknown costs do not refuse it.
        if (lottery::drawSent(kind, costs_, *money_)) {
            send("lottery", {{"mType", kind}});
            return;
        }
        activity::notice("元宝和钥匙不足！");
        if (PromptManager* p = PromptManager::current()) p->alertChongZhi();
    }

    void showItems(const Json& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            // Anything but a text or number leaves its cell untouched. Name i goes to the cell
            // "item_" + (i + 1), so the first one fills item_1.
            if (!names[i].is_string() && !names[i].is_number()) continue;
            if (Com_item* cell = lottery::cellOn(ctl("item_" + std::to_string(i + 1)), names[i])) cell->setTipsType(0);
        }
    }

    // Needs three entries, which costsOf guarantees; the loop below indexes them without a check.
    void drawCosts(const std::vector<lottery::Cost>& c) {
        costs_ = c;
        const char* titles[] = {"btn_one", "btn_five", "btn_ten"};
        for (int k = 0; k < 3; ++k) {
            lottery::setText(ctl("txt_need_" + std::to_string(k + 1)), lottery::costText(c[size_t(k)]));
            lottery::setText(ctl(titles[k]), lottery::drawTitle(c[size_t(k)]));
        }
    }

    void drawMoney(const Json& record) {
        const auto m = lottery::moneyOf(record);
        // Something that is not a record changes nothing, so the last known balances stay in use
        // for the buttons.
        if (!m) return;
        money_ = *m;
        const std::pair<const char*, double> boxes[] = {{"box_vcoin", m->vcoin}, {"box_yaoshi", m->yaoshi}, {"box_jifen", m->jifen}};
        for (const auto& [box, v] : boxes)
            if (Widget* b = ctl(box)) lottery::setText(b, "txt_num", activity::str(Json(v)));
        Widget* need1 = ctl("txt_need_1");
        if (m->freeCountDown > 0 || m->freeNum < m->freeMax) {
            if (costs_.size() == 3) {
                lottery::setText(need1, lottery::costText(costs_[0]));
                lottery::setText(ctl("btn_five"), lottery::drawTitle(costs_[1]));
                lottery::setText(ctl("btn_ten"), lottery::drawTitle(costs_[2]));
            } else {
                lottery::setText(need1, std::string(lottery::kDefaultCostText));
            }
        }
        // Puts the price label back to its normal state first; the free branch below then hides
        // it. With freeNum 3 of freeMax 3 neither branch runs and the price stays visible.
        if (need1) need1->setVisible(true);
        Widget* free = ctl("txt_free");
        if (free) free->setVisible(false);
        Widget* cd = ctl("txt_countdown");
        // With 299 seconds left and 1 of 3 free draws used, the countdown starts and the red-dot
        // timer is set to 300. At 0 seconds left, the free label takes the place of the price.
        if (m->countingDown()) {
            startCountdown(cd, m->freeCountDown);
            // One second longer than the countdown, so the check comes after the wait is over.
            // This timer does not belong to the screen and goes on when it closes.
            lottery::restartRedTimer(m->freeCountDown + 1);
        } else if (m->freeAvailable()) {
            if (need1) need1->setVisible(false);
            if (free) free->setVisible(true);
        }
    }

    void startCountdown(Widget* cd, double seconds) {
        if (!cd) return;
        // Each balance reply can restart the countdown; without this the old timer would go on and
        // take a second off left_ twice as fast.
        if (countdown_) cd->unschedule(countdown_);
        // Whole seconds match the one-second ticks: 3.7 shows 3, then 2 and 1, and the third tick
        // ends it.
        left_ = std::floor(seconds);
        cd->setVisible(true);
        lottery::setText(cd, lottery::countdownText(left_));
        countdown_ = cd->schedule(
            [this, cd](double) {
                left_ -= 1;
                if (left_ > 0) {
                    lottery::setText(cd, lottery::countdownText(left_));
                    return;
                }
                // Stopped before the request goes out, so the reply can start a new countdown or
                // show the free label through drawMoney.
                cd->unschedule(countdown_);
                countdown_ = 0;
                cd->setVisible(false);
                send("getMoney");
            },
            1.0);
    }

    void drawZhufu(const Json& d) {
        if (d.contains("zhufu")) lottery::setText(ctl("txt_zfvalue"), "当前祝福值: " + activity::str(d, "zhufu"));
        // Either field refreshes the button, as both can come in a partial update. A positive
        // xychose gives the title for opening the bottle, otherwise the free-wish title.
        if (d.contains("xychose") || d.contains("zhufu"))
            lottery::setText(ctl("btn_freexy"), activity::num(d, "xychose") > 0 ? "开启许愿瓶" : "免费许愿");
    }

    // Empty until a valid "needs" arrives, then always three entries.
    std::vector<lottery::Cost> costs_;
    std::optional<lottery::Money> money_;
    // Timer ids, with 0 meaning that none is pending.
    uint64_t countdown_ = 0, poll_ = 0;
    double left_ = 0;
};

CLIENT_REGISTER_PANEL(Panel_lottery)
