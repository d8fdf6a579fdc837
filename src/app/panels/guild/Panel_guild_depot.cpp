/*
 * Shows the bag items that may be put into the guild depot beside the depot's contents, and lets
 * the deposit level be stepped. Opening sends two requests: the contents come back as
 * EVENT_GUILD_REPERTORY, the points and deposit level through handlePanelData. The contents are
 * kept unfiltered in depot_, so a tap on a filter box redraws from there without a new request.
 * The deposit level lives in the global G_GUILD_PUT_LV, which the step buttons and the server's
 * answer both write. Bag and depot share one grid set-up, but bag cells are filled by bag position
 * and depot cells by item type.
 */
#include <cstdint>
#include <string>

#include "app/core/Const.h"
#include "app/core/CString.h"
#include "app/core/GlobalDef.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitFields.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/PageView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Until a level has been stored, 70 applies, the first entry of kPutSteps.
int putLevel() { return G().has("G_GUILD_PUT_LV") ? static_cast<int>(G().num("G_GUILD_PUT_LV")) : 70; }

std::shared_ptr<Com_pageView> grid(PageView* pv, Json data, Com_item::Ptr model, Com_pageView::Render render) {
    if (!pv) return nullptr;
    Com_pageView::Options o;
    // The item model is given only when the page view has no grid yet; on later calls the model
    // passed in is ignored and the existing one serves on. Each page has 4 by 5 cells, so 20
    // items.
    if (!Com_pageView::getWidget(pv)) o.itemModel = model;
    o.repeatX = 4;
    o.repeatY = 5;
    o.spaceX = 13;
    o.spaceY = 12;
    o.noBackToFront = true;
    return Com_pageView::create(pv, std::move(data), o, std::move(render));
}

// A box absent from the layout counts as not ticked, which leaves its filter off.
bool ticked(Node* root, const char* name) {
    auto* c = kit::find<CheckBox>(root, name);
    return c && c->isSelected();
}

}  // namespace

