/*
 * Keeps the task strip and the team list in step with the session's data. Pushes change the task
 * store and raise EVENT_TASK_CHANGE, whose handler selects the tasks and renders them into kept
 * rows; team changes rebuild the member rows. rows_ holds each task row's task and timer under the
 * row's pointer, so an entry has to go before its row does. huolongCountDown_ is shared by the
 * task texts and the one-second timer. Taps and EVENT_CONTINUE_TASK both end in tapTask, which
 * follows the task's link.
 */
#include "app/panels/main/Layer_minitask.h"

#include <algorithm>

#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/SoundManager.h"
#include "app/panels/main/TaskTracker.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// The `params` of an event's fields; null when there are none.
Json paramsOf(const Json& fields) { return fields.is_object() ? fields.value("params", Json()) : Json(); }

// Name under which showTask finds the description again on a kept row.
constexpr const char* kDescName = "__desc";

void clickSound() {
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

// Takes a null widget or one that is not a text and then does nothing, so callers pass lookups
// without checking.
void setText(Widget* w, const std::string& s, std::optional<Color3B> colour = std::nullopt) {
    if (auto* t = dynamic_cast<Text*>(w)) {
        t->setString(s);
        if (colour) t->setTextColor(*colour);
    }
}

}  // namespace

NodePtr Layer_minitask::init(const PanelEvent&) {
    auto root = LayerManager::LoadWidget("uilayout/UI_main_minitask.csb");
    if (!root) return root;
    const kit::Controls ctl(root.get(), panelName());
    if (auto* sw = ctl.get("btn_switch")) sw->setVisible(false);
    // The lists' first rows are the models of every row; the lists start empty.
    if (auto* list = ctl.get<ListView>("list_task")) {
        if (list->getItemCount() > 0) {
            // The model has to be taken before the list is cleared; the held pointer keeps it
            // alive afterwards. Its height becomes the smallest height of a row.
            taskModel_ = list->getItems().front();
            modelHeight_ = taskModel_->getContentSize().height;
        }
        list->removeAllItems();
    }
    if (auto* list = ctl.get<ListView>("list_groupmembers")) {
        if (list->getItemCount() > 0) memberModel_ = list->getItems().front();
        list->removeAllItems();
    }
    return root;
}

void Layer_minitask::onOpen(const PanelEvent&) {
    listeners()
        .addEventListener(Notify::EVENT_TASK_CHANGE, [this](Event& e) { handleTaskChange(e.data); })
        .addEventListener(Notify::EVENT_GROUP_LIST_CHANGED, [this](Event&) { freshGroupInfo(); })
        .addEventListener(Notify::EVENT_CONTINUE_TASK,
                          [this](Event& e) { handleContinueTask(paramsOf(e.data)); })
        // A main-screen layer takes the pushes addressed to its registry key.
        .addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
            if (e.data.is_object() && e.data.value("type", std::string()) == "minitask")
                handleMinitaskPush(e.data.value("data", Json()));
        });
    // The index is copied into the handler by name because C++17 lambdas cannot capture a
    // structured binding directly.
    for (auto [name, index] : {std::pair{"btn_task", 1}, std::pair{"btn_group", 2}})
        if (auto* b = control(name))
            b->addClickEventListener([this, i = index](Widget*) {
                clickSound();
                switchTaskState(i);
            });
    // The strip starts on the task tab.
    switchTaskState(1);
    // An empty event changes no countdown and just draws the tasks already stored.
    handleTaskChange(Json());
    freshGroupInfo();
    if (auto* sw = control("btn_switch"))
        sw->addClickEventListener([this](Widget*) {
            // Flipped first, so the choice below reads the new state: true folds the strip.
            isHide_ = !isHide_;
            isHide_ ? pkHideTask() : showTaskPanel();
        });
    if (auto* members = control("list_groupmembers")) {
        members->setTouchEnabled(true);
        members->addClickEventListener([this](Widget*) {
            if (manager()) manager()->open("Panel_group");
        });
    }
}

