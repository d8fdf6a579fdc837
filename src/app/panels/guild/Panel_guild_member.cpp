/*
 * Lists the guild's members with a menu of actions for each, and lists the applicants for review.
 * Both panels run the same loop: request a member list, redraw on EVENT_GUILD_MEMBER, and after a
 * title change request the list again, so the rows follow the stored guild record and not the tap.
 * The menu's entries depend on the own title, the tapped member's title and whether the two are
 * the same person; the review changes titles straight from its buttons.
 */
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Fills the fields both lists have in common, so the member row and the applicant row must use the
// same widget names for them.
void drawPerson(Widget* row, const GuildMember& m) {
    guild::setText(row, "txt_name", m.nick_name);
    guild::setText(row, "txt_job", std::string(Const::job_name(m.job)));
    guild::setText(row, "txt_gender", std::string(Const::gender_name(m.gender)));
    guild::setText(row, "txt_lv", std::to_string(m.level));
}

// Members of the own guild's list by row index.
const GuildMember* memberAt(bool applicants, const Json& row) {
    const NetGuild* g = guild::ownGuild();
    if (!g || !row.is_number_integer()) return nullptr;
    const auto& list = applicants ? g->mEnteringMembers : g->mRealMembers;
    // A negative index turns into a very large size_t and fails the range test below, so it gives
    // null as well.
    const size_t i = row.get<size_t>();
    // The pointer leads into the guild's own list and must not be kept past the draw; draw()
    // copies the member for its tap handler.
    return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

// The member list of tab 2: sorted members in pages of nine, the actions of the own title.
class Panel_guild_member : public Panel {
public:
    // Shared by wirePageButtons and drawRows, so the buttons and the rows work on the same pages.
    static constexpr guild::RowPages kPages{"page_member", "txt_page", "btn_left", "btn_right", guild::kMemberRows, true};

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_member.csb"); }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (auto* model = guild::at(root, "item_model")) model->setVisible(false);
        hideActions();
        if (auto* w = dynamic_cast<Widget*>(root)) {
            w->setTouchEnabled(true);
            // A touch that starts on the panel closes the action menu. It is not swallowed, so it
            // can still reach other widgets; a row's click comes only at the end of the touch and
            // then opens the menu anew.
            w->setSwallowTouches(false);
            w->addTouchEventListener([this](Widget*, Widget::TouchEventType t) {
                if (t == Widget::TouchEventType::BEGAN) hideActions();
            });
        }
        listeners().addEventListener(Notify::EVENT_GUILD_MEMBER, [this](Event&) { draw(); });
        if (auto n = ctx().net()) n->guild().ListGuildMember(guild::ownGuildName(), Const::GUILD_MEMBER_TYPE_REAL);
        // Each arrow rests 0.3 s after a finished touch, which limits how fast pages can be
        // turned.
        for (const char* b : {"btn_left", "btn_right"}) {
            Widget* w = guild::at(root, b);
            if (!w) continue;
            w->addTouchEventListener([](Widget* x, Widget::TouchEventType t) {
                if (t == Widget::TouchEventType::ENDED) MyUtil::delayEnabled(x, 0.3, true);
            });
        }
        guild::wirePageButtons(root, kPages);
        guild::onTap(guild::at(root, "btn_guildChat"), [this](Widget*) {
            if (LayerManager* m = manager()) m->open("Panel_chat", PanelEvent(Json{{"type", "guild"}}));
        });
    }

    // The rows handed to the pager are bare indices, [0, 1, 2] for three members, so the sort must
    // be done before they are drawn: sorting later would make them point at other members. Twenty
    // members make pages of 9, 9 and 2.
    void draw() {
        const NetGuild* g = guild::ownGuild();
        if (!g) return;
        if (auto n = ctx().net()) n->guild().orderMembers(guild::ownGuildName(), guild::sortMembers);
        Json rows = Json::array();
        for (size_t i = 0; i < g->mRealMembers.size(); ++i) rows.push_back(int(i));
        // Read once per draw, so the offline times of all rows are measured from the same moment.
        const int64_t now = guild::deviceSeconds();
        guild::drawRows(getWidget(), kPages, rows, [this, now](Widget* cell, const Json& row, int, Com_pageViewLarge&) {
            // Looked up when the cell is drawn, so if the list has become shorter by then the
            // result is null and not an index past the end.
            const GuildMember* m = memberAt(false, row);
            if (!cell || !m) return;
            drawPerson(cell, *m);
            guild::setText(cell, "txt_title", guild::titleText(m->title));
            // Keeps the total from falling below today's figure: with guildpt 50 and dailyspt 80
            // both labels show 80.
            guild::setText(cell, "txt_donate", std::to_string(std::max(m->guildpt, m->dailyspt)));
            guild::setText(cell, "txt_donate_today", std::to_string(m->dailyspt));
            guild::setText(cell, "txt_online", m->online == 1 ? "在线" : guild::offlineText(now, m->entertime));
            // The tap may come after the list was refilled, so the handler holds its own copy and
            // not the pointer.
            const GuildMember copy = *m;
            cell->setTouchEnabled(true);
            cell->setSwallowTouches(false);
            cell->addClickEventListener([this, copy](Widget*) {
                maintop::clickSound();
                showActions(copy);
            });
        });
        // No member: page 0 of 0.
        if (g->mRealMembers.empty()) guild::setText(getWidget(), kPages.label, items::pageText(0, 0));
    }

    // The actions shown for the last tapped member, in order.
    std::vector<int> shownActions() const { return shown_; }

private:
    void hideActions() {
        if (auto* box = guild::at(getWidget(), "box_actions")) box->setVisible(false);
    }

    // Rebuilds the menu for one member. The layout's first entry serves as the template and is
    // cloned once, before the list is emptied; later calls reuse it. Without a template and with
    // an empty list there is nothing to build from, so the menu stays as it is.
    void showActions(const GuildMember& m) {
        auto* list = kit::find<ListView>(getWidget(), "list_actions");
        auto* box = guild::at(getWidget(), "box_actions");
        if (!list || !box) return;
        if (!model_) {
            if (list->getItemCount() == 0) return;
            model_ = list->getItem(0)->clone();
        }
        list->removeAllItems();
        const bool self = m.nick_name == guild::ownName();
        shown_ = guild::memberActions(guild::ownTitle(), m.title, self);
        for (int a : shown_) {
            WidgetPtr item = model_->clone();
            item->setVisible(true);
            if (auto* b = dynamic_cast<Button*>(item.get())) b->setTitleText(std::string(guild::actionCaption(a)));
            // Named by the action's number and not its position, since the set of entries differs
            // from member to member.
            item->setName("btn_action_" + std::to_string(a));
            // The capture by value copies the member, because m is a reference to the caller's
            // object and the tap comes later.
            item->addClickEventListener([this, a, m, self](Widget*) {
                hideActions();
                act(a, m, self);
            });
            list->pushBackCustomItem(item);
        }
        list->refreshView();
        box->setVisible(true);
    }

    // Sorts actions into two kinds: Look and Chat open another panel and return, the others are
    // title changes. An action without a title from actionTitle does nothing.
    void act(int a, const GuildMember& m, bool self) {
        LayerManager* lm = manager();
        auto n = ctx().net();
        if (!lm || !n) return;
        if (a == guild::Look) {
            // The online test comes before the test for oneself, so the own role panel also opens
            // only when the row says online.
            if (m.online != 1) notice("玩家不在线，无法查看");
            else if (self) lm->open("Panel_role");
            else lm->open("Panel_other_avatar", PanelEvent(Json{{"avatarName", m.nick_name}}));
            return;
        }
        if (a == guild::Chat) {
            lm->open("Panel_chat", PanelEvent(Json{{"type", "private"}, {"target", m.nick_name}}));
            return;
        }
        const auto title = guild::actionTitle(a);
        if (!title) return;
        const std::string name = m.nick_name;
        // Captures just the name and the title, not the panel, because a prompt may be answered
        // after the panel has closed. For the same reason the net client and the guild name are
        // fetched again when it runs.
        auto send = [name, t = *title] {
            auto c = screen::ctx().net();
            if (!c) return;
            const std::string g = guild::ownGuildName();
            c->guild().ChangeGuildMemberTitle(g, name, t);
            // Requested after the change, so the answering member event redraws the list with the
            // new title.
            c->guild().ListGuildMember(g, Const::GUILD_MEMBER_TYPE_REAL);
        };
        // An action that has a question waits for the player's answer; the others are sent at
        // once.
        if (auto q = guild::actionPrompt(a, name)) guild::prompt(*q, send);
        else send();
    }

    static void notice(const std::string& t) { guild::notice(t); }

    // Holds the template entry, which must outlive removeAllItems() on the list it was cloned
    // from.
    WidgetPtr model_;
    std::vector<int> shown_;
};