// The guild depot of tab 3: the bag items that may be put in beside the depot's contents, the
// filters of the depot side and the leader's deposit level.
class Panel_guild_depot : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr root = LayerManager::LoadWidget("uilayout/UI_guild_depot.csb");
        if (root)
            if (auto n = ctx().net()) n->guild().GuildReperotry();
        return root;
    }

    void onOpen(const PanelEvent&) override {
        Node* root = getWidget();
        // Redraws the bag after 0.1 s and not within the event, as item changes tend to come in
        // groups and each redraw walks the whole bag.
        listeners().addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event&) {
            maintop::runAfter(getWidget(), bagWait_, 0.1, [this] { drawBag(); });
        });
        listeners().addEventListener(Notify::EVENT_GUILD_REPERTORY, [this](Event& e) {
            if (!e.data.is_object() || !e.data["data"].is_array()) return;
            // Replaces the stored contents as a whole; the redraw passes false, so an update from
            // the server does not throw the player back to the first page.
            depot_ = e.data["data"];
            drawDepot(false);
        });
        guild::sendGuild({{"cmd", "onOpen"}, {"src", "Panel_guild_depot"}});
        guild::setText(root, "txt_jifen_", "拥有" + std::string(CString::str_depot_jifen) + "：");
        guild::setText(root, "txt_jifen", "0");
        // Wires one pair of arrows to its grid and label. The grid is looked up at each tap by the
        // name of its page view, so a tap before the grid exists does nothing, and the label is
        // rewritten after the turn.
        auto pageButtons = [this, root](const char* left, const char* right, const char* view, const char* label) {
            std::string v = view, l = label;
            auto turn = [this, v, l](bool next) {
                auto g = Com_pageView::getWidget(guild::at(getWidget(), v));
                if (!g) return;
                if (next) g->scrollToNextPage();
                else g->scrollToPrevPage();
                items::showPageText(guild::at(getWidget(), l), g.get());
            };
            guild::onTap(guild::at(root, left), [turn](Widget*) { turn(false); });
            guild::onTap(guild::at(root, right), [turn](Widget*) { turn(true); });
        };
        pageButtons("btn_leftbag", "btn_rightbag", "page_bag", "txt_pagebag");
        pageButtons("btn_leftdepot", "btn_rightdepot", "page_depot", "txt_pagedepot");
        // A filter change alters the number of pages, hence the true: the depot goes back to its
        // first page.
        for (const char* box : {"ckbox_dh", "ckbox_job"})
            if (auto* c = kit::find<CheckBox>(root, box))
                c->addEventListener([this](CheckBox*, CheckBox::EventType) { drawDepot(true); });
        guild::onTap(guild::at(root, "btn_eqsub"), [this](Widget*) { step(false); });
        guild::onTap(guild::at(root, "btn_eqadd"), [this](Widget*) { step(true); });
        showPutLevel();
        // The hint is for the leader alone; for others it is hidden and its text left unset.
        // Without a stored setting 80 is used.
        if (auto* hint = guild::at(root, "txt_tipdestroy")) {
            const bool leader = guild::ownTitle() == Const::GUILD_LEADER;
            hint->setVisible(leader);
            const int64_t setting = G().has("G_GUILD_DESTROY_LV") ? int64_t(G().num("G_GUILD_DESTROY_LV")) : 80;
            if (leader) guild::setText(root, "txt_tipdestroy", guild::destroyHint(setting));
        }
        drawBag();
        // Creates the depot grid empty, with its item model, so that the arrows and the page label
        // have something to work on before the contents arrive.
        grid(kit::find<PageView>(root, "page_depot"), Json::array(), Com_itemById::create(), {});
        items::showPageText(guild::at(root, "txt_pagedepot"), Com_pageView::getWidget(guild::at(root, "page_depot")).get());
    }

    // Takes two commands and ignores the rest. Both carry the points; only "onOpen" can also carry
    // the deposit level, which is stored before the label is redrawn from it.
    void handlePanelData(const Json& d) override {
        if (!d.is_object()) return;
        const std::string cmd = d.value("cmd", std::string());
        if (cmd != "onOpen" && cmd != "getDepotJifen") return;
        points_ = kit::intField(d, "jifen");
        guild::setText(getWidget(), "txt_jifen", std::to_string(points_));
        if (cmd == "onOpen") {
            if (d.contains("putLv") && d["putLv"].is_number()) G().set("G_GUILD_PUT_LV", d["putLv"].get<double>());
            showPutLevel();
        }
    }

    int points() const { return points_; }