// Selects a tab, or folds the lists when the tab already shown is chosen again. With tab 1 open,
// choosing 1 hides the box, choosing 1 once more shows it, and choosing 2 swaps the list.
void Layer_minitask::switchTaskState(int index) {
    for (auto [name, i] : {std::pair{"btn_task", 1}, std::pair{"btn_group", 2}})
        if (auto* b = control(name)) b->setBrightStyle(i == index ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    auto* box = control("box_lists");
    if (!box) return;
    if (index == btn_index_ && box->isVisible()) {
        box->setVisible(false);
    } else {
        box->setVisible(true);
        if (auto* l = control("list_task")) l->setVisible(index == 1);
        if (auto* l = control("list_groupmembers")) l->setVisible(index == 2);
    }
    btn_index_ = index;
}

void Layer_minitask::pkHideTask() {
    if (auto* box = control("box_lists")) box->setVisible(false);
    if (auto* sw = control<Button>("btn_switch")) sw->loadTextureNormalAny("btn_unfold.png");
}

void Layer_minitask::showTaskPanel() {
    if (auto* box = control("box_lists")) box->setVisible(true);
    if (auto* sw = control<Button>("btn_switch")) sw->loadTextureNormalAny("btn_fold.png");
}

// Applies the records one by one and raises an event after each, so listeners see the store as it
// is at that step. A bad record is logged and skipped while the rest still count.
void Layer_minitask::handleMinitaskPush(const Json& data) {
    auto n = ctx().net();
    if (!n || !data.is_object()) return;
    const std::string cmd = data.value("cmd", std::string());
    const Json tasks = data.value("tasks", Json());
    if (cmd != "addTasks" && cmd != "removeTasks") return;
    if (!tasks.is_array()) return;
    for (const Json& t : tasks) {
        if (cmd == "addTasks") {
            auto task = minitask::taskFromJson(t);
            if (!task) {
                platform::log("minitask: addTasks record without a task id dropped: {}", t.dump());
                continue;
            }
            // Read before the task is moved into the store.
            const int id = task->mTaskID;
            n->combat().setTask(id, std::move(*task));
            n->DispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", id}});
        } else {
            // The bare id is wrapped in an object because number() reads a named field.
            auto id = minitask::number(Json{{"id", t}}, "id");
            // Checked while the value is still wide: 3000000000 would not survive the cast to int
            // below.
            if (!id || *id < INT32_MIN || *id > INT32_MAX) {
                platform::log("minitask: removeTasks id {} dropped", t.dump());
                continue;
            }
            n->combat().eraseTask(static_cast<int>(*id));
            n->DispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", *id}});
        }
    }
}

// Counts the worn items whose mNeedParam reaches the task's need_param. A missing need_param
// counts as 0, and items without a definition are left out.
int Layer_minitask::wornCount(const Json& info) const {
    auto n = ctx().net();
    if (!n) return 0;
    const long long need = minitask::number(info, "need_param").value_or(0);
    int count = 0;
    for (int pos : Const::bodyPoses) {
        const NetItem* item = n->items().getNetItem(pos);
        // Type id 0 marks a body place with nothing in it.
        if (!item || item->mTypeID == 0) continue;
        const ItemDef* def = n->items().getItemDefByID(item->mTypeID);
        if (def && def->mNeedParam >= need) ++count;
    }
    return count;
}

void Layer_minitask::handleTaskChange(const Json& event) {
    auto n = ctx().net();
    if (!n) return;
    // Only an event for the activity task sets the countdown again. This comes before the rows are
    // drawn, because showTask reads the value.
    if (event.is_object() && minitask::number(event, "cur_id") == minitask::kActivityTask) {
        auto it = n->combat()->mTasks.find(minitask::kActivityTask);
        if (it != n->combat()->mTasks.end() && it->second.mInfo.is_object() && !it->second.mInfo.empty())
            huolongCountDown_ = minitask::number(it->second.mInfo, "task_count").value_or(0);
    }
    auto* list = control<ListView>("list_task");
    if (!list || !taskModel_) return;
    const std::vector<int> ids = minitask::selectTasks(n->combat()->mTasks);
    // Rows are kept and rendered again by position.
    while (list->getItemCount() > ids.size()) {
        Widget* last = list->getItem(list->getItemCount() - 1);
        // The timer and the entry go before the row. An entry left behind would hold a dead
        // pointer, and a new row at the same address would inherit its state.
        stopCountDown(last);
        rows_.erase(last);
        list->removeLastItem();
    }
    while (list->getItemCount() < ids.size()) list->pushBackCustomItem(taskModel_->clone());
    float total = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        Widget* row = list->getItem(i);
        const auto& tasks = n->combat()->mTasks;
        const auto task = tasks.find(ids[i]);
        showTask(row, task == tasks.end() ? NetTask{} : task->second);
        // Margins lie between rows only: heights of 60 and 80 with a margin of 5 make 145.
        total += row->getContentSize().height + (i > 0 ? list->getItemsMargin() : 0);
    }
    // Never smaller than the visible list, even with few or no rows.
    list->setInnerContainerSize({list->getContentSize().width, std::max(total, list->getContentSize().height)});
    list->refreshView();
}

