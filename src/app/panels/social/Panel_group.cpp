/*
 * Shows six tabs about teams and players, all fed from the network client's stores at the moment
 * of drawing. A tab press goes through the tab bar to draw, which switches the visible boxes and
 * hides the player menu, then fills the team list or the player list. Both kinds of list also
 * record their names in rows_, and the near team list sets selectedTeam_ through taps, which the
 * join button reads later. Team buttons and settings are wired once in onOpen, after the first
 * draw. A group list event redraws the visible team boxes, so button presses need not update the
 * lists themselves.
 */
#include "app/panels/social/Panel_group.h"

#include <set>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/ui/WidgetKit.h"
#include "app/world/MainRole.h"
#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/main/MainTopRules.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/panels/social/SocialKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "native/ghost/GhostManager.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// The order gives the tab numbers 1 to 6 that draw and showBoxes test, so a new order here needs
// new tests there.
constexpr const char* kTabs[] = {"btn_mygroup", "btn_neargroup", "btn_nearplayer", "btn_friends", "btn_guilds", "btn_serach"};
// Same order as the shows array in showBoxes, which pairs the two by position.
constexpr const char* kBoxes[] = {"box_myteam", "box_nearteam", "box_nearplayer", "box_serach"};

void notice(const std::string& text) {
    if (auto n = screen::ctx().net()) n->notices().alertLocalMsg(text, "alert");
}

// Having no team is told by an empty member list; there is no separate flag for it.
bool inTeam(const screen::NetViews& n) { return !n.team()->mGroupMembers.empty(); }

// The fallback covers a missing configuration, a missing key and a stored value that is not a
// number.
int setting(const char* key, int fallback) {
    UserConfig* c = UserConfig::current();
    auto v = c ? c->getConf(key) : std::nullopt;
    return v && v->is_number() ? platform::checkedInt<int>(v->get<double>()) : fallback;
}

// Sets all the values first and saves once, so settings that belong together reach the save
// together. Without a configuration nothing is stored.
void store(std::initializer_list<std::pair<const char*, int>> values) {
    UserConfig* c = UserConfig::current();
    if (!c) return;
    for (auto [key, value] : values) c->setConf(key, value);
    c->save();
}

CheckBox* box(Node* root, const char* name) { return maintop::childAs<CheckBox>(root, name); }

// The team and player boxes each have a list of this name, so the search has to start from the box
// and not from the root.
ListView* listIn(Node* root, const char* boxName) {
    return socialkit::inBox<ListView>(root, boxName, "lst_tmembers");
}

void setRowText(Widget* row, const char* name, const std::string& text) {
    if (auto* t = kit::find<Text>(row, name)) t->setString(text);
}

std::string job(int j) { return std::string(CString::JobName(j)); }

}  // namespace

std::string Panel_group::headFrame(int job, int gender) { return maintop::portraitFile(job, gender); }

// Works on a copy and moves the leader to the front, while the others keep their order: members A,
// B, C with leader C become C, A, B. If no member has the leader's name the order stays as it was.
std::vector<GroupMember> Panel_group::teamRows(const std::vector<GroupMember>& members, const std::string& leader) {
    std::vector<GroupMember> out = members;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].name == leader) {
            // The record is copied out before the erase, which would otherwise destroy or
            // overwrite it.
            GroupMember l = out[i];
            out.erase(out.begin() + long(i));
            out.insert(out.begin(), std::move(l));
            // The move has shifted the elements, so the loop must not go on with its old index; a
            // second member of the same name stays in place.
            break;
        }
    return out;
}

// Several records can name the same leader. The insert succeeds for the first of them, so each
// leader gives one row, taken from the record that comes first in the store's order.
std::vector<NearGroup> Panel_group::nearTeams(const screen::NetViews& net) {
    std::vector<NearGroup> out;
    std::set<std::string> leaders;
    for (const auto& [actor, g] : net.lasting()->nearByGroupInfo)
        if (leaders.insert(g.group_leader).second) out.push_back(g);
    return out;
}

