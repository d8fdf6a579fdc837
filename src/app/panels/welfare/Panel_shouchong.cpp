// The first-recharge screen: the gift the first recharge (and then a further tier) earns, and
// its claim once it is earned.
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/Guides.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kScript = "newgui.PanelShouchong.onPanelData";
constexpr int kShouchongDot = 34;
// How long the screen stays when it is opened with "first".
constexpr double kFirstLife = 4.0;
constexpr const char* kWeaponEffect = "900054";

void send(const Json& request) { activity::send(kScript, request); }

}  // namespace

// Opening sends one request, and the answer goes through handlePanelData to draw, which sets every
// part that depends on the tier. draw can run again for a later answer, so it resets what the last
// one left: the weapon's effect, the award list, cells_ and the claim button's action.
class Panel_shouchong : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr w = LayerManager::LoadWidget("uilayout/UI_shouchong.csb");
        if (!w) return w;
        // Hidden until the answer tells which tier applies and whether the gift can be claimed, so
        // neither button can be tapped before that.
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : {"btn_cz", "btn_get", "box_dang1", "img_meizi", "img_zai"})
            if (Widget* c = ctl.get(name)) c->setVisible(false);
        return w;
    }

    void onOpen(const PanelEvent& e) override {
        send({{"actionid", "reqShouchongInfo"}});
        if (auto* b = pay::find<Button>(*this, "btn_cz"))
            b->addClickEventListener([](Widget*) { activity::openScreen("Panel_chongzhi"); });
        pay::oneTimeDotOff(kShouchongDot);
        // Opened with "first", the screen adds its guide and closes itself after kFirstLife.
        if (e.has("first")) {
            if (services::Guides* g = ctx().guides())
                g->addGuide("shouchong", Json::object());
            // The timer's action keeps the manager and the panel's name instead of `this`, so it
            // closes by name without touching the panel object.
            LayerManager* m = manager();
            const std::string self = panelName();
            engine::director().scheduler().scheduleOnce(
                [m, self] {
                    if (m) m->close(self);
                },
                kFirstLife, getWidget());
        }
    }

    void handlePanelData(const Json& d) override {
        // Other actions are ignored, and so is an answer without an object as `result`; the
        // controls then stay as they were.
        if (!d.is_object() || d.value("actionid", std::string()) != "resShouchongInfo") return;
        const Json r = d.value("result", Json());
        if (r.is_object()) draw(r);
    }

private:
    void draw(const Json& r) {
        // A `dang` of 0 is the first tier and shows `box_dang1`; another value shows the two
        // pictures instead. They are set both ways, so a redraw after a tier change leaves nothing
        // of the old one.
        const bool first = activity::num(r, "dang") == 0;
        if (Widget* box = pay::find(*this, "box_dang1")) box->setVisible(first);
        for (const char* name : {"img_meizi", "img_zai"})
            if (Widget* c = pay::find(*this, name)) c->setVisible(!first);
        if (first) {
            const int job = activity::roleJob();
            if (Widget* weapon = pay::find(*this, "img_wuqi")) {
                // The old effect goes before a new one is added, since a redraw uses the same
                // widget.
                pay::removeGlow(weapon);
                pay::setImage(weapon, "img_scwq" + std::to_string(job) + ".png");
                MyUtil::showBinEffect(kWeaponEffect, weapon);
            }
            // A job without a row in the table leaves the number and the skill picture as they
            // are.
            if (const pay::JobShow* row = pay::firstTierJob(job)) {
                pay::setText(pay::find(*this, "atlas_fight"), std::to_string(row->fight));
                pay::setImage(pay::find(*this, "img_skill"), std::string(row->skill) + ".png");
            }
        }
        // Without a numeric `needm` the text already in the control stays.
        if (r.contains("needm") && r["needm"].is_number()) pay::setText(pay::find(*this, "atlas_cz"), activity::str(r["needm"]));
        pay::setImage(pay::find(*this, "img_show"), activity::str(r, "src") + ".png");

        const Json awards = r.contains("awards") && r["awards"].is_array() ? r["awards"] : Json::array();
        // Cleared together with the list, so the references match the cells now shown.
        cells_.clear();
        if (auto* list = pay::find<ListView>(*this, "list_award")) {
            list->removeAllItems();
            const int job = activity::roleJob(), gender = activity::roleGender();
            for (const Json& a : awards) {
                const Json item = activity::rewardItem(a, job, gender);
                // An award that yields no item id for this job and gender is left out of the list
                // and of cells_, and the rest still show.
                if (!item.is_string() && !item.is_number()) continue;
                auto cell = Com_itemById::create(item);
                if (!cell) continue;
                if (a.contains("num")) cell->setNum(a["num"]);
                const std::string tag = pay::tagImage(a.value("bq", Json()));
                if (!tag.empty()) cell->setFlag(true, a["bq"].get<std::string>(), tag);
                list->pushBackCustomItem(cell);
                cells_.emplace_back(cell.get());
            }
            list->refreshView();
        }

        // Exactly one of the two buttons shows: claiming when `canlq` is set, recharging
        // otherwise.
        const bool claimable = activity::isSet(r, "canlq");
        if (Widget* cz = pay::find(*this, "btn_cz")) cz->setVisible(!claimable);
        if (auto* get = pay::find<Button>(*this, "btn_get")) {
            get->setVisible(claimable);
            // Counts the entries of the answer, including those that got no cell. It is copied
            // into the action, so the tap uses the number from the drawing that set it.
            const int count = int(awards.size());
            get->addClickEventListener([this, count](Widget* b) {
                // Sent whatever the bag holds; the free places only decide whether the icons fly.
                send({{"actionid", "reqShouchongAward"}});
                auto net = ctx().net();
                if (net && pay::claimFlies(count, net->items().getLeftBagNum())) {
                    std::vector<Com_item*> cells;
                    // A cell that no longer exists gives null here and is passed over.
                    for (const auto& c : cells_)
                        if (auto* cell = dynamic_cast<Com_item*>(c.lock().get())) cells.push_back(cell);
                    activity::fly(cells);
                }
                MyUtil::delayEnabled(b, 0.3, true);
            });
        }
    }

    std::vector<engine::NodeRef> cells_;
};

CLIENT_REGISTER_PANEL(Panel_shouchong)
