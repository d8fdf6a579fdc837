/*
 * Lets a player without a guild apply to one, withdraw or found a new one, and shows the guild
 * list to a member who may leave. Both list screens ask the network client for the guilds, redraw
 * on EVENT_GUILD_LIST and go through drawLive, which orders the client's list and then draws it.
 * The rows carry only indexes into that list, resolved again when a cell is drawn, so ordering has
 * to come before drawing. A tap on an action finds its guild by name instead, because the index
 * may stand for another guild by then.
 */
#include <memory>
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/guild/GuildLists.h"
#include "app/panels/guild/GuildRules.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_tab.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// A line under the text in its colour.
void underline(Text& t, uint32_t colour) {
    // Reuses the line of an earlier draw of the same text; without the lookup by name each redraw
    // would add one more child.
    auto* line = kit::child<Layout>(&t, "__underline", kit::Need::Optional);
    if (!line) {
        auto made = Layout::create();
        made->setName("__underline");
        t.addChild(made);
        line = made.get();
    }
    line->setBackgroundColorType(Layout::BackgroundColorType::SOLID);
    line->setBackgroundColor(guild::rgb(colour));
    // The width is taken from the text as it is now, so the caller sets the string before
    // underlining it.
    line->setContentSize({t.getContentSize().width, 1.5f});
    line->setPosition(0, 0);
}

void drawGuildRow(Widget* cell, const NetGuild& g) {
    guild::setText(cell, "txt_name", g.mName);
    guild::setText(cell, "txt_leader", g.mLeader);
    guild::setText(cell, "txt_lv", std::to_string(g.mLevelGuild));
    guild::setText(cell, "txt_num", std::to_string(g.mMemberNumber) + "/" + std::to_string(g.mGuildMaxMember));
}

// The row's action: apply, withdraw or the notice why not.
void applyTo(const std::string& name) {
    // The guild and the own title are read at tap time, so the choice rests on the present state
    // and not on the text the row was drawn with. A guild that has left the list since then makes
    // the tap do nothing.
    auto n = screen::ctx().net();
    const NetGuild* g = n ? n->guild().findGuild(name) : nullptr;
    if (!g) return;
    switch (guild::applyAction(*g, guild::ownTitle())) {
        case guild::Apply::Dissolved: guild::localNotice("该公会已解散"); break;
        case guild::Apply::Join: n->guild().JoinGuild(name, 0); break;
        case guild::Apply::Withdraw: n->guild().LeaveGuild(name); break;
        case guild::Apply::HaveGuild: guild::localNotice("您已经拥有公会了"); break;
    }
}

}  // namespace

namespace guild {

std::shared_ptr<Com_pageViewLarge> drawGuildList(Node* root, const RowPages& spec, const std::vector<NetGuild>& list,
                                                 bool actions, GuildAt at) {
    // Three guilds give the rows [0, 1, 2]: the page view holds no guild data, and `at` turns an
    // index into a record when the cell is drawn.
    Json rows = Json::array();
    for (size_t i = 0; i < list.size(); ++i) rows.push_back(int(i));
    // Read once for the whole list and captured by value, so the rows of one draw agree with each
    // other; a changed title shows after the next drawGuildList.
    const int title = actions ? ownTitle() : 0;
    const std::string own = actions ? ownGuildName() : std::string();
    return drawRows(root, spec, std::move(rows), [at, actions, title, own](Widget* cell, const Json& row, int, Com_pageViewLarge&) {
        // A list that has become shorter gives null here, and the cell is then left as it is.
        const NetGuild* g = row.is_number_integer() ? at(row.get<size_t>()) : nullptr;
        if (!cell || !g) return;
        drawGuildRow(cell, *g);
        auto* t = kit::find<Text>(cell, "txt_action");
        if (!t) return;
        t->setVisible(actions);
        if (!actions) return;
        const ActionText a = actionText(*g, title, own);
        t->setString(a.text);
        t->setTextColor(rgb(a.colour));
        underline(*t, a.colour);
        // The listener outlives this draw, while `g` points into a list that may be reordered or
        // replaced, so it keeps a copy of the name.
        const std::string name = g->mName;
        t->setTouchEnabled(true);
        t->addClickEventListener([name](Widget* w) {
            applyTo(name);
            // Blocks the text for 0.3 s, so that a quick second tap does not send the request
            // again.
            MyUtil::delayEnabled(w, 0.3);
        });
    });
}

}  // namespace guild

namespace {

// The network client's guild list at draw time.
const NetGuild* liveGuild(size_t i) {
    auto n = screen::ctx().net();
    // The pointer goes straight into the client's vector: use it at once and do not keep it past a
    // change of the list.
    return n && i < n->guild()->mGuildList.size() ? &n->guild()->mGuildList[i] : nullptr;
}

void drawLive(Node* root, const guild::RowPages& spec, bool actions) {
    auto n = screen::ctx().net();
    if (!n) return;
    // Must precede the draw, since the row indexes refer to positions in the ordered list.
    n->guild().orderGuildList(guild::sortGuilds);
    guild::drawGuildList(root, spec, n->guild()->mGuildList, actions, liveGuild);
}

}  // namespace

