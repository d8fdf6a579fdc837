/*
 * Keeps a copy of the network client's relation records, split into one list per tab, and draws
 * the list of the current tab. Data flows one way: fillLists copies the records out of the store,
 * draw turns one list into rows, and a tap on a row opens the shared player menu. The lists are
 * filled in init, before onOpen builds the tab bar and selects tab 1, so the first draw has data.
 * A relation event later runs both steps again and keeps the tab. Adding a friend sends a request
 * and leaves the lists alone.
 */
#include "app/panels/social/Panel_friend.h"

#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/KitFields.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// An unknown job number gives an empty string, so the job column stays blank.
std::string Panel_friend::jobName(int job) {
    switch (job) {
        case 100: return "战士";
        case 101: return "法师";
        case 102: return "道士";
        default: return {};
    }
}

NodePtr Panel_friend::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_friend.csb");
    if (!root) return root;
    if (auto* box = maintop::child(root.get(), "box_operate")) menu_ = PlayerMenu::create(box, PlayerMenuCopy::friends());
    fillLists();
    return root;
}

void Panel_friend::onOpen(const PanelEvent&) {
    // Refilling must come before drawing, because draw reads lists_ and not the store.
    listeners().addEventListener(Notify::EVENT_FRIEND_FRESH, [this](Event&) {
        fillLists();
        draw();
    });
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget*) {
        // The tab number is used as an index into lists_ by draw, so a number outside 1 to 3 is
        // refused before tab_ changes.
        if (index < 1 || index > 3) return false;
        tab_ = index;
        draw();
        return true;
    }, 0);
    selectTab(1);
    if (auto* agree = kit::find<CheckBox>(getWidget(), "cbx_agree")) {
        UserConfig* conf = UserConfig::current();
        // Without a configuration or a stored value the box starts unchecked; just a stored 1
        // checks it.
        const auto stored = conf ? conf->getConf("autoAgreeFriend") : std::nullopt;
        agree->setSelected(stored && kit::intValue(*stored) == 1);
        agree->addEventListener([](CheckBox*, CheckBox::EventType t) {
            maintop::clickSound();
            // The configuration is looked up again on each change and not captured, so the
            // listener holds no pointer to it.
            if (UserConfig* c = UserConfig::current()) {
                c->setConf("autoAgreeFriend", t == CheckBox::EventType::SELECTED ? 1 : 0);
                c->save();
            }
        });
    }
    // The bottom box's button (the menu has one of the same name).
    Widget* bottom = maintop::child(getWidget(), "box_bottom");
    if (Widget* add = bottom ? kit::find(bottom, "btn_addfriend") : nullptr)
        add->addClickEventListener([this](Widget* w) {
            maintop::clickSound();
            MyUtil::delayEnabled(w, 0.3);
            addByName();
        });
}

void Panel_friend::selectTab(int index) {
    if (index < 1 || index > 3) return;
    if (tabs_) {
        tabs_->setSelected(index);  // draws through the tab bar
        return;
    }
    tab_ = index;
    draw();
}

void Panel_friend::fillLists() {
    // Clearing comes before the client check, so without a client the tabs show empty lists
    // instead of old records.
    for (auto& l : lists_) l.clear();
    auto n = ctx().net();
    if (!n) return;
    for (const auto& [name, record] : n->friends()->mFriends)
        for (size_t k = 0; k < 3; ++k)
            if (record.title == kRelations[k]) lists_[k].push_back(record);
}

void Panel_friend::draw() {
    auto* list = kit::find<ListView>(getWidget(), "list_friend");
    if (!list) return;
    Json rows = Json::array();
    for (const NetFriend& f : lists_[size_t(tab_ - 1)])
        rows.push_back({{"name", f.name}, {"level", f.level}, {"job", f.job}, {"guild", f.guild_name},
                        {"online", f.online_state}});
    Com_listView::Options o;
    o.hideTailItem = true;
    // The row listeners hold the menu weakly, so rows do not keep it alive; a tap after it is gone
    // just plays the sound.
    std::weak_ptr<PlayerMenu> menu = menu_;
    Com_listView::create(list, rows, o, [menu](Widget* row, const Json& f, int, Com_listView&) {
        if (!row || !f.is_object()) return;
        auto set = [row](const char* name, const std::string& text) {
            if (auto* t = kit::find<Text>(row, name)) t->setString(text);
        };
        const std::string name = f.value("name", std::string());
        const std::string guild = f.value("guild", std::string());
        set("txt_name", name);
        set("txt_level", std::to_string(f.value("level", 0)));
        set("txt_job", jobName(f.value("job", 0)));
        set("txt_guild", guild.empty() ? "--" : guild);
        const bool online = f.value("online", 0) != 0;
        row->setTouchEnabled(true);
        row->addClickEventListener([menu, name, online](Widget*) {
            maintop::clickSound();
            // These rows carry no actor id, so 0 is passed in its place.
            if (auto m = menu.lock()) m->open(name, 0, online);
        });
    });
}

void Panel_friend::addByName() {
    Widget* bottom = maintop::child(getWidget(), "box_bottom");
    auto* input = bottom ? kit::find<TextField>(bottom, "txt_input") : nullptr;
    auto n = ctx().net();
    if (!input || !n) return;
    const std::string name = input->getString();
    if (name.empty()) {
        n->notices().alertLocalMsg("玩家姓名不能为空", "alert");
        return;
    }
    auto it = n->friends()->mFriends.find(name);
    // Just an existing friend is turned away here. A name held under another relation still goes
    // on to FriendChange.
    if (it != n->friends()->mFriends.end() && it->second.title == screen::FriendsView::kRelationFriend) {
        n->notices().alertLocalMsg("该玩家已经是您的好友", "alert");
        return;
    }
    n->friends().FriendChange(name, screen::FriendsView::kRelationFriend);
}

CLIENT_REGISTER_PANEL(Panel_friend)