private:
    void showPutLevel() {
        // putStep yields an index within kPutSteps for whatever level is stored: 10001 is step 2
        // and shows "1转以上", while a level of no step falls back to step 0.
        guild::setText(getWidget(), "txt_tipput", std::string(guild::kPutSteps[guild::putStep(putLevel())].text));
    }

    // Moves the deposit level one step, or shows the notice of the rules when they give no level.
    // The new level is stored and shown at once and sent afterwards, without waiting for the
    // server.
    void step(bool raise) {
        const auto r = guild::stepPutLevel(putLevel(), raise, guild::ownTitle() == Const::GUILD_LEADER);
        if (!r.level) {
            guild::notice(r.notice);
            return;
        }
        G().set("G_GUILD_PUT_LV", double(*r.level));
        showPutLevel();
        guild::sendGuild({{"cmd", "changeGuildPutLv"}, {"putLv", *r.level}});
    }

    void drawBag() {
        auto n = ctx().net();
        Json kept = Json::array();
        // The bag starts with 80 positions and grows by the added slots: with 10 added the loop
        // covers 0 to 89.
        const int end = 80 + (n ? n->items()->mBagSlotAdd : 0);
        for (int pos = 0; pos < end; ++pos) {
            const NetItem* item = kit::netItem(pos);
            // A position without an item, or with a type of 0 or less, is empty.
            if (!item || item->mTypeID <= 0) continue;
            const ItemDef* def = kit::itemDefById(item->mTypeID);
            if (guild::bagItemFits(def, game::isItemBind(item), game::IsEquipment(item->mTypeID))) kept.push_back(pos);
        }
        Node* root = getWidget();
        auto g = grid(kit::find<PageView>(root, "page_bag"), kept, Com_item::create(),
                      [](Widget* w, const Json& pos, int, Com_pageView&) {
                          Com_item* cell = asItemCell(w);
                          if (!cell || !pos.is_number_integer()) return;
                          // The position has to be set first, since getNetItem below reads the
                          // item through it. The grid's data are positions, so a cell shows what
                          // lies there at draw time.
                          cell->setPos(pos.get<int>(), true);
                          cell->setTipsType(Const::tipsType("guild_bag").value_or(4));
                          const NetItem* item = cell->getNetItem();
                          cell->setUpArrow(item && game::isBetterThanBody(item));
                      });
        items::showPageText(guild::at(root, "txt_pagebag"), g.get());
    }

    // Draws the depot side; waits 0.4 s first while a definition is still on its way.
    void drawDepot(bool boxTapped) {
        // Null means that no contents have arrived yet, which differs from an empty array, a depot
        // known to be empty.
        if (depot_.is_null()) return;
        bool missing = false;
        // One unknown type is enough to delay the whole draw, because the filters need the
        // definition of an entry.
        for (const Json& e : depot_)
            if (!kit::itemDefById(kit::intField(e, "typeID"))) missing = true;
        auto draw = [this, boxTapped] { drawDepotNow(boxTapped); };
        maintop::runAfter(getWidget(), depotWait_, missing ? 0.4 : 0, draw);
    }

    // Filters depot_ into a new array and leaves the stored contents whole, so unticking a box
    // brings the entries back. An entry whose definition is still unknown after the wait is left
    // out.
    void drawDepotNow(bool toFirstPage) {
        Node* root = getWidget();
        const bool jobOnly = ticked(root, "ckbox_job"), affordable = ticked(root, "ckbox_dh");
        const int job = static_cast<int>(kit::ownAttr(Const::net_job));
        Json kept = Json::array();
        for (const Json& e : depot_) {
            const ItemDef* def = kit::itemDefById(kit::intField(e, "typeID"));
            if (def && guild::depotEntryFits(*def, jobOnly, job, affordable, points_)) kept.push_back(e);
        }
        auto g = grid(kit::find<PageView>(root, "page_depot"), kept, Com_itemById::create(),
                      [](Widget* w, const Json& e, int, Com_pageView&) {
                          auto* cell = dynamic_cast<Com_itemById*>(w);
                          if (!cell) return;
                          cell->setID(kit::intField(e, "typeID"));
                          cell->setTipsType(Const::tipsType("guild_depot").value_or(5));
                          // After filtering, the cell's place in the grid no longer matches the
                          // depot position, so the entry's own "pos" travels with the cell.
                          cell->set_var("guild_item_pos", kit::intField(e, "pos"));
                          const ItemDef* def = kit::itemDefById(kit::intField(e, "typeID"));
                          cell->setUpArrow(def && game::isBetterThanBodyByItemdef(def, true));
                      });
        // Pages are counted from 1. The jump comes before the label is written, so the label shows
        // the page landed on.
        if (g && toFirstPage) g->jumpToPage(1);
        items::showPageText(guild::at(root, "txt_pagedepot"), g.get());
    }

    Json depot_;
    int points_ = 0;
    // One handle for each side, so that a waiting bag redraw and a waiting depot redraw do not get
    // in each other's way.
    uint64_t bagWait_ = 0, depotWait_ = 0;
};

CLIENT_REGISTER_PANEL(Panel_guild_depot)
