/*
 * Plays a board game whose state lives on the server: each "fresh" message brings position,
 * experience, rolls and stage, and the panel redraws from it. A roll sends "touzi", the reply
 * starts the die, and the end of its animation sends "touover". A message without a flag is drawn
 * as a walk from the last known cell, one with a flag at once. Position and rolls left are stored
 * before the stage is drawn, since the button texts depend on them. Callbacks that may run late
 * check a life token before they touch the panel.
 */
#include <memory>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/TowerKit.h"
#include "app/panels/battle/TowerRules.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/LifeToken.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The dice pass: ten rolls a run along fifty cells, chests and bosses on the way, the reward
// multiplier by VIP level at the end of the run.
class Panel_tianguan : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelTianguan.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_tianguan.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        // Cells start hidden and are revealed as the position reaches them.
        for (int c = 1; c <= tower::kCells; ++c)
            if (Widget* cell = ctl.get(cellName(c))) cell->setVisible(false);
        // These stay hidden until the first state from the server decides which of them to show.
        for (const char* name : {"btn_touzi", "btn_buytime", "btn_endguan", "box_get", "txt_remtime", "txt_flyexp",
                                 "img_cpos", "sp_touzi"}) {
            Widget* c = ctl.get(name);
            setVar(name, c);
            battle::setVisible(c, false);
        }
        for (int k = 1; k <= 5; ++k) battle::setVisible(ctl.get("btn_tztg" + std::to_string(k)), false);
        if (Widget* die = ctl.get("sp_touzi")) die->setScale(0.5f);
        return w;
    }

    void onOpen(const PanelEvent&) override {
        // Asks for the current state at each opening; everything drawn afterwards depends on the
        // reply.
        send({{"actionid", "fresh"}, {"flag", 0}});
        battle::onTap(control(*this, "btn_touzi"), [this] {
            battle::playClick();
            // While the die is turning, a tap gives a notice instead of a second roll. The button
            // is locked in both cases.
            if (busy_) battle::notice(tower::kBusyDie);
            else send({{"actionid", "touzi"}});
            tower::lock(control(*this, "btn_touzi"));
        });
        battle::onTap(control(*this, "btn_buytime"), [this] {
            battle::playClick();
            send({{"actionid", "buytouzi"}});
            tower::lock(control(*this, "btn_buytime"));
        });
        battle::onTap(control(*this, "btn_endguan"), [this] {
            // With no rolls left the run ends straight away; otherwise the player is asked first.
            if (curtouzi_ <= 0) return send({{"actionid", "endguan"}});
            // The prompt can be answered after this panel is gone, so its callback uses the panel
            // only if the token still locks.
            if (PromptManager* prompts = PromptManager::current())
                prompts->showPrompt("骰子次数尚未用完,是否结束本轮闯关?",
                                    [alive = alive_.watch(), this](double) {
                                        if (alive.lock()) send({{"actionid", "endguan"}});
                                    });
        });
        // Kept as members so that both button groups live as long as the panel.
        rewards_ = group("btn_get", "getaward");
        bosses_ = group("btn_tztg", "tzboss");
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = tower::shown(d, "cmd");
        if (cmd == "fresh") fresh(d);
        else if (cmd == "touzi") roll(d.value("result", Json()));
        // Runs for each reply that is an object, whatever its cmd.
        tower::startGuide(d);
    }

    // The panel object may still exist after closing, so the life token alone would not keep the
    // die's callback from sending "touover"; this flag does.
    void onClose() override { closed_ = true; }