// The store can hold players who are no longer on the scene. A record counts as present when its
// id still has an avatar and that avatar is attached to a parent node.
std::vector<NearPlayer> Panel_group::presentPlayers(const screen::NetViews& net) {
    std::vector<NearPlayer> out;
    const native::CCGhostManager& gm = native::CCGhostManager::getInstance();
    for (const auto& [actor, p] : net.lasting()->nearPlayers) {
        native::PixesAvatar* a = gm.getPixesAvatarByID(p.pid);
        if (a && a->getParent()) out.push_back(p);
    }
    return out;
}

NodePtr Panel_group::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_group.csb");
    if (!root) return root;
    // The menu lives inside the player box. If the layout lacks it, menu_ stays null, and both
    // draw and the row taps allow for that.
    if (Widget* op = socialkit::inBox(root.get(), "box_nearplayer", "box_operate"))
        menu_ = PlayerMenu::create(op, PlayerMenuCopy::team());
    return root;
}

void Panel_group::onOpen(const PanelEvent&) {
    Node* root = getWidget();
    std::vector<Widget*> buttons;
    for (const char* name : kTabs)
        if (Widget* b = maintop::child(root, name)) buttons.push_back(b);
    // The tab bar gets the buttons found in the layout, and its callback does the drawing, so a
    // press and a call to selectTab take the same path.
    tabs_ = std::make_unique<Com_tab>(buttons, [this](int index, Widget*) {
        if (index < 1 || index > 6) return false;
        maintop::clickSound();
        draw(index);
        return true;
    }, 0);
    // Must follow the assignment of tabs_: before it, selectTab would draw the tab directly and
    // the bar would not show it as selected.
    selectTab(1);
    listeners().addEventListener(Notify::EVENT_GROUP_LIST_CHANGED, [this](Event&) {
        Node* r = getWidget();
        Widget* own = maintop::child(r, "box_myteam");
        Widget* near = maintop::child(r, "box_nearteam");
        // Just a visible box is redrawn. A hidden one is filled from the store anyway when its tab
        // is next selected.
        if (own && own->isVisible()) drawOwnTeam();
        if (near && near->isVisible()) drawNearTeams();
    });
    readSettings();
    wireSettings();
    wireButtons();
}

void Panel_group::selectTab(int index) {
    if (index < 1 || index > 6) return;
    if (tabs_) tabs_->setSelected(index);  // draws through the tab bar
    else draw(index);
}

void Panel_group::showBoxes(int index) {
    // Tabs 3 to 6 share the player box. Tab 6 shows two boxes at once: the search input together
    // with the players nearby.
    const bool shows[4] = {index == 1, index == 2, index >= 3, index == 6};
    for (size_t k = 0; k < 4; ++k)
        if (Widget* b = maintop::child(getWidget(), kBoxes[k])) b->setVisible(shows[k]);
}

