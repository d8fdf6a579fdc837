/*
 * Shows what an NPC says and, for a task talk, answers the NPC when the window goes away. onOpen
 * reads the talk from the chat state, lets parseTaskTalk tell a task from plain text, fills the
 * controls and hands the wording to showText. The task button and the timer both end in pressTask,
 * which asks for the close through closeSelf; the answer itself goes out from onClose. event_
 * carries the pending answer from onOpen to onClose and is empty when there is nothing to answer.
 */
#include "app/panels/world/Panel_npctalk.h"

#include <algorithm>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/UIRichText.h"
#include "app/world/NativeHandlers.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
// A missing key or a value that is not a string gives an empty string. The contains test has to
// come first, because d is const and indexing it cannot add the key.
std::string textField(const Json& d, const char* key) {
    return d.contains(key) && d[key].is_string() ? d[key].get<std::string>() : std::string();
}
}  // namespace

// The first character decides, so a space before the brace already makes the talk plain text.
// Fields of the wrong type fall back to their defaults instead of rejecting the whole talk.
std::optional<Panel_npctalk::TaskTalk> Panel_npctalk::parseTaskTalk(const std::string& text) {
    // Plain dialogue is text; a task talk is a JSON object.
    if (text.empty() || text.front() != '{') return std::nullopt;
    auto decoded = platform::decodeJson(text);
    // A text that begins with a brace but does not decode gives nullopt, and onOpen then shows it
    // unchanged.
    if (!decoded || !decoded->is_object()) {
        platform::log("Panel_npctalk: the task talk is not a JSON object, shown as text");
        return std::nullopt;
    }
    const Json& d = *decoded;
    TaskTalk t;
    t.desc = textField(d, "desc");
    if (d.contains("award") && d["award"].is_array()) t.award = d["award"];
    t.event = textField(d, "event");
    t.taskName = textField(d, "task_name");
    t.done = d.contains("is_done") && d["is_done"].is_boolean() && d["is_done"].get<bool>();
    return t;
}

NodePtr Panel_npctalk::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_npc_talk.csb"); }

void Panel_npctalk::onOpen(const PanelEvent& e) {
    auto net = ctx().net();
    // Zero stands for no NPC. An id of 0 or below is not converted, since a negative one would
    // become a huge unsigned id.
    npcId_ = net && net->chat()->m_nNpcTalkId > 0 ? uint32_t(net->chat()->m_nNpcTalkId) : 0;
    if (npcId_ && net->netCC())
        if (native::NetGhost* g = net->netCC()->getGhostByID(npcId_))
            if (auto* t = tips::control<Text>(*this, "npc_name")) t->setString(g->text(native::net_name));
    auto* button = tips::control<Button>(*this, "btn_task");
    // Hidden until a task is recognised, so plain dialogue offers nothing to accept.
    if (button) button->setVisible(false);
    if (auto* b = tips::control<Button>(*this, "btn_close"))
        b->addClickEventListener([this](Widget*) { closeSelf(); });
    std::string text = net ? net->chat()->m_strNpcTalkMsg : std::string();
    std::optional<TaskTalk> task;
    // The JSON form is tried only when the opening event names this panel; otherwise even a task
    // text is shown as it stands.
    if (e.data.is_object() && e.data.value("str", std::string()) == "Panel_npctalk") task = parseTaskTalk(text);
    if (task) {
        text = task->desc;
        if (auto* list = tips::control<ListView>(*this, "list_award")) {
            list->removeAllItems();
            for (const Json& a : task->award) {
                // An award without a name has no item to build a cell from and is skipped.
                if (!a.is_object() || !a.contains("name")) continue;
                auto cell = Com_itemById::create(a["name"]);
                if (a.contains("num")) cell->setNum(a["num"]);
                list->pushBackCustomItem(cell);
            }
        }
        // Selects the button title here, and the sound and the effect in pressTask.
        accept_ = !task->done;
        if (button) {
            button->setVisible(true);
            button->setTitleText(std::string(accept_ ? Const::str_accept_task : Const::str_finish_task));
            button->addClickEventListener([this](Widget*) { pressTask(); });
        }
        if (auto* t = tips::control<Text>(*this, "task_name")) t->setString(task->taskName);
        // From here on btn_close answers the task too, since onClose looks at event_ and not at
        // how the window was closed.
        event_ = task->event;
        // A G_TASK_CD of 30 gives 30 seconds; a missing, zero or negative one gives the default
        // 10.
        const double cd = G().has("G_TASK_CD") && G().num("G_TASK_CD") > 0 ? G().num("G_TASK_CD") : kDefaultTaskCd;
        // timer_ is zeroed before pressTask runs, so that pressTask does not try to cancel the
        // timer that is just firing.
        timer_ = director().scheduler().scheduleOnce([this] { timer_ = 0, pressTask(); }, cd, getWidget());
    }
    showText(text);
}