// The applicant review: accept or refuse one (each button then rests 1 s) or all.
class Panel_guild_shenhe : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_shenhe.csb"); }

    void onOpen(const PanelEvent&) override {
        listeners().addEventListener(Notify::EVENT_GUILD_MEMBER, [this](Event&) { draw(); });
        // Fixed at opening: all() acts on this guild, while one() asks for the own guild's name at
        // each tap.
        guildName_ = guild::ownGuildName();
        hasRecord_ = guild::ownGuild() != nullptr;
        if (auto n = ctx().net()) n->guild().ListGuildMember(guildName_, Const::GUILD_MEMBER_TYPE_ENTERING);
        Node* root = getWidget();
        // Accepting and refusing are the same call with a different title: GUILD_MEMBER lets the
        // applicants in, GUILD_NONE turns them away.
        guild::onTap(guild::at(root, "btn_ok_all"), [this](Widget*) { all(Const::GUILD_MEMBER); }, false);
        guild::onTap(guild::at(root, "btn_refuse_all"), [this](Widget*) { all(Const::GUILD_NONE); }, false);
    }

    void draw() {
        auto* list = kit::find<ListView>(getWidget(), "list_member");
        const NetGuild* g = guild::ownGuild();
        if (!list || !g) return;
        // The template has to be cloned before the list is emptied, as in the member panel's
        // action menu.
        if (!model_) {
            if (list->getItemCount() == 0) return;
            model_ = list->getItem(0)->clone();
        }
        list->removeAllItems();
        for (const GuildMember& m : g->mEnteringMembers) {
            WidgetPtr row = model_->clone();
            row->setVisible(true);
            drawPerson(row.get(), m);
            guild::setText(row.get(), "txt_fight", std::to_string(m.fight));
            const std::string name = m.nick_name;
            // The handlers carry only the name, and one() is static, so neither the panel nor the
            // list entry is needed at tap time.
            guild::onTap(guild::at(row.get(), "btn_ok"), [name](Widget* b) { one(b, name, Const::GUILD_MEMBER); }, false);
            guild::onTap(guild::at(row.get(), "btn_refuse"), [name](Widget* b) { one(b, name, Const::GUILD_NONE); }, false);
            list->pushBackCustomItem(row);
        }
        list->refreshView();
    }