// Renders one task into a row that may have shown another, so text, timer, height and positions
// are all brought up to date. The row's place in rows_ is created on first use.
void Layer_minitask::showTask(Widget* row, const NetTask& task) {
    if (!row) return;
    Row& state = rows_[row];
    state.task = task;
    const std::string type = minitask::field(task.mInfo, "task_type");
    // A row that passes from the activity ("活动") to another task must lose its timer, or the
    // countdown would overwrite the new description.
    if (type != "活动") stopCountDown(row);

    minitask::RoleFacts role;
    if (MainRole* m = MainRole::current()) {
        role.level = m->getAttrInt(Const::net_level);
        role.zsLevel = m->getAttrInt(Const::net_zslevel);
    }
    // Brings the last digit into 0 to 9 for negative values too, as % keeps the sign in C++: 13
    // gives 3, and -3 gives 7.
    const int taskState = ((task.mState % 10) + 10) % 10;
    // The worn items are counted only for an equipment task in state 3; other rows skip the walk
    // over the body.
    if (taskState == 3 && minitask::field(task.mInfo, "target_type") == "equip") role.wornCount = wornCount(task.mInfo);
    const minitask::RowText r = minitask::rowText(task, role, huolongCountDown_);

    Widget* name = kit::find(row, "txt_name");
    Widget* tag = kit::find(row, "txt_state");
    setText(name, r.name, r.nameColour);
    setText(tag, r.tag, r.tagColour);

    // Made on the first rendering and reused after that, since the model row has no such child.
    auto* desc = kit::child<UIRichText>(row, kDescName, kit::Need::Optional);
    if (!desc) {
        auto made = UIRichText::create({{"width", 242}, {"fontSize", 17}, {"fontColor", "#FDF7DF"}, {"anchor", {0, 1}}});
        made->setName(kDescName);
        row->addChild(made);
        desc = made.get();
    }
    const std::string targetName = minitask::field(task.mInfo, "target_name");
    if (r.countDown) {
        // A running timer goes on with the shared value; starting another would count it down
        // twice as fast.
        if (!state.countDown) startCountDown(row, targetName);
    } else if (!(state.countDown && type == "活动")) {
        desc->setString(r.desc);
    }

    // The row grows with its description; the name line, tag and description keep their places
    // from the row's top.
    const float nameHeight = name ? name->getContentSize().height : 0;
    // The description starts below the name, so only its extra height counts. For a model of 50
    // and a name of 20, a description of 44 gives 74, while one of 18 keeps the row at 50.
    const float height = std::max(modelHeight_, modelHeight_ + desc->getRealHeight() - nameHeight);
    // Read before the resize, because the shift below needs the difference.
    const float oldHeight = row->getContentSize().height;
    row->setContentSize({row->getContentSize().width, height});
    // Positions count from the row's bottom, so a row growing from 50 to 74 moves these up by 24
    // to keep their distance from the top.
    for (Widget* w : {name, tag})
        if (w) w->setPositionY(w->getPosition().y + (height - oldHeight));
    // The anchor is taken out to get the lower edge: a name at y 60, 20 high and anchored at 0.5,
    // ends at 50.
    const float nameBottom = name ? name->getPosition().y - name->getContentSize().height * name->getAnchorPoint().y : height;
    desc->setPosition({name ? name->getPosition().x - name->getContentSize().width * name->getAnchorPoint().x : 4, nameBottom});

    row->setTouchEnabled(true);
    row->addClickEventListener([this, row](Widget*) { tapTask(row, true); });
}