void Panel_npctalk::showText(const std::string& markup) {
    auto* scroll = tips::control<ScrollView>(*this, "npc_scroll");
    if (!scroll) return;
    const Size area = scroll->getContentSize();
    auto rich = UIRichText::create({{"width", area.width - 50}, {"fontSize", 20}, {"fontColor", "#FAE9C4"},
                                    {"outline", "#000000"}, {"anchor", Json::array({0, 1})}},
                                   scroll->getInnerContainer());
    rich->setName("rich_talk");
    rich->setString(markup);
    // The text is scrolled content (not a child of the view itself): its lines hang 40 below the
    // content's top, which grows with a text longer than the box so that every line can be
    // dragged into view.
    constexpr float kTop = 40, kBottom = 10;
    float top = 0, bottom = 0;
    bool any = false;
    // Finds the vertical extent of all the elements together. The first one sets both bounds,
    // since starting from 0 would count the origin even when the text lies wholly to one side of
    // it.
    for (RichElement* e : rich->getElements()) {
        const Rect b = e->getBoundingBox();
        top = any ? std::max(top, b.maxY()) : b.maxY();
        bottom = any ? std::min(bottom, b.minY()) : b.minY();
        any = true;
    }
    // Elements from 0 to 300 in a box 200 high give max(200, 300 + 40 + 10) = 350; a short text
    // keeps the box height.
    const float height = std::max(area.height, top - bottom + kTop + kBottom);
    scroll->setInnerContainerSize({area.width, height});
    // Puts the top of the text, not its anchor, 40 below the content's top. With height 350, top
    // 300 and the anchor at 300, y is 310, so the text runs from 310 down to 10, which is kBottom.
    rich->setPosition(15, height - kTop - (top - rich->getAnchorPointInPoints().y));
    scroll->jumpToPercentVertical(100);
}

void Panel_npctalk::pressTask() {
    // A press by hand must stop the countdown, or the timer could press a second time.
    if (timer_) director().scheduler().cancel(timer_);
    timer_ = 0;
    if (MainRole* role = MainRole::current()) role->clearAimGhost();
    if (FrameworkModule* fw = FrameworkModule::current()) {
        fw->sound().play(accept_ ? "acceptTask" : "completeTask");
        fw->effects().showEffect(accept_ ? "taskAccept" : "taskFinish");
    }
    closeSelf();
}

void Panel_npctalk::closeSelf() {
    if (EventBus* b = bus()) b->dispatchEvent("EVENT_CLOSE_PANEL", Json{{"str", "Panel_npctalk"}});
}

void Panel_npctalk::onClose() {
    if (timer_) director().scheduler().cancel(timer_);
    timer_ = 0;
    // Whatever closed the window answers the task; not a connection that is gone (the logout's
    // clean-up closes every panel).
    auto net = ctx().net();
    if (!event_.empty() && net && net->login().connected()) net->chat().NpcTalk(npcId_, event_);
    // Emptied so that a second onClose cannot answer the same task twice.
    event_.clear();
}

CLIENT_REGISTER_PANEL(Panel_npctalk)