private:
    static void one(Widget* b, const std::string& name, int title) {
        auto n = screen::ctx().net();
        if (n && guild::ownTitle() > Const::GUILD_MEMBER) {
            const std::string g = guild::ownGuildName();
            n->guild().ChangeGuildMemberTitle(g, name, title);
            n->guild().ListGuildMember(g, Const::GUILD_MEMBER_TYPE_ENTERING);
        } else {
            guild::notice("对不起，您没有权限！");
        }
        // The button rests after a refusal for lack of rights too, not just after a sent change.
        MyUtil::delayEnabled(b, 1.0, true);
    }

    // Unlike one(), this returns without a message when the title is too low, the record is absent
    // or nobody is applying.
    void all(int title) {
        auto n = ctx().net();
        const NetGuild* g = hasRecord_ && n ? n->guild().findGuild(guildName_) : nullptr;
        if (!g || guild::ownTitle() <= Const::GUILD_MEMBER || g->mEnteringMembers.empty()) return;
        // Loops over a copy, so a title change that alters the stored list cannot disturb the
        // iteration.
        const std::vector<GuildMember> list = g->mEnteringMembers;
        for (const GuildMember& m : list) n->guild().ChangeGuildMemberTitle(guildName_, m.nick_name, title);
        // One request after the loop is enough to refresh the list for all the changes.
        n->guild().ListGuildMember(guildName_, Const::GUILD_MEMBER_TYPE_ENTERING);
    }

    std::string guildName_;
    bool hasRecord_ = false;
    WidgetPtr model_;
};

CLIENT_REGISTER_PANEL(Panel_guild_member)
CLIENT_REGISTER_PANEL(Panel_guild_shenhe)