// The guild browser for a player without a guild: apply, withdraw, found.
class Panel_guild_all : public Panel {
public:
    static constexpr guild::RowPages kPages{"page_guild", "txt_page", "btn_left", "btn_right", guild::kGuildRows, false};

    // Asks for the list while the layout is being made; the rows themselves wait for
    // EVENT_GUILD_LIST, and until then only the page label is filled, from the guilds already
    // known.
    NodePtr init(const PanelEvent&) override {
        NodePtr root = LayerManager::LoadWidget("uilayout/UI_guild_all.csb");
        if (!root) return root;
        if (auto n = ctx().net()) n->guild().ListGuild(0);
        // Before the first list: page 1 of the pages there are ("0/0" for none).
        auto n = ctx().net();
        // Rounded up: 17 guilds at 8 rows make 3 pages, so the label starts at page 1 of 3.
        const int count = n ? MyUtil::ceilDiv(int(n->guild()->mGuildList.size()), guild::kGuildRows) : 0;
        guild::setText(root.get(), "txt_page", items::pageText(count == 0 ? 0 : 1, count));
        return root;
    }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (auto* model = guild::at(root, "item_model")) model->setVisible(false);
        listeners().addEventListener(Notify::EVENT_GUILD_LIST, [this](Event&) { draw(); });
        tabs_ = std::make_unique<Com_tab>(root, [](int, Widget*) { return true; }, 1);
        guild::wirePageButtons(root, kPages);
        guild::onTap(guild::at(root, "btn_create"), [this](Widget*) {
            if (LayerManager* m = manager()) m->open("Panel_guild_create");
        });
    }

    void draw() { drawLive(getWidget(), kPages, true); }

private:
    std::unique_ptr<Com_tab> tabs_;
};

// The guild list of tab 8: every guild, and leaving the own one.
class Panel_guild_list : public Panel {
public:
    static constexpr guild::RowPages kPages{"page_guild", "txt_page", "btn_left", "btn_right", guild::kGuildRows, true};

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_list.csb"); }

    // Unlike the browser, this screen also draws at once from the list the client already has,
    // then again when the requested one arrives.
    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (auto* model = guild::at(root, "item_model")) model->setVisible(false);
        listeners().addEventListener(Notify::EVENT_GUILD_LIST, [this](Event&) { draw(); });
        if (auto n = ctx().net()) n->guild().ListGuild(0);
        guild::wirePageButtons(root, kPages);
        guild::onTap(guild::at(root, "btn_quit"), [](Widget*) {
            guild::prompt("退出公会后仓库积分将清零，是否确认退出？", [] {
                auto n = screen::ctx().net();
                if (!n) return;
                // Checked after the confirmation, because the player may have lost the guild while
                // the prompt was open. The callback captures nothing of the panel and so does not
                // depend on it still being there.
                if (guild::ownTitle() >= Const::GUILD_MEMBER) n->guild().LeaveGuild(guild::ownGuildName());
                else guild::localNotice("您已经退出了公会");
            });
        });
        draw();
    }

    void draw() { drawLive(getWidget(), kPages, false); }
};

// The creation dialog.
class Panel_guild_create : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_create.csb"); }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        if (auto* in = kit::find<TextField>(root, "txt_input")) {
            in->setPlaceHolder("请输入公会名称");
            in->setMaxLengthEnabled(true);
            // The same limit of 7 characters that the rules declare, applied while typing.
            in->setMaxLength(int(guild::kMaxGuildNameChars));
        }
        guild::onTap(guild::at(root, "btn_ok"), [this](Widget*) { create(); });
    }

private:
    // Has three outcomes: a name without refusal is sent and the dialog closes without waiting for
    // an answer, a name with forbidden characters is handed to the sender, and other refusals
    // become a notice with the dialog left open.
    void create() {
        auto* in = kit::find<TextField>(getWidget(), "txt_input");
        auto n = ctx().net();
        if (!in || !n) return;
        const std::string name = in->getString();
        const auto refusal = guild::createRefusal(name, guild::ownTitle());
        if (!refusal) {
            n->guild().CreateGuild(name, 0);
            if (LayerManager* m = manager()) m->close(panelName());
            return;
        }
        // The sender refuses a name of characters not allowed with its own prompt; the dialog stays.
        if (*refusal == "名称中包含非法字符") {
            n->guild().CreateGuild(name, 0);
            return;
        }
        guild::notice(*refusal);
    }
};

CLIENT_REGISTER_PANEL(Panel_guild_all)
CLIENT_REGISTER_PANEL(Panel_guild_list)
CLIENT_REGISTER_PANEL(Panel_guild_create)