private:
    static std::string cellName(int c) { return "img_tpos" + std::to_string(c); }
    // Gives null outside 1 to kCells, so callers can pass position 0 or one past the end and just
    // test the result.
    Widget* cell(int64_t c) const { return c >= 1 && c <= tower::kCells ? control(*this, cellName(int(c))) : nullptr; }
    void send(Json request) const { battle::send(kEntry, request); }

    // Buttons prefix1..prefix5 as one group without a selection, each sending `action` {cid}.
    std::unique_ptr<Com_tab> group(const std::string& prefix, const std::string& action) {
        std::vector<Widget*> buttons;
        for (int k = 1; k <= 5; ++k) buttons.push_back(control(*this, prefix + std::to_string(k)));
        return std::make_unique<Com_tab>(
            buttons,
            [this, action](int index, Widget*) {
                battle::playClick();
                send({{"actionid", action}, {"cid", index}});
                return false;
            },
            0);
    }

    void roll(const Json& face) {
        Widget* die = control(*this, "sp_touzi");
        if (!die) return;
        // A walk left from the previous roll is completed first, so the board is up to date before
        // the die turns.
        finishWalk();
        // Holds off further rolls until the die's callback clears it.
        busy_ = true;
        die->setScale(0.5f);
        tower::rollDie(die, face, [alive = alive_.watch(), this] {
            if (!alive.lock() || closed_) return;
            busy_ = false;
            send({{"actionid", "touover"}});
        });
    }

    void fresh(const Json& d) {
        // The mere presence of the field matters here: a message with any flag is drawn without
        // the walk.
        const bool animated = !d.contains("flag");
        const std::optional<int64_t> flag = tower::whole(d, "flag");
        // Flag 2 wipes the board before the new position is drawn: the walk is dropped, and all
        // cells and boss buttons are hidden.
        if (flag == 2) {
            stopWalk();
            for (int c = 1; c <= tower::kCells; ++c)
                if (Widget* w = cell(c)) {
                    w->stopAllActions();
                    w->setVisible(false);
                }
            for (int k = 1; k <= 5; ++k) battle::setVisible(control(*this, "btn_tztg" + std::to_string(k)), false);
        }
        if (auto t = tower::whole(d, "touzi")) curtouzi_ = *t;
        const std::optional<int64_t> state = tower::whole(d, "state");
        // The factor is appended as text and not multiplied: a cexp of 1000 gives "1000",
        // "1000*2", "1000*3", "1000*5" and "1000*8".
        if (auto cexp = tower::whole(d, "cexp"); cexp && state == 2) {
            static const char* const kFactors[] = {"", "*2", "*3", "*5", "*8"};
            for (int k = 1; k <= 5; ++k)
                battle::setText(control(*this, "txt_exp" + std::to_string(k)), std::to_string(*cexp) + kFactors[k - 1]);
        }
        // lun counts from 1 for the current round: 1 gives 3/3 left and 3 gives 1/3.
        if (auto lun = tower::whole(d, "lun"))
            battle::setText(control(*this, "txt_remlun"), "今日剩余 " + std::to_string(4 - *lun) + "/3 轮");
        // The board moves only when all three fields are there. The state is drawn last because it
        // reads the position and the rolls stored above.
        if (d.contains("tmc") && d.contains("tmt") && d.contains("pos")) track(d, animated, flag);
        if (state) showState(*state, d);
    }

    void track(const Json& d, bool animated, std::optional<int64_t> flag) {
        const std::optional<int64_t> pos = tower::whole(d, "pos");
        if (!pos) return;
        // The old position is taken before it is overwritten and raised to at least 1, as there is
        // no cell 0. Going from 3 to 7 reveals cells 3 to 7.
        const int64_t s = std::max<int64_t>(curpos_, 1);
        curpos_ = *pos;
        battle::setText(control(*this, "txt_top"), "天关" + tower::shown(d, "tmc") + "层");
        Exp exp{tower::whole(d, "cexp"), tower::whole(d, "lastexp").value_or(0), *pos};
        if (animated) {
            walk(s, *pos, exp);
        } else {
            // The direct way: a running walk is dropped without its remaining steps, then the
            // cells are shown in one go.
            stopWalk();
            for (int64_t c = s; c <= *pos; ++c)
                if (Widget* w = cell(c)) {
                    w->stopAllActions();
                    w->setVisible(true);
                }
            placeMarker(*pos);
            // Flag 1 redraws the cells but leaves the experience label alone.
            if (flag != 1) showExp(exp, false);
        }
        bossesAt(d, *pos);
        chestsAt(d, *pos);
    }

    // What a walk has to show at its end. An absent cexp leaves the label unchanged, and pos is
    // the cell the gain rises from.
    struct Exp {
        std::optional<int64_t> cexp;
        int64_t lastexp = 0;
        int64_t pos = 0;
    };
    // next is the cell the coming step reveals and to is the last one, inclusive.
    struct Walk {
        int64_t next = 0, to = 0;
        Exp exp;
    };

    // Cell `from` at once, then one cell every 0.2 s up to `to`; then the counting experience.
    void walk(int64_t from, int64_t to, const Exp& exp) {
        // Only one walk can run, so an earlier one is completed before its data is replaced.
        finishWalk();
        // A target behind the start has no cells to step through, so only the experience is shown.
        if (to < from) return showExp(exp, true);
        walk_ = Walk{from, to, exp};
        Widget* marker = control(*this, "img_cpos");
        // The marker carries the timer. Without it the walk is completed at once, so the cells and
        // the experience still appear.
        if (!marker) return finishWalk();
        stepWalk();
        // The immediate first step already ends a walk of a single cell, and no timer must be
        // started for it then.
        if (!walk_) return;
        auto act = RepeatForever::create(Sequence::create(
            {DelayTime::create(tower::kStepSeconds), CallFunc::create([alive = alive_.watch(), this] {
                 if (alive.lock()) stepWalk();
             })}));
        // The tag lets stopWalk remove just this action from the marker.
        act->setTag(kWalkTag);
        marker->runAction(act);
    }

    void stepWalk() {
        if (!walk_) return;
        const int64_t c = walk_->next++;
        if (Widget* w = cell(c)) w->setVisible(true);
        placeMarker(c);
        // The last cell ends the walk: from 3 to 5 the steps are 3, 4 and 5, and the third one
        // stops the timer.
        if (c >= walk_->to) {
            // Copied first, because stopWalk clears walk_ and the experience held in it.
            const Exp exp = walk_->exp;
            stopWalk();
            showExp(exp, true);
        }
    }

    // A walk still running ends at once with the marker on its last cell.
    void finishWalk() {
        while (walk_) stepWalk();
    }

    // Drops the rest of the walk without revealing cells or showing experience, unlike finishWalk.
    void stopWalk() {
        walk_.reset();
        if (Widget* marker = control(*this, "img_cpos")) marker->stopActionByTag(kWalkTag);
    }

    // The cell's position is used directly, which relies on marker and cell having the same parent
    // space. Without such a cell the marker stays where it is.
    void placeMarker(int64_t c) {
        Widget* w = cell(c);
        Widget* marker = control(*this, "img_cpos");
        if (!w || !marker) return;
        marker->setPosition(w->getPosition() + Vec2{0, 16});
        marker->setVisible(true);
    }

    void showExp(const Exp& e, bool animated) {
        if (!e.cexp) return;
        auto* label = control<Text>(*this, "txt_curexp");
        const int64_t cexp = *e.cexp;
        if (label) {
            // Above 10000 the label counts in whole units of ten thousand: from 25000 to 58000 it
            // runs from 2 to 5. At exactly 10000 or below the text is set at once.
            if (animated && cexp > 10000)
                MyUtil::runNumber(label, e.lastexp / 10000, cexp / 10000, 1.5, 50,
                                  [](double n) { return std::to_string(static_cast<int64_t>(n)) + "万"; });
            else
                label->setString(tower::expText(cexp));
        }
        // Only a real gain flies up: a lastexp of 300 and a cexp of 500 show 200, while an equal
        // or smaller cexp shows nothing.
        if (animated && cexp - e.lastexp > 0 && e.pos >= 1) flyExp(cexp - e.lastexp, e.pos);
    }

    // "+" and the gain rising 120 over the marker's cell for 1.5 s, above every node of the screen.
    void flyExp(int64_t gain, int64_t pos) {
        Widget* model = control(*this, "txt_flyexp");
        Widget* at = cell(pos);
        Node* root = getWidget();
        if (!model || !at || !root) return;
        // Each gain gets its own clone, so several can rise at once and the hidden model stays
        // ready for the next.
        WidgetPtr copy = model->clone();
        copy->setName("txt_flyexp_copy");
        battle::setText(copy.get(), "+" + tower::expText(gain));
        // The cell's position is relative to its own parent, so it goes through world space into
        // the root's space, where the copy is added.
        copy->setPosition(root->convertToNodeSpace(at->getParent()->convertToWorldSpace(at->getPosition())));
        copy->setVisible(true);
        root->addChild(copy, 1000);
        copy->runAction(Sequence::create({MoveBy::create(1.5f, Vec2{0, 120}), RemoveSelf::create()}));
    }

    void bossesAt(const Json& d, int64_t pos) {
        // All five flags are read before any button changes, so a message lacking one of them
        // leaves every button as it was.
        std::vector<std::optional<int64_t>> flags;
        for (int k = 1; k <= 5; ++k) {
            const std::string key = "boss" + std::to_string(k);
            if (!d.contains(key)) return;
            flags.push_back(tower::whole(d[key]));
        }
        // A boss button shows when its flag is exactly 0 and its cell has been reached: position
        // 27 allows the first two, at 10 and 20. An unreadable flag hides the button.
        for (int k = 1; k <= 5; ++k)
            battle::setVisible(control(*this, "btn_tztg" + std::to_string(k)), flags[k - 1] == 0 && pos >= 10 * k);
    }

    void chestsAt(const Json& d, int64_t pos) {
        if (!d.contains("box_pos") || !d["box_pos"].is_array()) return;
        const Json& values = d["box_pos"];
        // Stops at five chests or at the end of a shorter list; chests without a value keep their
        // look.
        for (int k = 1; k <= 5 && k <= int(values.size()); ++k) {
            Widget* box = control(*this, "img_box" + std::to_string(k));
            const tower::ChestLook look = tower::chestLook(values[k - 1], pos, k);
            if (!box) continue;
            // Image and greyness are set separately, and an empty one leaves that part of the
            // chest unchanged.
            if (look.image) MyUtil::loadTextureToVirutalSize(box, *look.image);
            if (look.grey) MyUtil::setGray(box, *look.grey);
        }
    }

    void show(std::initializer_list<const char*> names, bool visible) {
        for (const char* n : names) battle::setVisible(control(*this, n), visible);
    }

    void showState(int64_t state, const Json& d) {
        Widget* end = control(*this, "btn_endguan");
        // Cleared for each state, because only state 1 with a needvcoin price puts the dot back.
        tower::removeRedDot(end);
        // On the last cell the roll button offers the reward instead of another roll.
        const std::string rollTitle = curpos_ >= tower::kCells ? "领取奖励" : "掷骰子";
        // State 0 shows the roll button, state 1 the buy button in its place, and state 2 the
        // reward box instead of both. Another value changes no control beyond the dot.
        if (state == 0) {
            show({"txt_info", "btn_touzi", "txt_remtime", "btn_endguan", "sp_touzi"}, true);
            show({"btn_buytime", "box_get"}, false);
            battle::setText(control(*this, "txt_remtime"), "剩余" + std::to_string(curtouzi_) + "/10次");
            battle::setText(control(*this, "btn_touzi"), rollTitle);
        } else if (state == 1) {
            show({"txt_info", "txt_remtime", "btn_endguan", "btn_buytime", "sp_touzi"}, true);
            show({"btn_touzi", "box_get"}, false);
            Widget* remtime = control(*this, "txt_remtime");
            if (auto bind = tower::whole(d, "needbind"); bind && *bind > 0)
                battle::setText(remtime, "需要" + std::to_string(*bind) + "绑定元宝");
            // Written after the bound price, so it wins when both are above 0.
            if (auto vcoin = tower::whole(d, "needvcoin"); vcoin && *vcoin > 0) {
                battle::setText(remtime, "需要" + std::to_string(*vcoin) + "元宝");
                tower::addRedDot(end, {0, -10});
            }
            Widget* buy = control(*this, "btn_buytime");
            // On the last cell there is nothing to buy, so the price written above is cleared
            // again.
            if (curpos_ >= tower::kCells) {
                battle::setText(buy, "领取奖励");
                battle::setText(remtime, "");
            } else {
                battle::setText(buy, curtouzi_ > 0 ? "掷骰子" : "购买一次");
            }
        } else if (state == 2) {
            show({"box_get"}, true);
            show({"txt_info", "btn_touzi", "txt_remtime", "btn_endguan", "btn_buytime", "sp_touzi"}, false);
            showRows(tower::rewardRows(tower::whole(d, "vip").value_or(0)));
        }
    }

    // The first `rows` reward rows spread over the box; the last one's condition in red.
    void showRows(int rows) {
        // Centres the rows in equal shares of the box: at width 500 with two rows, x is 125 and
        // 375. Rows beyond the count are hidden and their x is not used, so a count of 0 just
        // hides them all.
        Widget* box = control(*this, "box_get");
        if (!box) return;
        const float width = box->getContentSize().width;
        for (int k = 1; k <= 5; ++k) {
            const std::string n = std::to_string(k);
            const bool on = k <= rows;
            const float x = width * (float(k) - 0.5f) / float(rows);
            for (const std::string& name : {"btn_get" + n, "txt_exp" + n, "txt_limit" + n}) {
                Widget* w = kit::find(box, name, kit::Need::Optional);
                if (!w) continue;
                w->setVisible(on);
                if (on) w->setPositionX(x);
            }
            // Conditions before the last visible row are coloured as met and the last one as not
            // met. The first row's condition keeps its colour.
            if (on && k >= 2) tower::colour(battle::child(box, "txt_limit" + n), k < rows);
        }
    }

    static constexpr int kWalkTag = 4110;
    util::LifeToken alive_;
    std::unique_ptr<Com_tab> rewards_, bosses_;
    // Empty means that no walk is running; stepWalk and finishWalk both test this.
    std::optional<Walk> walk_;
    // The rolls left and the last cell reported by the server. The cell is also where the next
    // walk starts.
    int64_t curtouzi_ = 0, curpos_ = 0;
    bool busy_ = false, closed_ = false;
};

CLIENT_REGISTER_PANEL(Panel_tianguan)