void Panel_group::draw(int index) {
    tab_ = index;
    showBoxes(index);
    // The menu was opened for a row of the old list, so it is closed before that list is replaced.
    if (menu_) menu_->hide();
    auto n = ctx().net();
    if (index == 1) return drawOwnTeam();
    if (index == 2) return drawNearTeams();
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> targets;
    std::vector<int> online;
    // Without a client the empty vectors still go to drawPlayers, which clears the rows of the tab
    // shown before.
    if (!n) return drawPlayers(cells, targets, online, false);
    if (index == 3 || index == 6) {
        for (const NearPlayer& p : presentPlayers(*n)) {
            cells.push_back({p.pguild, p.pname, job(p.pjob), std::to_string(p.plevel)});
            targets.push_back(p.pname);
            // Players nearby have an actor id, and it becomes the row's mark, which the tap passes
            // on to the menu.
            online.push_back(int(p.pid));
        }
        return drawPlayers(cells, targets, online, true);
    }
    if (index == 4) {
        for (const auto& [name, f] : n->friends()->mFriends) {
            if (f.title != screen::FriendsView::kRelationFriend) continue;
            cells.push_back({f.guild_name, f.name, job(f.job), std::to_string(f.level)});
            targets.push_back(f.name);
            // Friends have no actor id here, so the mark carries just the online state: -1 for
            // offline, 0 for any other state.
            online.push_back(f.online_state == 0 ? -1 : 0);
        }
        return drawPlayers(cells, targets, online, false);
    }
    // Guild members online.
    MainRole* role = MainRole::current();
    // The notice does not end the method. It still reaches drawPlayers, so the rows of the
    // previous tab are replaced, by an empty list when there is no guild name.
    if (!role || role->getAttrInt(Const::net_guild_title) < Const::GUILD_MEMBER) notice("尚未拥有行会");
    const std::string guild = role ? role->getAttrText(Const::net_guild_name) : std::string();
    if (const NetGuild* g = guild.empty() ? nullptr : n->guild().getGuildByName(guild))
        for (const GuildMember& m : g->mRealMembers) {
            // Members who are not online are skipped, so the rows that remain can all take mark 0.
            if (m.online != 1) continue;
            cells.push_back({guild, m.nick_name, job(m.job), std::to_string(m.level)});
            targets.push_back(m.nick_name);
            online.push_back(0);
        }
    drawPlayers(cells, targets, online, false);
}

namespace {

// Fills a team list; rows are {head, leader mark, power, name, job, level}.
void fillTeamList(ListView* list, const Json& rows, std::function<void(int)> onTap) {
    if (!list) return;
    // An empty list is hidden, yet the rows are still built below so that the old ones do not stay
    // behind.
    list->setVisible(!rows.empty());
    Com_listView::Options o;
    o.hideTailItem = true;
    Com_listView::create(list, rows, o, [onTap](Widget* row, const Json& r, int index, Com_listView&) {
        if (!row || !r.is_object()) return;
        if (auto* head = kit::find<ImageView>(row, "btn_head"))
            head->loadTextureAny(r.value("head", std::string()));
        if (Widget* mark = kit::find(row, "img_leader")) mark->setVisible(r.value("leader", false));
        setRowText(row, "atlas_fight", std::to_string(r.value("power", 0)));
        setRowText(row, "txt_gname", r.value("name", std::string()));
        setRowText(row, "txt_gjob", job(r.value("job", 0)));
        setRowText(row, "txt_glevel", "LV: " + std::to_string(r.value("level", 0)));
        row->setTouchEnabled(true);
        // The index passed on counts from 1, as the near team callback expects when it subtracts
        // 1.
        row->addClickEventListener([onTap, index](Widget*) { onTap(index); });
    });
}

}  // namespace

void Panel_group::drawOwnTeam() {
    rows_.clear();
    auto n = ctx().net();
    const bool team = n && inTeam(*n);
    // The title follows the same team test that the button's click handler makes, so the text
    // matches what a press will do.
    if (auto* b = maintop::childAs<Button>(getWidget(), "btn_disgroup")) b->setTitleText(team ? "解散队伍" : "创建队伍");
    Json rows = Json::array();
    if (team) {
        bool first = true;
        // The first row gets the leader mark, which relies on teamRows having moved the leader to
        // the front.
        for (const GroupMember& m : teamRows(n->team()->mGroupMembers, n->character()->mCharacter.mGroupLeader)) {
            rows.push_back({{"head", headFrame(m.job, m.gender)}, {"leader", first}, {"power", m.power},
                            {"name", m.name}, {"job", m.job}, {"level", m.level}});
            rows_.push_back({m.name, first});
            first = false;
        }
    }
    fillTeamList(listIn(getWidget(), "box_myteam"), rows, [](int) { maintop::clickSound(); });
}

