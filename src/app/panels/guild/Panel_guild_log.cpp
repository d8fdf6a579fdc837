#include <string>

#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/ui/UIRichText.h"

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
            if (e.data.is_object() && e.data.value("noticeType", 0) == 2) draw();
        });
        if (NetClient* n = guild::net()) n->RequestGuildNotices(guild::ownGuildName(), 2);
        guild::wirePageButtons(getWidget(), kPages);
    }

    void draw() {
        NetClient* n = guild::net();
        if (!n) return;
        auto& texts = n->GuildNotices[2];
        guild::sortByTime(texts);
        Json rows = Json::array();
        for (const auto& t : texts) rows.push_back(t);
        guild::drawRows(getWidget(), kPages, rows, [](Widget* cell, const Json& t, int, Com_pageViewLarge&) {
            if (!cell || !t.is_string()) return;
            auto* rich = dynamic_cast<UIRichText*>(cell->getChildByName("rich_line"));
            if (!rich) {
                auto made = UIRichText::create({{"width", 925}, {"fontSize", 19}}, cell);
                made->setName("rich_line");
                made->setPosition(0, cell->getContentSize().height / 2);
                rich = made.get();
            }
            rich->setString(guild::logLine(t.get<std::string>()));
        });
    }
};

CLIENT_REGISTER_PANEL(Panel_guild_log)
