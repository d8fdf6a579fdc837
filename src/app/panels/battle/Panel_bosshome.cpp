#include <memory>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The VIP boss home: six floor buttons, floor k for VIP level k; every tap asks the server to
// enter, whatever the lines say.
class Panel_bosshome : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_bosshome.csb"); }

    void onOpen(const PanelEvent& e) override {
        const long long vip = battle::whole(e.data, "vip");
        std::vector<Widget*> buttons;
        for (int k = 1; k <= 6; ++k) {
            buttons.push_back(battle::control(*this, "btn_bossh" + std::to_string(k)));
            auto* line = battle::control<Text>(*this, "txt_vip" + std::to_string(k));
            if (line) line->setTextColor(vip >= k ? Color3B{0, 255, 0} : Color3B{255, 0, 0});
        }
        // No floor stays chosen: the group never accepts a selection.
        floors_ = std::make_unique<Com_tab>(
            buttons,
            [](int index, Widget*) {
                battle::send("newgui.PanelBosshome.onPanelData", {{"actionid", "enter"}, {"curid", index}});
                return false;
            },
            0);
    }

private:
    std::unique_ptr<Com_tab> floors_;
};

CLIENT_REGISTER_PANEL(Panel_bosshome)
