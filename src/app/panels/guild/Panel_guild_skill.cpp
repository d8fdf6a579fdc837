/*
 * Shows the guild skills and the total attributes from a single script reply, and sends level-ups.
 * Opening requests guildSkills; the reply rebuilds both lists and stays in skills_, where a later
 * tap finds its skill by position. Costs, colours and red dots are judged by the shared guild
 * rules against the own guild record. A level-up changes nothing locally: the cells are redrawn
 * only when another guildSkills reply arrives.
 */
#include <string>

#include "app/core/CString.h"
#include "app/manager/LayerManager.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {
constexpr const char* kEntry = "newgui.PanelGuildSkill.onPanelData";

// Strings and null are handled first because dump() would add quotes to the one and write "null"
// for the other; a number 7 becomes "7".
std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}
}  // namespace

// The guild skills of tab 5: two to a row, each raised one level by its button.
class Panel_guild_skill : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_skill.csb"); }

    void onOpen(const PanelEvent&) override {
        maintop::sendScript(kEntry, {{"cmd", "guildSkills"}, {"src", "Panel_guild_skill"}});
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "guildSkills") return;
        const NetGuild* g = guild::ownGuild();
        Node* root = getWidget();
        // The points come from the guild record and not from the reply, with 0 when there is no
        // record.
        guild::setText(root, "txt_gongxian", std::to_string(g ? g->mGuildPt : 0));
        // Replaced before the list is built; a missing or malformed array becomes an empty one, so
        // upgrade() can depend on its size.
        skills_ = d.contains("skills") && d["skills"].is_array() ? d["skills"] : Json::array();
        auto* list = kit::find<ListView>(root, "list_skills");
        if (list) {
            Com_listView::Options o;
            o.repeatY = 2;
            o.hideTailItem = true;
            Com_listView::create(list, skills_, o, [this](Widget* cell, const Json& s, int index, Com_listView&) {
                drawSkill(cell, s, index);
            });
        }
        auto* attrs = kit::find<ListView>(root, "list_attrs");
        if (attrs) {
            const Json total = d.contains("attr_total") && d["attr_total"].is_array() ? d["attr_total"] : Json::array();
            Com_listView::Options o;
            o.hideTailItem = true;
            Com_listView::create(attrs, total, o, [](Widget* row, const Json& a, int, Com_listView&) {
                if (!row || !a.is_object()) return;
                guild::setText(row, "txt_desp", std::string(CString::BaseAttrs2(a.value("desp", std::string()))));
                guild::setText(row, "txt_value", shown(a.value("value", Json())));
            });
        }
    }

private:
    void drawSkill(Widget* cell, const Json& s, int index) {
        if (!cell || !s.is_object()) return;
        const NetGuild* g = guild::ownGuild();
        if (auto* icon = kit::find<ImageView>(cell, "img_icon"))
            icon->loadTextureAny("skill/" + s.value("icon", std::string()) + ".png");
        guild::setText(cell, "txt_name", s.value("name", std::string()));
        guild::setText(cell, "txt_lv", shown(s.value("lv", Json())) + "/" + shown(s.value("maxLv", Json())));
        guild::setText(cell, "txt_need", shown(s.value("needgx", Json())));
        guild::setText(cell, "txt_need_guildLv", shown(s.value("needglv", Json())));
        // Green once the guild's level meets the skill's need, red until then.
        guild::setColour(cell, "txt_need_guildLv", guild::skillGuildLevelReached(s, g) ? 0x36FF00 : 0xFF0000);
        const bool top = guild::skillAtTop(s);
        if (auto* group = guild::at(cell, "txt_nextattr_"); group && s.contains("attr_next") && s["attr_next"].is_object()) {
            group->setVisible(!top);
            const Json& next = s["attr_next"];
            guild::setText(group, "txt_nextattr_desp", std::string(CString::BaseAttrs3(next.value("desp", std::string()))));
            guild::setText(group, "txt_nextattr_value", shown(next.value("value", Json())));
        }
        const std::string name = "btn_lvup_" + std::to_string(index);
        // The layout calls the button "btn_lvup_" and the first draw renames it, for example to
        // "btn_lvup_3". A redraw of the same cell therefore looks for the full name first and
        // falls back to the layout's.
        Widget* b = kit::find(cell, name, kit::Need::Optional);
        if (!b) b = guild::at(cell, "btn_lvup_");
        if (!b) return;
        b->setName(name);
        b->setSwallowTouches(false);
        // At the top level the button only looks dull; a tap still reaches upgrade(), where the
        // rules decide.
        b->setBright(!top);
        services::RedDots* dots = maintop::redDots();
        // Taken off before one may be added, so redrawing a cell does not pile up dots.
        if (dots) dots->removeRedNodeFrom(NodeRef(b->self()));
        if (dots && guild::skillUsable(s, g)) dots->addRedNodeTo(NodeRef(b->self()), "", Vec2{1, 1}, Vec2{-5, -5});
        guild::onTap(b, [this, index](Widget*) { upgrade(index); });
    }

    void upgrade(int index) {
        // The index counts from 1: with six skills 0 and 7 are dropped, and skill 3 is skills_[2].
        if (index < 1 || size_t(index) > skills_.size()) return;
        // A refusal is shown locally and nothing is sent.
        if (auto r = guild::skillRefusal(skills_[size_t(index) - 1], guild::ownGuild())) {
            guild::localNotice(*r);
            return;
        }
        // The list position itself goes out as skillId, so skills_ must keep the order of the
        // reply.
        maintop::sendScript(kEntry, {{"cmd", "upSkill"}, {"skillId", index}, {"src", "Panel_guild_skill"}});
    }

    Json skills_ = Json::array();
};

CLIENT_REGISTER_PANEL(Panel_guild_skill)
