/*
 * Requests the guild's notices of type 2 on opening and redraws whenever a notice event of that
 * type arrives. The list itself stays in the net layer; this panel only has it sorted and passes
 * it to the shared row drawing.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/screen/ScreenContext.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The guild log of tab 7: the guild's events, newest first, eleven to a page.
class Panel_guild_log : public Panel {
public:
    static constexpr guild::RowPages kPages{"page_log", "txt_page", "btn_left", "btn_right", 11, true};

    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_guild_log.csb"); }

    void onOpen(const PanelEvent&) override {
        if (auto* model = guild::at(getWidget(), "item_model")) model->setVisible(false);
        listeners().addEventListener(Notify::EVENT_GUILD_NOTICE, [this](Event& e) {
            // Other notice types share this event and are ignored; data without noticeType counts
            // as 0.
            if (e.data.is_object() && e.data.value("noticeType", 0) == 2) draw();
        });
        if (auto n = ctx().net()) n->guild().RequestGuildNotices(guild::ownGuildName(), 2);
        guild::wirePageButtons(getWidget(), kPages);
    }

    void draw() {
        auto n = ctx().net();
        if (!n) return;
        // Sorting has to come first, since the next line reads the same stored list.
        n->guild().orderNotices(2, guild::sortByTime);
        guild::drawTextRows(getWidget(), kPages, n->guild().notices(2), 925, 19, guild::logLine);
    }
};

CLIENT_REGISTER_PANEL(Panel_guild_log)
