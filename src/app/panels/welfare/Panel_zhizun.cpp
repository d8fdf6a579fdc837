// The privilege-card screen: three cards bought for a number of days, then claimed from and
// renewed, and the buy-all button.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_tab.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"

using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kScript = "newgui.PanelZhizun.onPanelData";

struct CardControls {
    const char* buy;
    const char* days;   // the text beside the buy button
    const char* image;
    const char* owned;  // the box of claim and renew
    const char* claim;
    const char* renew;
    const char* left;   // the days left
};
constexpr std::array<CardControls, 3> kCards{{
    {"btn_buyhj", "txt_days1", "img_hjyk", "box_hjyk", "btn_gethj", "btn_xfhj", "txt_remmyhj"},
    {"btn_buyzs", "txt_days2", "img_zsyk", "box_zsyk", "btn_getzs", "btn_xfzs", "txt_remcczs"},
    {"btn_buyzz", "txt_days3", "img_zzyk", "box_zzyk", "btn_getzz", "btn_xfzz", "txt_remryzz"},
}};

}  // namespace

class Panel_zhizun : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_zhizun.csb");
        auto* root = dynamic_cast<Widget*>(w.get());
        if (!root) return w;
        // The red dots of the three cards end on their claim buttons inside the cards' boxes.
        setVarsByName(root, {"btn_gethj", "btn_getzs", "btn_getzz"});
        const kit::Controls ctl(root, panelName());
        for (const CardControls& c : kCards)
            for (const char* name : {c.buy, c.days, c.image, c.owned, c.left})
                if (Widget* x = ctl.get(name)) x->setVisible(false);
        if (Widget* all = ctl.get("btn_buyall")) all->setVisible(true);
        std::vector<Widget*> buy, claim, renew;
        for (const CardControls& c : kCards) {
            buy.push_back(ctl.get(c.buy));
            claim.push_back(ctl.get(c.claim));
            renew.push_back(ctl.get(c.renew));
        }
        buy.push_back(ctl.get("btn_buyall"));
        groups_.push_back(group(buy, "buyzz"));
        groups_.push_back(group(claim, "getaward"));
        groups_.push_back(group(renew, "xufei"));
        return w;
    }

    void onOpen(const PanelEvent&) override { send({{"actionid", "fresh"}}); }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("cmd", std::string()) != "fresh") return;
        const Json cards = d.value("vpinfo", Json());
        if (!cards.is_array() || cards.size() < kCards.size()) return;
        const bool trial = activity::isSet(d, "tiyan");
        for (size_t i = 0; i < kCards.size(); ++i) {
            const CardControls& c = kCards[i];
            const pay::Card state = pay::cardState(int(i) + 1, cards[i], trial);
            const bool owned = state != pay::Card::NotOwned;
            for (const char* name : {c.buy, c.days, c.image})
                if (Widget* x = pay::find(*this, name)) x->setVisible(!owned);
            if (Widget* box = pay::find(*this, c.owned)) box->setVisible(owned);
            if (Widget* left = pay::find(*this, c.left)) {
                left->setVisible(owned);
                pay::setText(left, pay::cardDaysText(state, cards[i]));
            }
        }
    }

private:
    static void send(const Json& request) { activity::send(kScript, request); }

    // A button group that sends its request with the tapped button's place and keeps nothing selected.
    static std::unique_ptr<Com_tab> group(const std::vector<Widget*>& buttons, std::string action) {
        return std::make_unique<Com_tab>(
            buttons,
            [action](int index, Widget*) {
                // The group's tap plays the click sound.
                send({{"actionid", action}, {"cid", index}});
                return false;
            },
            0);
    }

    std::vector<std::unique_ptr<Com_tab>> groups_;
};

CLIENT_REGISTER_PANEL(Panel_zhizun)
