// The demon-slaying dialog of an NPC's dialogue: the run's star rating, accepting, continuing and
// finishing runs, the single, double or triple reward and buying runs. Most answers go to the NPC
// dialogue as reply texts.
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/screen/ScreenContext.h"
#include "app/services/Guides.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

constexpr int kStars = 10;
// Key of this run in the combat module's task map, read by showStars for the target count.
constexpr int kChumoTask = 2000;

// onOpen binds the buttons, onUpdate draws the state, and from state 2 on the drawing requests the
// star info that handlePanelData passes to showStars. A refresh of the stars comes back separately
// and goes to newStars. view_ links these steps, since the star replies are interpreted by the
// state drawn last.
class Panel_chumo : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr root = LayerManager::LoadWidget("uilayout/UI_chumo.csb");
        setVarsByName(root.get(), {"btn_upgx"});  // the merit red dot starts here
        return root;
    }

    void onOpen(const PanelEvent& e) override {
        // Sets the state before the listeners are bound, as they read view_ when tapped; drawing
        // is left to onUpdate.
        view_ = chumoView(e.data);
        engine::Node* root = getWidget();
        bindReply("btn_award0", "done1");
        bindReply("btn_award2", "done2");
        bindReply("btn_award3", "done3");
        bindReply("btn_fast", "done4");
        bindReply("btn_buytimes", "done5");
        if (Widget* fresh = kit::find(root, "btn_freshstar"))
            fresh->addClickEventListener([this](Widget* b) {
                // The state is checked at the tap, so a run already under way (3) or done (4)
                // sends no refresh request.
                if (view_.state > 2) return;
                kit::sendScript(kChumoScript, {{"actionid", "reqFreshStar"}});
                MyUtil::delayEnabled(b, 0.3);
            });
        if (auto* task = kit::find<engine::ui::Button>(root, "btn_task"))
            task->addClickEventListener([this, task](Widget*) {
                // Must be set before the close, because onClose sends the reply only when it finds
                // this flag. The button itself sends nothing.
                accepted_ = true;
                // The title is what draw last put on the button, so it tells accepting from
                // finishing. A title equal to neither constant closes the panel without a sound.
                const std::string title = task->getTitleText();
                if (title == Const::str_accept_task)
                    daily::playSound("acceptTask");
                else if (title == Const::str_finish_task)
                    daily::playSound("completeTask");
                if (LayerManager* lm = manager()) lm->close(panelName());
            });
        if (Widget* up = kit::find(root, "btn_upgx"))
            up->addClickEventListener([this](Widget*) {
                LayerManager* lm = manager();
                if (!lm) return;
                // lm is fetched before the close and kept in a local, so opening the next panel
                // does not need this one any more.
                lm->close(panelName());
                lm->open("Panel_gongxun");
            });
    }

    void onUpdate(const PanelEvent& e) override { draw(e.data); }

    void onClose() override {
        // Closing by any way other than the task button leaves the flag false and sends no reply.
        if (accepted_) daily::npcReply("done1");
    }

    void handlePanelData(const Json& d) override {
        const std::string action = text(d, "actionid");
        if (action == "resChumoInfo")
            showStars(d.contains("data") ? d["data"] : Json::object());
        else if (action == "resNewStar")
            newStars(integer(d, "data"), integer(d, "exp"));
    }