void Panel_group::drawNearTeams() {
    rows_.clear();
    // The selection belongs to the rows being replaced, so it goes back to 0, meaning none. After
    // a redraw the player has to tap a team again before joining.
    selectedTeam_ = 0;
    auto n = ctx().net();
    Json rows = Json::array();
    std::vector<int> ids;
    if (n)
        for (const NearGroup& g : nearTeams(*n)) {
            rows.push_back({{"head", headFrame(g.group_job, g.group_gender)}, {"leader", true}, {"power", g.group_fight},
                            {"name", g.group_leader}, {"job", g.group_job}, {"level", g.group_lv}});
            rows_.push_back({g.group_leader, true});
            ids.push_back(g.group_id);
        }
    // The ids are captured by value, so a tap is resolved against the list it was drawn with.
    // Tapping row 3 stores ids[2]; an index outside the list leaves the selection alone.
    fillTeamList(listIn(getWidget(), "box_nearteam"), rows, [this, ids](int index) {
        maintop::clickSound();
        if (index >= 1 && size_t(index) <= ids.size()) selectedTeam_ = ids[size_t(index - 1)];
    });
}

// Player rows: cells {guild, name, job, level}; `marks` holds per row the actor id (above 0),
// 0 for an online record without one, -1 for an offline friend.
void Panel_group::drawPlayers(const std::vector<std::vector<std::string>>& cells,
                              const std::vector<std::string>& targets, const std::vector<int>& marks, bool withSound) {
    rows_.clear();
    ListView* list = listIn(getWidget(), "box_nearplayer");
    if (!list) return;
    Json rows = Json::array();
    // The three vectors run in parallel and are read by the same index, so callers must push to
    // all of them for each row.
    for (size_t i = 0; i < cells.size(); ++i) {
        rows.push_back({{"cells", cells[i]}, {"target", targets[i]}, {"mark", marks[i]}});
        rows_.push_back({targets[i], false});
    }
    // With no rows the list is hidden, but it is still handed to the list view to drop its old
    // content.
    list->setVisible(!rows.empty());
    Com_listView::Options o;
    o.hideTailItem = true;
    std::weak_ptr<PlayerMenu> menu = menu_;
    Com_listView::create(list, rows, o, [menu, withSound](Widget* row, const Json& r, int index, Com_listView&) {
        if (!row || !r.is_object()) return;
        const auto& c = r["cells"];
        const char* names[] = {"txt_guild", "txt_gname", "txt_gjob", "txt_glevel"};
        for (size_t k = 0; k < 4 && k < c.size(); ++k) setRowText(row, names[k], c[k].get<std::string>());
        if (auto* bg = dynamic_cast<Layout*>(row)) {
            // The index counts from 1, so rows 1, 3 and 5 get the lighter grey and rows 2 and 4
            // the darker one, both at low opacity.
            bg->setBackgroundColor(index % 2 == 1 ? Color3B{0xAA, 0xAA, 0xAA} : Color3B{0x78, 0x78, 0x78});
            bg->setBackgroundColorOpacity(30);
        }
        const std::string target = r.value("target", std::string());
        const int mark = r.value("mark", 0);
        row->setTouchEnabled(true);
        row->addClickEventListener([menu, target, mark, withSound](Widget*) {
            if (withSound) maintop::clickSound();
            // Splits the mark into an actor id and an online flag: mark 1234 opens with id 1234
            // and online, 0 with id 0 and online, -1 with id 0 and offline. The cast to unsigned
            // is made just for marks above 0, so -1 never becomes a huge id.
            if (auto m = menu.lock()) m->open(target, mark > 0 ? uint32_t(mark) : 0, mark >= 0);
        });
    });
}