// Writes the remaining seconds into the description once a second, then the go-to text.
void Layer_minitask::startCountDown(Widget* row, const std::string& targetName) {
    auto* desc = kit::child<UIRichText>(row, kDescName);
    if (!desc) return;
    Row& state = rows_[row];
    // A weak reference, so a tick that finds the description gone simply returns.
    NodeRef ref(desc->shared_from_this());
    auto tick = [this, row, ref, targetName]() {
        auto* d = dynamic_cast<UIRichText*>(ref.lock().get());
        if (!d) return;
        // Shows the value first and lowers it afterwards: from 3 the row reads 3, 2, 1 and then
        // the go-to text, where the timer stops itself.
        if (huolongCountDown_ && *huolongCountDown_ > 0) {
            d->setString(minitask::countDownText(*huolongCountDown_, targetName));
            *huolongCountDown_ -= 1;
        } else {
            d->setString(minitask::goToText(targetName));
            huolongCountDown_ = 0;
            stopCountDown(row);
        }
    };
    // Run once directly, or the row would wait a second for its text.
    tick();
    // The text is compared because the value is 0 in two cases. Starting from 1, the first tick
    // shows 1 and leaves 0, and a timer is still needed for the final text. Starting from 0, that
    // text is already there and no timer is made.
    if (huolongCountDown_ && *huolongCountDown_ >= 0 && desc->getString() != minitask::goToText(targetName))
        state.countDown = desc->schedule([tick](double) { tick(); }, 1.0);
}

// Can be called for any row: one without an entry or with handle 0, meaning no timer, is left
// alone.
void Layer_minitask::stopCountDown(Widget* row) {
    auto it = rows_.find(row);
    if (it == rows_.end() || !it->second.countDown) return;
    if (auto* desc = row->getChildByName(kDescName)) desc->unschedule(it->second.countDown);
    it->second.countDown = 0;
}

// Carries out a task as a tap does. realTap is false when EVENT_CONTINUE_TASK asks for it, and the
// row then shows no effect.
void Layer_minitask::tapTask(Widget* row, bool realTap) {
    auto it = rows_.find(row);
    if (it == rows_.end()) return;
    // A copy, because what runs below may raise a task change that rewrites or erases this entry
    // while info is still in use.
    const NetTask task = it->second.task;
    const Json& info = task.mInfo;
    clickSound();
    if (realTap && !MyUtil::hasBinEffect(row).value_or(false)) {
        MyUtil::BinEffectOptions o;
        const float h = row->getContentSize().height;
        // A row that has grown gets another effect, with its own size to scale from: a height of
        // 113 gives 113 / 226 = 0.5, while an ungrown row of 60 gives 60 / 40 = 1.5.
        if (h > modelHeight_) {
            o.scaleX = 0.78f;
            o.scaleY = h / 226.0f;
            o.offset = Vec2{3, -2};
            MyUtil::showBinEffect("900067", row, o);
        } else {
            o.scaleX = 1.9f;
            o.scaleY = h / 40.0f;
            o.offset = Vec2{-7, -1};
            MyUtil::showBinEffect("900068", row, o);
        }
    }
    MainRole* role = MainRole::current();
    auto n = ctx().net();
    const int state = ((task.mState % 10) + 10) % 10;
    if (state < 4) {
        const std::string tuijian = minitask::field(info, "tuiJianText");
        // Searching backwards from position 0 makes this a test of the map name's beginning. A
        // role already in the hall that the task recommends gets a notice and starts fighting, and
        // the link is not followed.
        if (n && tuijian.find("天神殿") != std::string::npos && n->map()->mNetMap.mName.rfind("天神殿", 0) == 0) {
            n->notices().alert(1, 0, std::string("您已经在天神殿了！"));
            if (role) role->startAutoFight();
            return;
        }
        if (role) role->_taskTarget = minitask::field(info, "target_name");
    } else if (role) {
        // From state 4 on the target is the task's doner instead of its target_name.
        role->_taskTarget = minitask::field(info, "doner");
    }
    // The old aim is dropped before the link starts a new errand.
    if (role) role->clearAimGhost();
    const std::string link = minitask::field(info, "task_target");
    if (!link.empty()) util::clickAction(link);
}