private:
    // The listener keeps the bare pointer, so reply must outlive the button; the string literals
    // passed in onOpen do. The tap sends the reply and leaves the panel open.
    void bindReply(const char* name, const char* reply) {
        if (Widget* b = kit::find(getWidget(), name)) b->addClickEventListener([reply](Widget*) { daily::npcReply(reply); });
    }

    void draw(const Json& data) {
        view_ = chumoView(data);
        // Each update starts a new decision: an earlier tap on the task button must not make a
        // later close send "done1".
        accepted_ = false;
        engine::Node* root = getWidget();
        for (size_t i = 0; i < kChumoSections.size(); ++i) kit::setVisible(root, kChumoSections[i], view_.sections[i]);
        kit::setVisible(root, "box_buy", view_.buyBox);
        kit::setText(root, "txt_times", view_.times);
        kit::setUsable(kit::find(root, "btn_buytimes"), view_.buyEnabled);
        // State 1 has no run, so the button keeps its title and no stars are requested.
        if (view_.state > 1) {
            kit::setText(root, "btn_task", view_.taskTitle);
            kit::sendScript(kChumoScript, {{"actionid", "reqStarInfo"}});
        }
    }

    void glow(bool on) {
        Widget* task = kit::find(getWidget(), "btn_task");
        services::RedDots* dots = daily::redDots();
        if (!task || !dots) return;
        // Removes the old effect before adding one, so repeated calls leave a single glow;
        // glow(false) is just this removal.
        dots->removeBinEffectFrom(engine::NodeRef(task));
        if (on) dots->showBinEffect(engine::NodeRef(task), "btn_mid9", {});
    }

    void lightStars(int64_t lit) {
        auto grid = Com_listView::getWidget(kit::find(getWidget(), "list_star"));
        if (!grid) return;
        int i = 0;
        // Counts from 1 and sets every star both ways: with lit 3, stars 1 to 3 light up and 4 to
        // 10 go dark, which also clears an earlier higher rating.
        for (Widget* star : grid->getItems()) kit::setVisible(star, "img_light", ++i <= lit);
    }

    void showExp(int64_t exp) {
        if (Com_item* item = MyUtil::showItem(kit::find(getWidget(), "img_item1"), 19001)) item->setNum(expCaption(exp), true);
    }

    void showStars(const Json& data) {
        engine::Node* root = getWidget();
        glow(false);
        // The ten cells have to be created before lightStars, which finds the grid through this
        // list and does nothing without it.
        if (auto* list = kit::find<engine::ui::ListView>(root, "list_star"))
            Com_listView::create(list, Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), activity::allAtOnce());
        const int64_t stars = integer(data, "mstar");
        // In state 2 this needs ten stars; in states 3 and 4 it is true even with four, so the
        // refresh button goes away once the run has started.
        const bool full = starsFull(stars, view_.state);
        glow(full);
        kit::setVisible(root, "btn_freshstar", !full);
        lightStars(stars);
        kit::setText(root, "txt_map", text(data, "mapname"));
        // Before the run is accepted the reply carries the monster text ready to show; afterwards
        // the count is taken from the task record, and a target_num of 30 shows as "任意怪物*30".
        if (view_.state == 2) {
            kit::setText(root, "txt_num", text(data, "monNum"));
        } else {
            // The run's count lives in the task map; without task 2000 there is no count to show.
            std::string count;
            if (auto n = ctx().net())
                if (auto it = n->combat()->mTasks.find(kChumoTask); it != n->combat()->mTasks.end()) count = text(it->second.mInfo, "target_num");
            kit::setText(root, "txt_num", count.empty() ? std::string() : "任意怪物*" + count);
        }
        showExp(integer(data, "exp"));
        if (Com_item* item = MyUtil::showItem(kit::find(root, "img_item2"), 19002)) item->setNum(1000);
        if (data.contains("guide") && data["guide"].is_string())
            if (services::Guides* g = daily::guides()) g->addGuide(data["guide"].get<std::string>(), Json::object());
    }

    // Answers a refresh, so it changes just the stars, the glow and the experience, and leaves the
    // map and monster texts from showStars. Below ten stars the refresh button stays as it was,
    // ready for another try.
    void newStars(int64_t stars, int64_t exp) {
        glow(false);
        lightStars(stars);
        if (stars == kStars) {
            glow(true);
            kit::setVisible(getWidget(), "btn_freshstar", false);
        }
        showExp(exp);
    }

    // The state drawn last; the refresh button and showStars both read it.
    ChumoView view_;
    bool accepted_ = false;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_chumo)
