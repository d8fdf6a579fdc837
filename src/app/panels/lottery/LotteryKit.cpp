/*
 * Shared helpers of the lottery panels: requests to the server, the delayed red-dot check, and the
 * filling of item cells, lists and the log. The id of the restartable timer lives in the game's
 * variables, not in a panel, so any caller can replace or cancel it. The filling helpers build
 * their widget or row model on the first call and reuse what is there on later ones.
 */
#include "app/panels/lottery/LotteryKit.h"

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/lottery/LotteryRules.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Checked.h"

using namespace engine::ui;
using platform::Json;

namespace lottery {

void send(const std::string& src, const std::string& cmd, Json fields) {
    Json request{{"cmd", cmd}};
    // Fields are copied over the request, so a field named "cmd" would replace the command. A
    // non-empty `src` is written last and wins over a field of that name; fields that are no
    // object are ignored.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) request[it.key()] = it.value();
    if (!src.empty()) request["src"] = src;
    activity::send(std::string(kScript), request);
}

void requestCheckRed(int subIndex) {
    activity::send(std::string(kRedScript), {{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", subIndex}});
}

// The timer's id is not kept, so this check can't be cancelled and several calls each send their
// own. It holds just the number and needs no panel to be alive when it fires.
void checkRedLater(int subIndex, double delay) {
    engine::director().scheduler().scheduleOnce([subIndex] { requestCheckRed(subIndex); }, delay);
}

// Keeps at most one check waiting: a call during the delay drops the earlier timer and starts the
// full delay again. Without the game's variables nothing is scheduled.
void restartRedTimer(double delay) {
    game::Vars* vars = screen::ctx().vars();
    if (!vars) return;
    cancelRedTimer();
    vars->scheduler_checkRed_lottery = engine::director().scheduler().scheduleOnce(
        [] {
            // The id is cleared once the timer has fired, so a later cancel doesn't act on a spent
            // one. The variables are fetched anew because they may have gone during the delay.
            if (game::Vars* live = screen::ctx().vars()) live->scheduler_checkRed_lottery = 0;
            requestCheckRed(1);
        },
        delay);
}

void cancelRedTimer() {
    game::Vars* vars = screen::ctx().vars();
    if (!vars) return;
    uint64_t& timer = vars->scheduler_checkRed_lottery;
    if (timer) engine::director().scheduler().cancel(timer);
    timer = 0;
}

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

Widget* find(engine::Node* root, const std::string& name) { return kit::find(root, name); }

void setText(Widget* w, const std::string& text) { kit::setText(w, text); }

void setText(engine::Node* root, const std::string& name, const std::string& text) { kit::setText(root, name, text); }

// Keeps one cell per holder, found again by its name. The holder owns it, so the returned pointer
// is good only while the cell stays there; null means no holder or a cell that could not be made.
Com_itemById* cellOn(Widget* holder, const Json& item) {
    if (!holder) return nullptr;
    auto* cell = kit::child<Com_itemById>(holder, "lottery_cell", kit::Need::Optional);
    if (!cell) {
        auto made = Com_itemById::create(item);
        if (!made) return nullptr;
        made->setName("lottery_cell");
        const auto size = holder->getContentSize();
        made->setAnchorPoint({0.5f, 0.5f});
        made->setPosition({size.width / 2, size.height / 2});
        holder->addChild(made);
        return made.get();
    }
    // A text is compared with the item's name, a number with its type id. An item of another kind
    // never counts as the same, so it goes to setID each time.
    const bool same = item.is_string() ? cell->getItemName() == item.get<std::string>()
                                       : item.is_number() && cell->typeId() == platform::checkedInt<int>(item.get<double>());
    if (!same) cell->setID(item);
    return cell;
}

std::shared_ptr<Com_listView> fillCells(ListView* list, const Json& data, float rowGap,
                                        std::function<void(Widget*, const Json&, int, Com_listView&)> render) {
    if (!list) return nullptr;
    ListViewOptions o = activity::allAtOnce();
    o.repeatY = 4;
    o.spaceX = rowGap;
    o.spaceY = 15;
    Com_item::Ptr model;
    // Only the first fill of a list needs a model. The options take a bare pointer, so `model` is
    // declared outside this block to keep it alive through the create call below.
    if (!Com_listView::getWidget(list)) {
        model = Com_itemById::create();
        o.itemModel = model.get();
    }
    auto g = Com_listView::create(list, data.is_array() ? data : Json::array(), o, std::move(render));
    list->refreshView();
    return g;
}

void fillLog(Widget* area, const std::vector<std::string>& rows) {
    if (!area) return;
    Json lines = Json::array();
    for (const auto& r : rows) lines.push_back(r);
    Com_listTable::Options o;
    if (!Com_listTable::getWidget(area)) {
        auto model = UIRichText::create({{"fontSize", 16}, {"width", 255}, {"fontColor", "#EAD9B7"}, {"outline", "#000000"}});
        model->setContentSize({255, 45});
        o.itemModel = model;
    }
    o.hideTailItem = true;
    auto table = Com_listTable::create(area, std::move(lines), o, [](Widget* cell, const Json& entry, int, Com_listTable&) {
        auto* text = dynamic_cast<UIRichText*>(cell);
        if (!text || !entry.is_string()) return;
        // Reused rows that already show the right text are left alone, which spares setting the
        // rich text again.
        if (text->getString() != entry.get<std::string>()) text->setString(entry.get<std::string>());
        // Rows are at least 45 high: a text of height 20 is raised to 45, one of 70 keeps its
        // height.
        if (text->getContentSize().height < 45) text->setContentSize({text->getContentSize().width, 45});
    });
    // The last entry of `rows` is the one in view after each fill.
    if (table) table->jumpToBottom();
}

}  // namespace lottery