void Layer_minitask::handleContinueTask(const Json& params) {
    // Without an id the main task is meant. A task that has no row in the list is not continued.
    const long long id = minitask::number(params, "mTaskID").value_or(minitask::kMainTask);
    auto* list = control<ListView>("list_task");
    if (!list) return;
    for (const auto& item : list->getItems()) {
        auto it = rows_.find(item.get());
        if (it != rows_.end() && it->second.task.mTaskID == id) {
            tapTask(item.get(), false);
            return;
        }
    }
}

// Goes through the event instead of a direct call, so the panel's own listener does the work and
// nothing happens when no panel listens.
void Layer_minitask::continueTask(std::optional<int> taskId) {
    if (auto n = screen::ctx().net())
        n->DispatchEvent(Notify::EVENT_CONTINUE_TASK, {{"params", {{"mTaskID", taskId.value_or(minitask::kMainTask)}}}});
}

// Builds the member rows anew each time, unlike the task rows, because they carry no state of
// their own.
void Layer_minitask::freshGroupInfo() {
    auto n = ctx().net();
    auto* list = control<ListView>("list_groupmembers");
    if (!n || !list || !memberModel_) return;
    const auto entries = minitask::memberEntries(n->team()->mGroupMembers, n->character()->mCharacter.mGroupLeader);
    list->removeAllItems();
    // Taken once for all rows; a later change of the team raises the event that rebuilds them.
    const bool inTeam = !n->team()->mGroupMembers.empty();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        auto row = memberModel_->clone();
        // Only the first row shows the leader's mark, so the entries have to arrive with the
        // leader in front.
        if (auto* lead = kit::find(row.get(), "img_leader")) lead->setVisible(i == 0);
        if (auto* face = kit::find<ImageView>(row.get(), "imggplus")) {
            // A lone entry gets the plus picture whatever its gender. An added entry in a longer
            // list keeps the model's picture.
            if (entries.size() == 1)
                face->loadTextureAny("btn_mainplus1.png");
            else if (!e.added && e.gender == 200)
                face->loadTextureAny("img_xiaoxiaotouxnan.png");
            else if (!e.added && e.gender == 201)
                face->loadTextureAny("img_xiaoxiaotounv.png");
        }
        setText(kit::find(row.get(), "txt_name"), e.name);
        row->setTouchEnabled(true);
        // Copied out because e refers to the local entries, which are gone when the row is tapped.
        const bool added = e.added;
        row->addClickEventListener([this, inTeam, added](Widget*) {
            auto c = ctx().net();
            // Outside a team a tap on a row creates one; inside, only an added row reacts and
            // opens the group panel.
            if (!inTeam) {
                if (c) c->team().CreateGroup(0);
            } else if (added && manager()) {
                manager()->open("Panel_group");
            }
        });
        list->pushBackCustomItem(row);
    }
    list->refreshView();
}

CLIENT_REGISTER_PANEL(Layer_minitask)