void Panel_group::readSettings() {
    Node* root = getWidget();
    // One stored value drives two boxes that show opposite states. With nothing stored it counts
    // as 0, so cbx_unautozd starts checked and cbx_autozd unchecked.
    const bool autoAgree = setting("autoAgreeGroup", 0) == 1;
    if (CheckBox* b = box(root, "cbx_nozd")) b->setSelected(setting("refuseGroup", 0) == 1);
    if (CheckBox* b = box(root, "cbx_autozd")) b->setSelected(autoAgree);
    if (CheckBox* b = box(root, "cbx_unautozd")) b->setSelected(!autoAgree);
}

void Panel_group::wireSettings() {
    Node* root = getWidget();
    // The boxes are children of the root: the listeners end before it.
    auto other = [root](const char* name, bool selected) {
        if (CheckBox* b = box(root, name)) b->setSelected(selected);
    };
    if (CheckBox* b = box(root, "cbx_autozd"))
        b->addEventListener([other](CheckBox*, CheckBox::EventType t) {
            maintop::clickSound();
            const bool on = t == CheckBox::EventType::SELECTED;
            // The two boxes act as a pair, so a change to one sets the other to the opposite, in
            // either direction.
            other("cbx_unautozd", !on);
            store({{"autoAgreeGroup", on ? 1 : 0}});
        });
    if (CheckBox* b = box(root, "cbx_unautozd"))
        b->addEventListener([other](CheckBox*, CheckBox::EventType t) {
            maintop::clickSound();
            const bool on = t == CheckBox::EventType::SELECTED;
            other("cbx_autozd", !on);
            // This box is the negative of the setting that readSettings reads: checking it stores
            // 0 in autoAgreeGroup, unchecking it stores 1.
            store({{"unautoAgreeGroup", on ? 1 : 0}, {"autoAgreeGroup", on ? 0 : 1}});
        });
    if (CheckBox* b = box(root, "cbx_nozd"))
        b->addEventListener([](CheckBox*, CheckBox::EventType t) {
            maintop::clickSound();
            store({{"refuseGroup", t == CheckBox::EventType::SELECTED ? 1 : 0}});
        });
}

void Panel_group::wireButtons() {
    Node* root = getWidget();
    // Looks the button up inside its box and skips it when the layout lacks it. The client is
    // fetched at the click, not at wiring, so without one a press just makes the sound.
    auto on = [root](const char* boxName, const char* name, std::function<void(const screen::NetViews&)> fn) {
        Widget* w = socialkit::inBox(root, boxName, name);
        if (!w) return;
        w->addClickEventListener([fn](Widget*) {
            maintop::clickSound();
            if (auto n = screen::ctx().net()) fn(*n);
        });
    };
    on("box_myteam", "btn_disgroup", [](const screen::NetViews& n) {
        // One button both creates and leaves a team. Membership is tested at the click, so it
        // follows the current state and not the one at opening.
        if (inTeam(n)) n.team().LeaveGroup();
        else n.team().CreateGroup(0);
    });
    on("box_myteam", "btn_leavegroup", [](const screen::NetViews& n) { n.team().LeaveGroup(); });
    on("box_nearteam", "btn_askcreategroup", [](const screen::NetViews& n) {
        if (inTeam(n)) notice("已拥有队伍");
        else n.team().CreateGroup(0);
    });
    // Team membership is tested first, then the selection. The value 0 means that no row has been
    // tapped since the list was last drawn.
    on("box_nearteam", "btn_askingroup", [this](const screen::NetViews& n) {
        if (inTeam(n)) notice("已拥有队伍");
        else if (selectedTeam_ == 0) notice("请先选择要加入的队伍");
        else n.team().JoinGroup(selectedTeam_);
    });
    on("box_serach", "btn_search_in", [root](const screen::NetViews& n) {
        auto* input = socialkit::inBox<TextField>(root, "box_serach", "txt_input");
        // A missing input field is treated like an empty one and gives the same notice, so no
        // invitation goes out without a name.
        const std::string name = input ? input->getString() : std::string();
        if (name.empty()) notice("玩家姓名不能为空");
        else n.team().InviteGroup(name);
    });
}

CLIENT_REGISTER_PANEL(Panel_group)
